/*
 * Edits the template files of the templates folder, one at a time. The combo lists the files, and
 * changing its selection first offers to save edits into the file shown so far, then loads the new
 * file into the fields through TemplateFields. m_ready is false while code fills the fields, so
 * only user edits set m_changed. m_currentName names the file being shown, and m_defaultName is
 * the chosen default, handed to the settings only on OK. Save As and Delete change the folder's
 * files and refresh the list.
 */
#include "ui/templateeditor.h"

#include "platform/platform.h"
#include "project/ruletemplate.h"
#include "settings/vsettings.h"
#include "ui/helppage.h"
#include "ui/prompter.h"
#include "ui/stringlisteditor.h"
#include "ui_templateeditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TemplateEditor::TemplateEditor(VSettings *settings, Prompter *prompter, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::TemplateEditor), m_settings(settings), m_prompter(prompter)
{
    // m_ready is false during setup, so filling the fields does not count as a change.
    m_ready = false;
    m_ui->setupUi(this);
    connectControls();
    m_changed = false;
    m_folder = settings->data().templateFolder;
    m_defaultName = settings->data().defaultTemplateFile;
    // Starting from the default name makes fillFileList select the default file.
    m_currentName = m_defaultName;
    // Filling the list loads the first file and then the default one
    // through the box's selection signal.
    fillFileList();
    m_ready = true;
}

TemplateEditor::~TemplateEditor() = default;

void TemplateEditor::connectControls()
{
    Ui::TemplateEditor *ui = m_ui.get();
    // When the combo is cleared its index is -1, and itemText(-1) gives an empty name.
    connect(ui->cmbFileName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { onCmbFileNameChanged(m_ui->cmbFileName->itemText(index)); });
    connect(ui->btnExcludeFolders, &QPushButton::clicked, this,
            &TemplateEditor::onBtnExcludeFolders);
    connect(ui->btnExcludes, &QPushButton::clicked, this, &TemplateEditor::onBtnExcludes);
    connect(ui->btnIncludeFolders, &QPushButton::clicked, this,
            &TemplateEditor::onBtnIncludeFolders);
    connect(ui->btnIncludes, &QPushButton::clicked, this, &TemplateEditor::onBtnIncludes);
    // Only these fields and the two boxes count as edits; the default box does not.
    for (QLineEdit *edit : {ui->editComment, ui->editExcludeFolders, ui->editExcludes,
                            ui->editIncludeFolders, ui->editIncludes})
        connect(edit, &QLineEdit::textChanged, this, &TemplateEditor::onValueChanged);
    for (QCheckBox *box : {ui->cbFolderNest, ui->cbIncludeSystems})
        connect(box, &QCheckBox::toggled, this, &TemplateEditor::onValueChanged);
    connect(ui->cbDefaultTemplate, &QCheckBox::toggled, this, &TemplateEditor::onCbDefaltChecked);
    connect(ui->btnSaveAs, &QPushButton::clicked, this, &TemplateEditor::onSaveAs);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TemplateEditor::onDelete);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TemplateEditor::reject);
    connect(ui->btnOK, &QPushButton::clicked, this, &TemplateEditor::accept);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TemplateEditor::onHelp);
}

TemplateFields TemplateEditor::fields() const
{
    const Ui::TemplateEditor *ui = m_ui.get();
    // The pointers are given in the order TemplateFields takes them.
    return {ui->editComment,        ui->cbFolderNest, ui->cbIncludeSystems,  ui->editExcludes,
            ui->editExcludeFolders, ui->editIncludes, ui->editIncludeFolders};
}

void TemplateEditor::fillFileList()
{
    // A missing folder leaves the list empty.
    if (!QFileInfo(m_folder).isDir())
        return;
    // The name is kept before clear(), because clearing emits a selection change that loads an
    // empty name and sets m_currentName to empty.
    const QString remembered = m_currentName;
    QComboBox *box = m_ui->cmbFileName;
    box->clear();
    const QStringList names = RuleTemplate::fileNames(m_folder);
    // A name that is not in the list gives -1 and falls back to the first file. "b.tmpl" in the
    // list "a.tmpl", "b.tmpl" gives 1.
    const int position = qMax(0, names.indexOf(remembered));
    box->addItems(names);
    if (box->count() > 0)
        box->setCurrentIndex(position);
    // After the selection signals, the current name follows the combo, or is empty when the folder
    // has no templates.
    m_currentName = box->currentText();
}

void TemplateEditor::onValueChanged()
{
    if (m_ready)
        m_changed = true;
}

