/*
 * Edits a private copy of a project record: fillControls copies the record into the form's
 * widgets, the connected slots keep dependent widgets in step as the user changes them, and
 * accept() writes every widget back into the copy before closing. Because the signals are live
 * while the form is filled, some fill steps fire slots, and several slots are also called directly
 * wherever a setter might not emit a change. The Retention page's list of removable archives is
 * recomputed from the runs passed to setRuns and the current limits each time a limit or the
 * verify box changes. File and folder pickers go through the Prompter, and their answers are
 * stored in slashPath form.
 */
#include "ui/projecteditor.h"

#include "engine/retention.h"
#include "history/historytext.h"
#include "project/ruletemplate.h"
#include "settings/vsettings.h"
#include "ui/helppage.h"
#include "ui/prompter.h"
#include "ui/slashpath.h"
#include "ui/stringlisteditor.h"
#include "ui/templatefields.h"
#include "ui_projecteditor.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

ProjectEditor::ProjectEditor(const ProjectRecord &record, VSettings *settings, Prompter *prompter,
                             QWidget *parent)
    : QDialog(parent), m_ui(new Ui::ProjectEditor), m_settings(settings), m_prompter(prompter),
      m_record(record)
{
    m_ui->setupUi(this);
    // The base template box is connected before it is filled: filling it
    // loads templates into the form, and the record's own values, comment
    // included, are put over them afterwards.
    connectControls();
    fillControls();
    // The dialog always opens on the Project tab.
    m_ui->tabWidget->setCurrentWidget(m_ui->tabProject);
}

ProjectEditor::~ProjectEditor() = default;

void ProjectEditor::connectControls()
{
    Ui::ProjectEditor *ui = m_ui.get();
    connect(ui->btnRootFolder, &QPushButton::clicked, this, &ProjectEditor::onBtnRootFolder);
    // The lambda turns the index into its text; the index -1 that a cleared box reports gives an
    // empty name.
    connect(
        ui->cmbBaseTemplate, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int index) { onCmbBaseTemplateChanged(m_ui->cmbBaseTemplate->itemText(index)); });
    connect(ui->btnBackupFolder, &QPushButton::clicked, this, &ProjectEditor::onBtnBackupFolder);
    connect(ui->btnExcludeFolders, &QPushButton::clicked, this,
            &ProjectEditor::onBtnExcludeFolders);
    connect(ui->btnExcludes, &QPushButton::clicked, this, &ProjectEditor::onBtnExcludes);
    connect(ui->btnIncludeFolders, &QPushButton::clicked, this,
            &ProjectEditor::onBtnIncludeFolders);
    connect(ui->btnIncludes, &QPushButton::clicked, this, &ProjectEditor::onBtnIncludes);
    connect(ui->btnTarget, &QPushButton::clicked, this, &ProjectEditor::onBtnTarget);
    connect(ui->cbSelfExtract, &QCheckBox::toggled, this, &ProjectEditor::onCbSelfExtractToggled);
    connect(ui->cbEncryption, &QCheckBox::toggled, this, &ProjectEditor::onCbEncryptionToggled);
    connect(ui->cmbEncryptionMethod, &QComboBox::currentIndexChanged, this,
            &ProjectEditor::showEncryptionNotes);
    connect(ui->editPassword, &QLineEdit::textChanged, this, &ProjectEditor::showEncryptionNotes);
    // What an unverified archive does not take part in is said only then.
    connect(ui->cbVerify, &QCheckBox::toggled, ui->labelVerifyOff, &QWidget::setHidden);
    // Any change to the verify box or either limit recomputes the list, so the Retention page
    // always matches the widgets.
    connect(ui->cbVerify, &QCheckBox::toggled, this, &ProjectEditor::showRemovable);
    connect(ui->spinKeepLast, &QSpinBox::valueChanged, this, &ProjectEditor::showRemovable);
    connect(ui->spinKeepDays, &QSpinBox::valueChanged, this, &ProjectEditor::showRemovable);
    connect(ui->cmbBackupType, &QComboBox::currentIndexChanged, this,
            &ProjectEditor::showBackupType);
    connect(ui->btnAuto, &QPushButton::clicked, this, &ProjectEditor::onBtnAuto);
    connect(ui->btnCancel, &QPushButton::clicked, this, &ProjectEditor::reject);
    connect(ui->btnOK, &QPushButton::clicked, this, &ProjectEditor::accept);
    connect(ui->btnHelp, &QPushButton::clicked, this, &ProjectEditor::onHelp);
}

