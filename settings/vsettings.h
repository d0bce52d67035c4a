#pragma once

#include "settings/inistore.h"

#include <QColor>
#include <QObject>
#include <QString>

// The program-wide options and colours; the settings dialog copies the whole
// record and hands it back.
struct SettingsData
{
    int language = 1; // 0 Japanese, 1 English
    bool loadPrevProject = true;
    QString prevProjectFile;
    QString defaultProjectsFolder;
    QString defaultBackupFolder;
    QString templateFolder;
    QString defaultTemplateFile;
    QColor normalColor;
    QColor excludeColor;
    QColor includeColor;
    QColor systemColor;
    QColor hiddenColor;
    QColor readOnlyColor;

    bool operator==(const SettingsData &other) const;
    bool operator!=(const SettingsData &other) const { return !(*this == other); }
};

// The settings file "Vaultwise.ini": options, colours, the main window's
// layout and the file view's column widths. One object per process.
class VSettings final : public QObject
{
    Q_OBJECT
public:
    // The single object: created by the first call with `fileName`, returned
    // unchanged by later calls (their argument is ignored). The caller of the
    // first call owns it; deleting it allows a new one to be created.
    static VSettings *instance(const QString &fileName = QString());
    ~VSettings() override;

    QString fileName() const { return m_fileName; }

    bool load();
    bool save();
    bool loadOptions();
    bool saveOptions();
    bool loadColors();
    bool saveColors();

    // True when the settings file exists: on the first start it does not,
    // and the main window keeps its first-start layout.
    bool fileExists() const;

    // The main window's layout as QMainWindow saves it (empty when not
    // stored) and the file view's column widths; the user interface turns
    // them into window state (ui/windowlayout.h).
    QByteArray windowGeometry() const;
    QByteArray windowState() const;
    void setWindowLayout(const QByteArray &geometry, const QByteArray &state);
    // The stored width of `column`, `missing` when none is stored.
    int columnWidth(int column, int missing) const;
    void setColumnWidth(int column, int width);

    SettingsData defaults() const;
    SettingsData &data() { return m_data; }
    const SettingsData &data() const { return m_data; }
    void setData(const SettingsData &data);

    // Why the last save() failed; empty after a successful one.
    QString errorString() const { return m_store.errorString(); }

signals:
    void OptionChanged();
    void statusChanged(const QString &text);

private:
    explicit VSettings(const QString &fileName);

    QString m_fileName;
    SettingsData m_data;
    IniStore m_store;
};