void TemplateEditor::askToSave()
{
    // Edits made while no template file is shown have no file to go to;
    // "Save As" names one.
    if (!m_changed || m_currentName.isEmpty())
        return;
    // Edits are offered for saving here only when the form has unsaved changes and a file is
    // shown.
    const QMessageBox::StandardButton answer =
        m_prompter->message(this, QMessageBox::Question, tr("Current changed"),
                            tr("This template was changed. \nDo you save this template ?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // No drops the changed mark, and any other answer saves.
    if (answer == QMessageBox::No)
        m_changed = false;
    else
        save();
}

void TemplateEditor::save()
{
    // The current name goes through RuleTemplate's extension rule before the write.
    const QString name = RuleTemplate::withExtension(m_currentName);
    // Keys of the file that the form does not show stay in it.
    QString error;
    if (!fields().value().write(RuleTemplate::path(m_folder, name), &error)) {
        // The old file stays whole; the edits stay in the form.
        m_prompter->message(this, QMessageBox::Warning, tr("Save error"),
                            tr("The template could not be saved."), QMessageBox::Ok,
                            QMessageBox::Ok, error);
        return;
    }
    // On success the current name takes the saved form of the name.
    m_changed = false;
    m_currentName = name;
}

void TemplateEditor::onCmbFileNameChanged(const QString &name)
{
    // This runs while m_currentName still names the old file, so edits are saved there.
    askToSave(); // into the file shown so far
    // Loading fills the fields, which must not mark the template as changed.
    m_ready = false;
    // No selection (an empty name) names the folder itself, which reads as
    // an empty template.
    fields().show(RuleTemplate::read(RuleTemplate::path(m_folder, name)));
    // The box shows whether the loaded file is the default one. Its toggle handler reads the
    // combo's text, which is already this name.
    m_ui->cbDefaultTemplate->setChecked(name == m_defaultName);
    m_currentName = name;
    m_ready = true;
}

void TemplateEditor::onBtnExcludeFolders()
{
    // editCommaText replaces the text only when it differs, so the edit is marked changed only for
    // a real change.
    StringListEditor::editCommaText(this, m_ui->editExcludeFolders, tr("Edit Exclude Folders"));
}

void TemplateEditor::onBtnExcludes()
{
    StringListEditor::editCommaText(this, m_ui->editExcludes, tr("Edit Exclude Files"));
}

void TemplateEditor::onBtnIncludeFolders()
{
    StringListEditor::editCommaText(this, m_ui->editIncludeFolders, tr("Edit Include Folders"));
}

void TemplateEditor::onBtnIncludes()
{
    StringListEditor::editCommaText(this, m_ui->editIncludes, tr("Edit Include Files"));
}

// Checking the box makes the combo's current name the default.
void TemplateEditor::onCbDefaltChecked(bool checked)
{
    // Unchecking keeps the default as it is.
    if (checked)
        m_defaultName = m_ui->cmbFileName->currentText();
}

void TemplateEditor::onSaveAs()
{
    const QString answer =
        m_prompter->saveFileName(this, tr("Select or input new filename"), m_folder,
                                 tr("Template Files (*.tmpl);;All Files (*)"));
    if (answer.isEmpty())
        return;
    // The check is a text prefix test, so any path under the folder, sub-folders included, passes.
    if (!answer.startsWith(m_folder)) {
        m_prompter->message(this, QMessageBox::Information, tr("Invalid Position"),
                            tr("Couldn't save template file to another folder"), QMessageBox::Ok,
                            QMessageBox::Ok);
        return;
    }
    // A name picked in a sub-folder is saved into the templates folder.
    QString fileName;
    QString extension;
    // Only the name and extension are kept, and the directory is dropped. "<folder>/sub/new"
    // becomes "new" plus the template extension.
    Platform::instance()->splitPath(QDir::toNativeSeparators(answer), nullptr, nullptr, &fileName,
                                    &extension);
    if (extension.isEmpty())
        extension = RuleTemplate::extension();
    m_currentName = fileName + extension;
    // With the mark cleared, the reload started by fillFileList asks no save question.
    m_changed = false;
    save();
    // Once saved, the new file is in the list and fillFileList selects it by m_currentName.
    fillFileList(); // selects and loads the new file
}

void TemplateEditor::onDelete()
{
    QComboBox *box = m_ui->cmbFileName;
    // Position and name are read before the question, for the file shown when Delete was pressed.
    const int position = box->currentIndex();
    const QString name = box->currentText();
    const QMessageBox::StandardButton answer =
        m_prompter->message(this, QMessageBox::Question, tr("delete current file"),
                            tr("Are you sure to delete this template file?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // When removal fails the item stays in the list.
    if (!QFile::remove(RuleTemplate::path(m_folder, name))) {
        m_prompter->message(this, QMessageBox::Information, tr("Invalid remove file"),
                            tr("Couldn't remove the template file."), QMessageBox::Ok,
                            QMessageBox::Ok);
    } else {
        // The next template is loaded without a save question.
        m_changed = false;
        box->removeItem(position);
    }
    // Whichever branch ran, the changed mark is cleared and the current name follows the combo.
    m_changed = false;
    m_currentName = box->currentText();
}

void TemplateEditor::onHelp()
{
    HelpPage::open(this, m_prompter, QStringLiteral("templateeditor.html"));
}

void TemplateEditor::accept()
{
    // The default is written whatever the answer to the save question. Cancel neither asks nor
    // changes the default.
    askToSave();
    // Set in place: no change signal; the settings' owner writes the file.
    m_settings->data().defaultTemplateFile = m_defaultName;
    QDialog::accept();
}