// The order matters: the template box loads rules through its signal, and the record's own rules
// and comment then overwrite them.
void ProjectEditor::fillControls()
{
    Ui::ProjectEditor *ui = m_ui.get();
    ui->editTitle->setText(m_record.info.Title);
    ui->editRootFolder->setText(m_record.RootFolder);
    fillBaseTemplates();
    fields().showRules(m_record.rule);
    ui->editComment->setText(m_record.info.Comment);
    // Clearing this marks the comment box as showing the project's own comment, so a later
    // template change keeps it unless it is empty. For example, a record comment "Nightly"
    // survives a switch of template.
    m_templateComment.clear();

    ui->editBackupFolder->setText(m_record.BackupFolder);
    ui->editPattern->setText(m_record.naming.Pattern);
    ui->cbAutoReset->setChecked(m_record.naming.AutoReset);
    // The counter is shown as decimal text; accept parses it back, and text that is not a number
    // is stored as 0.
    ui->editNextCounter->setText(QString::number(m_record.naming.Counter));
    ui->editTarget->setText(m_record.naming.Target);

    ui->cmbArchiveType->clear();
    ui->cmbArchiveType->addItem(tr("ZIP Archiver"));

    ui->cbSelfExtract->setChecked(m_record.archive.SelfExtract);
    ui->cmbSfxPlatform->clear();
    ui->cmbSfxPlatform->addItem(QStringLiteral("Windows"),
                                int(ArchiveRecord::SfxPlatform::Windows));
    ui->cmbSfxPlatform->addItem(QStringLiteral("Linux"), int(ArchiveRecord::SfxPlatform::Linux));
    // findData returns -1 when the record's platform is not among the items, which leaves the box
    // with no selection.
    ui->cmbSfxPlatform->setCurrentIndex(
        ui->cmbSfxPlatform->findData(int(m_record.archive.Platform)));
    // setChecked emits toggled only when the state changes, so the platform box is set here
    // directly to cover a checkbox that already matched the record.
    ui->cmbSfxPlatform->setEnabled(m_record.archive.SelfExtract);
    ui->cbEncryption->setChecked(m_record.archive.Encryption);
    ui->cbVerify->setChecked(m_record.archive.Verify);
    // As with the platform box, toggled may not fire here, so the label's visibility is set
    // directly.
    ui->labelVerifyOff->setVisible(!m_record.archive.Verify);
    ui->cmbEncryptionMethod->clear();
    ui->cmbEncryptionMethod->addItem(QStringLiteral("AES-256"), int(ArchiveRecord::Cipher::Aes256));
    ui->cmbEncryptionMethod->addItem(QStringLiteral("ZipCrypto"),
                                     int(ArchiveRecord::Cipher::ZipCrypto));
    ui->cmbEncryptionMethod->setCurrentIndex(
        ui->cmbEncryptionMethod->findData(int(m_record.archive.EncryptionMethod)));
    ui->editPassword->setText(m_record.archive.Password);
    // This is called directly for the same reason. It comes after the method and password are set,
    // so the notes it refreshes describe them.
    onCbEncryptionToggled(ui->cbEncryption->isChecked());
    ui->cbNotifySuccess->setChecked(m_record.archive.NotifySuccess);

    ui->cmbBackupType->clear();
    ui->cmbBackupType->addItem(tr("Full: every file each time"),
                               int(ArchiveRecord::BackupType::Full));
    ui->cmbBackupType->addItem(tr("Differential: what changed since the last full backup"),
                               int(ArchiveRecord::BackupType::Differential));
    ui->cmbBackupType->addItem(tr("Incremental: what changed since the last backup"),
                               int(ArchiveRecord::BackupType::Incremental));
    ui->cmbBackupType->setCurrentIndex(ui->cmbBackupType->findData(int(m_record.archive.Type)));
    // The special text is shown in place of each spin box's minimum value.
    ui->spinFullEvery->setSpecialValueText(tr("no limit"));
    ui->spinFullEveryDays->setSpecialValueText(tr("no limit"));
    ui->spinFullEvery->setValue(m_record.archive.FullEvery);
    ui->spinFullEveryDays->setValue(m_record.archive.FullEveryDays);
    // Called directly because setCurrentIndex emits nothing when the index is already the one set.
    showBackupType();

    ui->spinKeepLast->setSpecialValueText(tr("no limit"));
    ui->spinKeepDays->setSpecialValueText(tr("no limit"));
    ui->spinKeepLast->setValue(m_record.retention.KeepLast);
    ui->spinKeepDays->setValue(m_record.retention.KeepDays);
    // Until setRuns is called m_runs is empty, so with a limit set and verify on, the page reports
    // that nothing would be removed.
    showRemovable();
}

