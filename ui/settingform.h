#pragma once

#include "settings/vsettings.h"

#include <QDialog>
#include <memory>

class Prompter;
class QLineEdit;

namespace Ui {
class SettingForm;
}

// Edits a copy of the program settings: language, the start-up option, the
// three default folders and the six colours of the file view. The copy
// replaces the settings' values on OK only.
class SettingForm final : public QDialog
{
    Q_OBJECT
public:
    // `settings` and `prompter` must outlive the dialog.
    SettingForm(VSettings *settings, Prompter *prompter, QWidget *parent = nullptr);
    ~SettingForm() override;

    // The copy being edited.
    const SettingsData &data() const { return m_data; }

public slots:
    void accept() override;

private slots:
    void onBtnProjectsFolder();
    void onBtnBackupFolder();
    void onBtnTemplateFolder();
    void onBtnNormal();
    void onBtnExcludes();
    void onBtnIncludes();
    void onBtnSystem();
    void onBtnHidden();
    void onBtnReadOnly();
    void onBtnDefault();
    void onHelp();

private:
    void fillForm();
    void pickFolder(QLineEdit *edit, const QString &caption);
    void chooseColor(QColor *color, QWidget *plate, const QString &itemName);
    static void showColor(QWidget *plate, const QColor &color);

    std::unique_ptr<Ui::SettingForm> m_ui;
    VSettings *m_settings;
    Prompter *m_prompter;
    SettingsData m_data;
};
