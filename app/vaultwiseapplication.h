#pragma once

#include <QApplication>
#include <QStringList>
#include <QWidget>

class QSessionManager;
class VSettings;

// The application object: creates and owns the settings, registers the main
// window, turns the system's close and end-of-session requests into two
// signals, and offers the static services the rest of the program uses.
class VaultwiseApplication final : public QApplication
{
    Q_OBJECT
public:
    VaultwiseApplication(int &argc, char **argv);
    ~VaultwiseApplication() override;

    static VaultwiseApplication *application();
    static QString versionText(); // "2.0.3"

    VSettings *settings() const { return m_settings; }

    void setMainWindow(QWidget *window);
    static QWidget *mainWindow();
    static WId mainWindowHandle();

    // Opens a local help page (help folder beside the program) in the browser.
    static void openHelp(const QString &page, const QString &fragment = QString());
    static QString helpBaseAddress();

    // The data sub-folders "Templates", "Projects", "Backup", created when missing.
    static QString templatesFolder();
    static QString projectsFolder();
    static QString backupsFolder();

    // Comma text <-> list: empty items kept, nothing trimmed, and
    // joinList(splitList(t)) == t for every t.
    static QStringList splitList(const QString &text);
    static QString joinList(const QStringList &list);

signals:
    void SysCloseQuery(long *result);
    void SysClose();

protected:
    // The registered main window's close request becomes SysCloseQuery, then
    // SysClose unless the query answered non-zero (the close is refused).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCommitDataRequest(QSessionManager &manager);

    QWidget *m_mainWindow = nullptr;
    WId m_mainWindowHandle = 0;
    VSettings *m_settings = nullptr;
};
