/*
 * Saves the open project's rule and a typed comment as a template file. accept() checks the name,
 * adds the template extension when the name has none, and places a bare name in the settings'
 * templates folder. It asks before saving anywhere else or overwriting, then writes the file. The
 * default template setting changes only for a bare name and only after the write succeeded.
 * onBtnFileName fills the name field from a file picker, and confirm and warn send every question
 * through the Prompter.
 */
#include "ui/savetemplateform.h"

#include "platform/platform.h"
#include "project/ruletemplate.h"
#include "project/vproject.h"
#include "settings/vsettings.h"
#include "ui/prompter.h"
#include "ui/slashpath.h"
#include "ui_savetemplateform.h"

#include <QFileInfo>

SaveTemplateForm::SaveTemplateForm(VSettings *settings, const VProject *project, Prompter *prompter,
                                   QWidget *parent)
    : QDialog(parent), m_ui(new Ui::SaveTemplateForm), m_settings(settings), m_project(project),
      m_prompter(prompter)
{
    m_ui->setupUi(this);
    // The folder field only gives onBtnFileName its starting folder; accept() reads the templates
    // folder from the settings, not from this field.
    m_ui->editDefaultFolder->setText(settings->data().templateFolder);
    connect(m_ui->btnFileName, &QPushButton::clicked, this, &SaveTemplateForm::onBtnFileName);
    // Save goes to the overridden accept(), which may return without closing the dialog.
    connect(m_ui->btnSave, &QPushButton::clicked, this, &SaveTemplateForm::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &SaveTemplateForm::reject);
}

SaveTemplateForm::~SaveTemplateForm() = default;

void SaveTemplateForm::accept()
{
    QString fileName = m_ui->editFileName->text();
    const QString comment = m_ui->editComment->text();
    const bool setDefault = m_ui->cbDefaultTemplate->isChecked();
    if (fileName.isEmpty()) {
        warn(tr("Invalid file name"), tr("Invalid file name"));
        return;
    }
    QString drive;
    QString directory;
    QString extension;
    // Only drive, directory and extension are wanted, so the name part is skipped. "weekly" has no
    // extension and becomes "weekly" plus RuleTemplate::extension(); "rules.txt" keeps its own
    // extension.
    Platform::instance()->splitPath(fileName, &drive, &directory, nullptr, &extension);
    if (extension.isEmpty())
        fileName += RuleTemplate::extension();

    QString target = fileName;
    bool makeDefault = false;
    // With neither drive nor directory, the name is joined to the templates folder, and only this
    // case may become the default. The default stores the bare name, not the joined path.
    if (drive.isEmpty() && directory.isEmpty()) {
        target = RuleTemplate::path(m_settings->data().templateFolder, fileName);
        makeDefault = setDefault;
    } else {
        // Any directory part, even a relative one, makes the file be written at the path as given.
        if (!confirm(tr("Folder specified"),
                     tr("Template file should be in default folder.\nDo you continue save this "
                        "file?")))
            return;
        // This is only a warning: the save goes on and makeDefault stays false.
        if (setDefault)
            warn(tr("Warning"), tr("Couldn't set default cause it's out of default folder."));
    }
    // The existence check uses the final target, after the extension was added and the folder
    // joined.
    if (QFileInfo::exists(target) &&
        !confirm(tr("File exists"),
                 tr("Template file already exists. \nAre you okey to overwrite ?")))
        return;

    RuleTemplate t;
    t.Comment = comment;
    t.rule = m_project->record().rule;
    QString error;
    // When the write fails, its error text is shown, the dialog stays open and the settings are
    // left unchanged.
    if (!t.write(target, &error)) {
        warn(tr("Failed to save!"), tr("Couldn't write the template file.\n%1").arg(error));
        return;
    }
    // The default changes only once the file is written. Set in place: no
    // change signal; the settings' owner writes the settings file.
    if (makeDefault)
        m_settings->data().defaultTemplateFile = fileName;
    // The dialog closes as Accepted only after a successful write.
    QDialog::accept();
}

void SaveTemplateForm::onBtnFileName()
{
    const QString folder = slashPath(m_ui->editDefaultFolder->text());
    QString answer = m_prompter->openFileName(this, tr("Input Template File Name(*.tmpl)"), folder,
                                              tr("Vaultwise template (*.tmpl)"));
    // An empty answer means the picker was cancelled; an answer equal to the field needs no
    // change.
    if (answer.isEmpty() || answer == m_ui->editFileName->text())
        return;
    answer = slashPath(answer);
    // A file of the templates folder is shown by its bare name; one picked
    // elsewhere keeps its whole path.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Backslashes were turned into slashes on both sides so the prefix compares alike. Folder
    // "C:\tmpl" gives prefix "C:/tmpl/", and "C:/tmpl/a.tmpl" becomes "a.tmpl". The size test
    // keeps the folder itself from becoming an empty name.
    if (answer.startsWith(prefix) && answer.size() > prefix.size())
        answer = answer.mid(prefix.size());
    m_ui->editFileName->setText(answer);
}

bool SaveTemplateForm::confirm(const QString &title, const QString &text)
{
    // No is the default button, and any answer but Yes counts as no.
    return m_prompter->message(this, QMessageBox::Question, title, text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void SaveTemplateForm::warn(const QString &title, const QString &text)
{
    m_prompter->message(this, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