// The runs and problem are kept for later recomputations, and the page is refreshed at once.
void ProjectEditor::setRuns(const QList<BackupRun> &runs, const QString &problem)
{
    m_runs = runs;
    m_runsProblem = problem;
    showRemovable();
}

// Checks run in order: no limit set, then verify off, then an unreadable history, and only then
// the real list; the verify-off label follows the box on every path.
void ProjectEditor::showRemovable()
{
    Ui::ProjectEditor *ui = m_ui.get();
    const bool verify = ui->cbVerify->isChecked();
    ui->labelRetentionVerifyOff->setVisible(!verify);
    ui->listRemovable->clear();
    RetentionRecord limits;
    limits.KeepLast = ui->spinKeepLast->value();
    limits.KeepDays = ui->spinKeepDays->value();
    if (!limits.isSet()) {
        ui->labelRemovable->setText(tr("No limit is set: every archive stays."));
        return;
    }
    if (!verify) {
        ui->labelRemovable->setText(tr("Nothing would be removed."));
        return;
    }
    if (!m_runsProblem.isEmpty()) {
        ui->labelRemovable->setText(
            tr("The history cannot be read, so nothing would be removed: %1").arg(m_runsProblem));
        return;
    }
    // Filled by Retention::removable with each archive that is past the limits but kept, mapped to
    // the archive that builds on it.
    QHash<QString, QString> keptFor;
    // The list uses the current UTC time, so it shows what the limits would remove at this moment,
    // not when the next backup runs.
    const QStringList removable =
        Retention::removable(m_runs, limits, QDateTime::currentDateTimeUtc(), &keptFor);
    // The lambda builds an "ended   path   size" line for an archive. It adds the archive's size
    // to *bytes only when a counter is given, so only removable archives count towards the total
    // and kept ones (passed nullptr) do not.
    const auto line = [this](const QString &archive, qint64 *bytes) -> QString {
        const auto run = std::find_if(m_runs.cbegin(), m_runs.cend(),
                                      [&](const BackupRun &r) { return r.archivePath == archive; });
        if (bytes != nullptr)
            *bytes += run->archiveBytes;
        return HistoryText::timeText(run->ended) + QStringLiteral("   ") + archive +
               QStringLiteral("   ") + HistoryText::sizeText(run->archiveBytes);
    };
    qint64 bytes = 0;
    for (const QString &archive : removable)
        ui->listRemovable->addItem(line(archive, &bytes));
    // Archives past the limits that stay because a kept archive builds on
    // them, each with the archive that needs it.
    QStringList kept = keptFor.keys();
    // QHash keys come in no fixed order; sorting them lists the "Stays" lines by path every time.
    std::sort(kept.begin(), kept.end());
    for (const QString &archive : kept) {
        ui->listRemovable->addItem(
            tr("Stays: %1 (%2 builds on it)").arg(line(archive, nullptr), keptFor.value(archive)));
    }
    // For example, two removable archives of 10 MB and 5 MB give "(2 of them, …)" with the size
    // text for 15 MB.
    QString text =
        removable.isEmpty()
            ? tr("These limits would remove none of the project's archives now.")
            : tr("These limits would remove the archives below now (%1 of them, %2). Retention "
                 "runs after each verified backup, and that backup's archive then counts as "
                 "the newest.")
                  .arg(removable.size())
                  .arg(HistoryText::sizeText(bytes));
    if (!kept.isEmpty()) {
        text += QLatin1Char(' ') +
                tr("Archives marked \"Stays\" are past the limits but stay: a differential or "
                   "incremental archive that is kept needs them to restore its tree.");
    }
    ui->labelRemovable->setText(text);
}

void ProjectEditor::showBackupType()
{
    Ui::ProjectEditor *ui = m_ui.get();
    // Every type except Full builds on earlier archives.
    const bool chained =
        ui->cmbBackupType->currentData().toInt() != int(ArchiveRecord::BackupType::Full);
    const QList<QWidget *> limits = {ui->labelFullEvery,     ui->spinFullEvery,
                                     ui->labelFullEveryUnit, ui->labelFullEveryDays,
                                     ui->spinFullEveryDays,  ui->labelFullEveryDaysUnit};
    // Disabled widgets keep their values, and accept stores them whatever the type.
    for (QWidget *widget : limits)
        widget->setEnabled(chained);
    ui->labelBackupTypeNote->setText(
        chained ? tr("Each archive stays an ordinary ZIP file; the tree as of any run is "
                     "restored from its archive and the ones it builds on.")
                : tr("Every backup stores every file the rules keep."));
}

