/*
 * Edits a copy of the settings taken when the dialog is built. Folder buttons write the chosen
 * path into their line edits, while colour buttons change the copy at once and repaint their
 * plates. accept() copies the language, start-up option and folder fields into the copy and hands
 * the whole copy to the settings; Cancel drops it. Defaults replaces the copy with the settings'
 * defaults and shows it again.
 */
#include "ui/settingform.h"

#include "ui/helppage.h"
#include "ui/prompter.h"
#include "ui/slashpath.h"
#include "ui_settingform.h"

SettingForm::SettingForm(VSettings *settings, Prompter *prompter, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::SettingForm), m_settings(settings), m_prompter(prompter),
      m_data(settings->data())
{
    Ui::SettingForm *ui = m_ui.get();
    ui->setupUi(this);
    fillForm();
    connect(ui->btnProjectsFolder, &QPushButton::clicked, this, &SettingForm::onBtnProjectsFolder);
    connect(ui->btnBackupFolder, &QPushButton::clicked, this, &SettingForm::onBtnBackupFolder);
    connect(ui->btnTemplateFolder, &QPushButton::clicked, this, &SettingForm::onBtnTemplateFolder);
    connect(ui->btnNormal, &QPushButton::clicked, this, &SettingForm::onBtnNormal);
    connect(ui->btnExcludes, &QPushButton::clicked, this, &SettingForm::onBtnExcludes);
    connect(ui->btnIncludes, &QPushButton::clicked, this, &SettingForm::onBtnIncludes);
    connect(ui->btnSystem, &QPushButton::clicked, this, &SettingForm::onBtnSystem);
    connect(ui->btnHidden, &QPushButton::clicked, this, &SettingForm::onBtnHidden);
    connect(ui->btnReadOnly, &QPushButton::clicked, this, &SettingForm::onBtnReadOnly);
    connect(ui->btnDefault, &QPushButton::clicked, this, &SettingForm::onBtnDefault);
    connect(ui->btnHelp, &QPushButton::clicked, this, &SettingForm::onHelp);
    connect(ui->btnCancel, &QPushButton::clicked, this, &SettingForm::reject);
    connect(ui->btnOK, &QPushButton::clicked, this, &SettingForm::accept);
}

SettingForm::~SettingForm() = default;

void SettingForm::fillForm()
{
    Ui::SettingForm *ui = m_ui.get();
    // Only language 0 selects the first item, and every other value selects the second. Because
    // accept() writes the index back, a stored language 2 becomes 1 on OK.
    ui->cmbLanguage->setCurrentIndex(m_data.language == 0 ? 0 : 1);
    ui->cbLoadPrevious->setChecked(m_data.loadPrevProject);
    ui->editProjectsFolder->setText(m_data.defaultProjectsFolder);
    ui->editBackupFolder->setText(m_data.defaultBackupFolder);
    ui->editTemplateFolder->setText(m_data.templateFolder);
    showColor(ui->plateNormal, m_data.normalColor);
    showColor(ui->plateExcludes, m_data.excludeColor);
    showColor(ui->plateIncludes, m_data.includeColor);
    showColor(ui->plateSystem, m_data.systemColor);
    showColor(ui->plateHidden, m_data.hiddenColor);
    showColor(ui->plateReadOnly, m_data.readOnlyColor);
}

void SettingForm::showColor(QWidget *plate, const QColor &color)
{
    // The plate shows its colour through the palette's Window role, which a plain widget paints
    // only when autoFillBackground is set.
    QPalette palette = plate->palette();
    palette.setColor(QPalette::Window, color);
    plate->setPalette(palette);
    plate->setAutoFillBackground(true);
}

void SettingForm::onBtnProjectsFolder()
{
    pickFolder(m_ui->editProjectsFolder, tr("Default Projects folder"));
}

void SettingForm::onBtnBackupFolder()
{
    pickFolder(m_ui->editBackupFolder, tr("Default backup folder"));
}

void SettingForm::onBtnTemplateFolder()
{
    pickFolder(m_ui->editTemplateFolder, tr("Template folder"));
}

void SettingForm::pickFolder(QLineEdit *edit, const QString &caption)
{
    // The starting folder is given with slashes. On cancel the picker returns empty and the field
    // is kept; a chosen path is written as returned, and accept() converts its slashes.
    const QString answer = m_prompter->existingFolder(this, caption, slashPath(edit->text()));
    if (!answer.isEmpty())
        edit->setText(answer);
}

void SettingForm::onBtnNormal()
{
    chooseColor(&m_data.normalColor, m_ui->plateNormal, tr("Normal files"));
}

void SettingForm::onBtnExcludes()
{
    chooseColor(&m_data.excludeColor, m_ui->plateExcludes, tr("Exclude files"));
}

void SettingForm::onBtnIncludes()
{
    chooseColor(&m_data.includeColor, m_ui->plateIncludes, tr("Include files"));
}

void SettingForm::onBtnSystem()
{
    chooseColor(&m_data.systemColor, m_ui->plateSystem, tr("System files"));
}

void SettingForm::onBtnHidden()
{
    chooseColor(&m_data.hiddenColor, m_ui->plateHidden, tr("Hidden files"));
}

void SettingForm::onBtnReadOnly()
{
    chooseColor(&m_data.readOnlyColor, m_ui->plateReadOnly, tr("Read only files"));
}

void SettingForm::chooseColor(QColor *color, QWidget *plate, const QString &itemName)
{
    // An invalid colour means the picker was cancelled. A chosen colour goes into the copy right
    // away, unlike folders, which stay in their fields until accept().
    const QColor chosen = m_prompter->color(this, *color, itemName + tr(" color"));
    if (!chosen.isValid())
        return; // cancelled
    *color = chosen;
    showColor(plate, chosen);
}

void SettingForm::onBtnDefault()
{
    // The remembered last project and the default template are kept.
    m_data = m_settings->defaults();
    fillForm();
}

void SettingForm::onHelp()
{
    HelpPage::open(this, m_prompter, QStringLiteral("tool.html"), QStringLiteral("setting"));
}

void SettingForm::accept()
{
    const Ui::SettingForm *ui = m_ui.get();
    // The combo position is stored as the language value.
    m_data.language = ui->cmbLanguage->currentIndex();
    m_data.loadPrevProject = ui->cbLoadPrevious->isChecked();
    // Folders are stored with slashes, whatever the user typed.
    m_data.defaultProjectsFolder = slashPath(ui->editProjectsFolder->text());
    m_data.defaultBackupFolder = slashPath(ui->editBackupFolder->text());
    m_data.templateFolder = slashPath(ui->editTemplateFolder->text());
    // The whole copy is handed over, colours included.
    m_settings->setData(m_data);
    QDialog::accept();
}