// This rereads the template names from the settings' templates folder each time it is called.
void ProjectEditor::fillBaseTemplates()
{
    QComboBox *box = m_ui->cmbBaseTemplate;
    box->clear();
    int current = -1;
    const QStringList names = RuleTemplate::fileNames(m_settings->data().templateFolder);
    for (const QString &name : names) {
        // The first item added becomes current and is loaded at once.
        box->addItem(name);
        // current < 0 keeps the first match; when nothing matches, setCurrentIndex(-1) clears the
        // selection, which fires the handler with an empty name.
        if (current < 0 && name == m_record.info.BaseTemplate)
            current = box->count() - 1;
    }
    box->setCurrentIndex(current);
}

void ProjectEditor::onBtnRootFolder()
{
    pickFolder(m_ui->editRootFolder, tr("Select Project Root Folder"));
}

void ProjectEditor::onCmbBaseTemplateChanged(const QString &name)
{
    // An empty name (no selection) names the templates folder itself, which
    // exists and reads as a template with every value at its default.
    const QString path = RuleTemplate::path(m_settings->data().templateFolder, name);
    // A path that no longer exists leaves the form as it is.
    if (!QFileInfo::exists(path))
        return;
    const RuleTemplate loaded = RuleTemplate::read(path);
    fields().showRules(loaded.rule);
    // A comment of the project's own, or one the user typed, is kept; the
    // box follows the template only while it is empty or still shows the
    // comment of the template loaded before.
    QLineEdit *comment = m_ui->editComment;
    // For example, if template A put "A" in the box and the user then typed "mine", choosing B
    // keeps "mine" and m_templateComment stays "A"; if the box still reads "A", it becomes B's
    // comment.
    if (comment->text().isEmpty() || comment->text() == m_templateComment) {
        comment->setText(loaded.Comment);
        m_templateComment = loaded.Comment;
    }
}

void ProjectEditor::onBtnBackupFolder()
{
    pickFolder(m_ui->editBackupFolder, tr("Select Backup Folder"));
}

void ProjectEditor::onBtnExcludeFolders()
{
    StringListEditor::editCommaText(this, m_ui->editExcludeFolders, tr("Edit Exclude Folders"));
}

void ProjectEditor::onBtnExcludes()
{
    StringListEditor::editCommaText(this, m_ui->editExcludes, tr("Edit Exclude Files"));
}

void ProjectEditor::onBtnIncludeFolders()
{
    StringListEditor::editCommaText(this, m_ui->editIncludeFolders, tr("Edit Include Folders"));
}

void ProjectEditor::onBtnIncludes()
{
    StringListEditor::editCommaText(this, m_ui->editIncludes, tr("Edit Include Files"));
}

void ProjectEditor::onBtnTarget()
{
    // The picker starts from the current text in slash form, with no filter.
    const QString start = slashPath(m_ui->editTarget->text());
    pickInto(m_ui->editTarget, start,
             m_prompter->openFileName(this, tr("Select Project Target File (.dll/.exe)"), start,
                                      QString()));
}

void ProjectEditor::onCbSelfExtractToggled(bool checked)
{
    // The archive kind is read on OK only; the platform matters with it.
    m_ui->cmbSfxPlatform->setEnabled(checked);
}

void ProjectEditor::onCbEncryptionToggled(bool checked)
{
    m_ui->editPassword->setEnabled(checked);
    m_ui->btnAuto->setEnabled(checked);
    m_ui->cmbEncryptionMethod->setEnabled(checked);
    // The notes are refreshed because their visibility depends on this checkbox.
    showEncryptionNotes();
}

void ProjectEditor::showEncryptionNotes()
{
    const Ui::ProjectEditor *ui = m_ui.get();
    const bool encrypted = ui->cbEncryption->isChecked();
    ui->labelEncryptionTools->setText(
        chosenCipher() == ArchiveRecord::Cipher::Aes256
            ? tr("AES-256 opens in 7-Zip, WinZip, bsdtar and our self-extractor; not in Info-ZIP "
                 "unzip nor older Windows Explorer.")
            : tr("ZipCrypto opens in almost every ZIP tool, Windows Explorer and Info-ZIP unzip "
                 "too, but is weak: its encryption can be broken."));
    ui->labelEncryptionTools->setVisible(encrypted);
    // For example, an 11-character password warns and a 12-character one does not; an empty
    // password also warns while encryption is on.
    ui->labelPasswordShort->setVisible(encrypted &&
                                       ui->editPassword->text().size() < kShortPassword);
}

ArchiveRecord::Cipher ProjectEditor::chosenCipher() const
{
    // With no selection, currentData is invalid and toInt gives 0.
    return ArchiveRecord::Cipher(m_ui->cmbEncryptionMethod->currentData().toInt());
}

void ProjectEditor::onBtnAuto()
{
    m_ui->editPassword->setText(generatedPassword(chosenCipher()));
}

QString ProjectEditor::generatedPassword(ArchiveRecord::Cipher cipher)
{
    // bounded(32u) yields 0 to 31, exactly the alphabet's indices, so each character is drawn
    // evenly from the 32.
    static const QLatin1String alphabet("0123456789ACDEFGHJKMNPQRSTUVWXYZ");
    const int length = cipher == ArchiveRecord::Cipher::Aes256 ? 20 : 10;
    QString password;
    for (int i = 0; i < length; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(32u)));
    return password;
}

// Every widget is copied into the record before QDialog::accept, so record() is complete when exec
// returns.
void ProjectEditor::accept()
{
    const Ui::ProjectEditor *ui = m_ui.get();
    ProjectRecord &r = m_record;
    r.info.Title = ui->editTitle->text();
    r.RootFolder = slashPath(ui->editRootFolder->text());
    // With no template selected this stores an empty name.
    r.info.BaseTemplate = ui->cmbBaseTemplate->currentText();
    r.info.Comment = ui->editComment->text();
    r.rule = fields().rules();
    // This runs right after the rules are replaced, before anything else is stored.
    r.rebuildLists();
    r.BackupFolder = slashPath(ui->editBackupFolder->text());
    r.naming.Pattern = ui->editPattern->text();
    r.naming.AutoReset = ui->cbAutoReset->isChecked();
    r.naming.Counter = ui->editNextCounter->text().toInt(nullptr, 10); // not a number: 0
    r.naming.Target = slashPath(ui->editTarget->text());
    r.archive.SelfExtract = ui->cbSelfExtract->isChecked();
    r.archive.Platform = ArchiveRecord::SfxPlatform(ui->cmbSfxPlatform->currentData().toInt());
    r.archive.Encryption = ui->cbEncryption->isChecked();
    r.archive.EncryptionMethod = chosenCipher();
    r.archive.Verify = ui->cbVerify->isChecked();
    r.archive.Password = ui->editPassword->text(); // kept even with encryption off
    r.archive.NotifySuccess = ui->cbNotifySuccess->isChecked();
    r.archive.Type = ArchiveRecord::BackupType(ui->cmbBackupType->currentData().toInt());
    r.archive.FullEvery = ui->spinFullEvery->value();
    r.archive.FullEveryDays = ui->spinFullEveryDays->value();
    r.retention.KeepLast = ui->spinKeepLast->value();
    r.retention.KeepDays = ui->spinKeepDays->value();
    QDialog::accept();
}

void ProjectEditor::onHelp()
{
    HelpPage::open(this, m_prompter, QStringLiteral("edit.html"), QStringLiteral("modify"));
}

// Built on each call from pointers to this dialog's widgets; it owns none of them.
TemplateFields ProjectEditor::fields() const
{
    const Ui::ProjectEditor *ui = m_ui.get();
    return {ui->editComment,        ui->cbFolderNest, ui->cbIncludeSystems,  ui->editExcludes,
            ui->editExcludeFolders, ui->editIncludes, ui->editIncludeFolders};
}

void ProjectEditor::pickFolder(QLineEdit *edit, const QString &caption)
{
    const QString start = slashPath(edit->text());
    pickInto(edit, start, m_prompter->existingFolder(this, caption, start));
}

// For example, a box showing "C:\Data" gives the start "C:/Data"; if the picker also returns
// "C:/Data", the box keeps its backslashes.
void ProjectEditor::pickInto(QLineEdit *edit, const QString &start, const QString &answer)
{
    // A cancelled picker, or one that returns what is shown, leaves the text
    // as it was (separators included).
    if (!answer.isEmpty() && answer != start)
        edit->setText(slashPath(answer));
}
