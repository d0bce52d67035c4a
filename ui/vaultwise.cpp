/*
 * Implements the main window of a backup tool. It owns one project, shows the project's root
 * folder as a file tree through a filer controller, and routes menu and toolbar actions to the
 * project, template, history, restore, schedule and settings dialogs. Project signals drive the
 * display: a change of project rebuilds the tree and restarts a background count of what a backup
 * would hold, while a change of rule only recomputes the rule commands for the current entry and
 * recounts. Backups run synchronously inside AtBackup under a running flag that also holds back
 * closing. Closing goes through a query step that may save or cancel, then a close step that
 * stores the layout and the settings.
 */
#include "ui/vaultwise.h"

#include "app/vaultwiseapplication.h"
#include "engine/backuppreview.h"
#include "engine/ebackupprogress.h"
#include "engine/projectbackup.h"
#include "history/backuphistory.h"
#include "platform/platform.h"
#include "platform/projectschedule.h"
#include "project/projectname.h"
#include "project/rulematcher.h"
#include "project/vproject.h"
#include "settings/vsettings.h"
#include "ui/aboutform.h"
#include "ui/filermodel.h"
#include "ui/helppage.h"
#include "ui/historywindow.h"
#include "ui/projecteditor.h"
#include "ui/prompter.h"
#include "ui/restorewindow.h"
#include "ui/savetemplateform.h"
#include "ui/scheduledialog.h"
#include "ui/settingform.h"
#include "ui/templateeditor.h"
#include "ui/treeviewstate.h"
#include "ui/vfiler.h"
#include "ui/windowlayout.h"
#include "ui_vaultwise.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace {
// The number of tree-view columns whose widths are restored in showEvent and saved in AtClose.
// Both calls use this constant, so the saved layout lines up with the restored one.
constexpr int kStoredColumns = 3;
// Compared with the project's backupTargetState() in AtBackup to decide that a folder must be
// picked before the archive name can be built.
constexpr int kNoBackupFolder = 3;
} // namespace

Vaultwise::Vaultwise(const QString &projectFile, VSettings *settings, Prompter *prompter,
                     QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_form(std::make_unique<Ui::VaultwiseClass>()),
      m_settings(settings), m_prompter(prompter)
{
    // Registers the resource file named vaultwise before setupUi builds the form, so the form can
    // reach the resources in it.
    Q_INIT_RESOURCE(vaultwise);
    m_form->setupUi(this);
    // A new view sorts by name from A to Z (the header's own default is Z to A).
    m_form->fileView->sortByColumn(0, Qt::AscendingOrder);

    // The label is never narrower than the word "StatusLabel" needs.
    m_statusLabel = new QLabel(QStringLiteral("StatusLabel"));
    m_statusLabel->setAlignment(Qt::AlignHCenter);
    m_statusLabel->setMinimumSize(m_statusLabel->sizeHint());
    // Clearing the label after its minimum size is fixed leaves it blank but keeps the reserved
    // width.
    m_statusLabel->clear();
    m_form->statusBar->addWidget(m_statusLabel, 0);
    // What a backup would hold, counted in the background.
    m_previewLabel = new QLabel(this);
    m_previewLabel->setObjectName(QStringLiteral("labelPreview"));
    m_form->statusBar->addPermanentWidget(m_previewLabel);
    // The preview is a child of the window, so it is deleted with the window. Its totals arrive
    // later through OnPreview.
    m_preview = new BackupPreview(this);
    connect(m_preview, &BackupPreview::totalsReady, this, &Vaultwise::OnPreview);

    // Every rule command starts disabled. onTreeViewCurrentChanged enables the ones that fit once
    // there is a current entry.
    for (QAction *action : ruleActions())
        action->setEnabled(false);

    // The tool bars' menu names each bar by its title, where an "&" would be
    // taken for a mnemonic ("Help&Exit" would show as "HelpExit").
    for (QToolBar *bar : findChildren<QToolBar *>())
        bar->toggleViewAction()->setText(
            QString(bar->windowTitle()).replace(QLatin1Char('&'), QStringLiteral("&&")));

    // A read-only box in the root tool bar that shows the project's root folder. OnChangedProject
    // keeps its text in step with the project.
    m_rootFolderBox = new QLineEdit(this);
    m_rootFolderBox->setReadOnly(true);
    m_form->toolBarRoot->addWidget(m_rootFolderBox);

    // Only the window geometry is restored here. Column widths are restored later, in showEvent.
    WindowLayout(m_settings).restoreWindow(this);

    // The project reads projectFile when it is constructed. Any load problem it records is
    // reported by warnLoadProblem below.
    m_project = new VProject(projectFile, m_settings, this);

    // All three sources of status text write into the same status label.
    connect(this, &Vaultwise::statusChanged, this, &Vaultwise::OnStatus);
    connect(m_settings, &VSettings::statusChanged, this, &Vaultwise::OnStatus);
    connect(m_project, &VProject::statusChanged, this, &Vaultwise::OnStatus);
    connect(m_project, &VProject::Changed, this, &Vaultwise::OnChangedProject);
    connect(m_project, &VProject::ChangedRule, this, &Vaultwise::OnChangedRule);

    // Called directly because the connections above are made only after the project is
    // constructed, so a Changed signal emitted during construction never reaches this window. The
    // call sets the title, the root box, the tree and the preview.
    OnChangedProject();
    connectActions();
    warnLoadProblem();
    // A new project leaves sub-folders out until Folder Nest is ticked; a
    // first backup would hold only the root folder's files without a word.
    if (m_project->isUntouched() && !m_project->record().rule.FolderNest)
        OnStatus(tr("Sub-folders are left out of backups: tick Folder Nest in Edit > Modify... "
                    "to take them in."));
}

Vaultwise::~Vaultwise()
{
    // The application must not keep a window that no longer exists.
    if (VaultwiseApplication::mainWindow() == this)
        VaultwiseApplication::application()->setMainWindow(nullptr);
    // The controller's model goes before the view that shows it.
    delete m_filer;
    m_filer = nullptr;
}

void Vaultwise::registerWith(VaultwiseApplication *application)
{
    // Makes this the window the application reports. The destructor clears it again if it is still
    // this window.
    application->setMainWindow(this);
    // A system shutdown reaches the window in the same two steps AtExit takes: a query that may
    // cancel, then the close itself.
    connect(application, &VaultwiseApplication::SysCloseQuery, this, &Vaultwise::AtCloseQuery);
    connect(application, &VaultwiseApplication::SysClose, this, &Vaultwise::AtClose);
}

void Vaultwise::connectActions()
{
    const Ui::VaultwiseClass &f = *m_form;
    connect(f.actionNew, &QAction::triggered, this, &Vaultwise::AtNew);
    connect(f.actionOpen, &QAction::triggered, this, &Vaultwise::AtOpen);
    connect(f.actionSave, &QAction::triggered, this, &Vaultwise::AtSave);
    connect(f.actionSaveAs, &QAction::triggered, this, &Vaultwise::AtSaveAs);
    connect(f.actionExit, &QAction::triggered, this, &Vaultwise::AtExit);
    connect(f.actionBackup, &QAction::triggered, this, &Vaultwise::AtBackup);
    connect(f.actionModify, &QAction::triggered, this, &Vaultwise::AtModify);
    connect(f.actionAddExcludes, &QAction::triggered, this, &Vaultwise::AtAddExcludes);
    connect(f.actionAddExcludeExtentions, &QAction::triggered, this,
            &Vaultwise::AtAddExcludeExtentions);
    connect(f.actionRemoveExcludes, &QAction::triggered, this, &Vaultwise::AtRemoveExcludes);
    connect(f.actionRemoveExcludeExtentions, &QAction::triggered, this,
            &Vaultwise::AtRemoveExcludeExtentions);
    connect(f.actionAddIncludes, &QAction::triggered, this, &Vaultwise::AtAddIncludes);
    connect(f.actionAddIncludeExtentions, &QAction::triggered, this,
            &Vaultwise::AtAddIncludeExtentions);
    connect(f.actionRemoveIncludes, &QAction::triggered, this, &Vaultwise::AtRemoveIncludes);
    connect(f.actionRemoveIncludeExtentions, &QAction::triggered, this,
            &Vaultwise::AtRemoveIncludeExtentions);
    connect(f.actionSettings, &QAction::triggered, this, &Vaultwise::AtSettings);
    connect(f.actionSaveAsTemplate, &QAction::triggered, this, &Vaultwise::AtSaveAsTemplate);
    connect(f.actionTemplate, &QAction::triggered, this, &Vaultwise::AtTemplate);
    connect(f.actionHistory, &QAction::triggered, this, &Vaultwise::AtHistory);
    connect(f.actionRestore, &QAction::triggered, this, &Vaultwise::AtRestore);
    connect(f.actionSchedule, &QAction::triggered, this, &Vaultwise::AtSchedule);
    connect(f.actionHelp, &QAction::triggered, this, &Vaultwise::AtHelp);
    connect(f.actionAbout, &QAction::triggered, this, &Vaultwise::AtAbout);
    // The tree's own signal updates which rule commands are enabled whenever the current entry
    // moves.
    connect(f.fileView, &VTreeView::CurrentChanged, this, &Vaultwise::onTreeViewCurrentChanged);
    // Qt emits this signal only when the view's context-menu policy is Qt::CustomContextMenu.
    connect(f.fileView, &QWidget::customContextMenuRequested, this,
            &Vaultwise::showFilerContextMenu);
}

// The eight rule commands, in the order of the Edit menu and the context menu.
QList<QAction *> Vaultwise::ruleActions() const
{
    const Ui::VaultwiseClass &f = *m_form;
    return {f.actionAddExcludes,    f.actionAddExcludeExtentions,
            f.actionRemoveExcludes, f.actionRemoveExcludeExtentions,
            f.actionAddIncludes,    f.actionAddIncludeExtentions,
            f.actionRemoveIncludes, f.actionRemoveIncludeExtentions};
}

void Vaultwise::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs on every show, so a window that is shown again gets the stored column widths back.
    WindowLayout(m_settings).restoreColumns(m_form->fileView, kStoredColumns);
}

// --- questions -------------------------------------------------------------

QMessageBox::StandardButton Vaultwise::ask(const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           const QString &informativeText)
{
    // Every question goes through the prompter with this window as parent, and the button it
    // reports is returned as given.
    return m_prompter->message(this, QMessageBox::Question, title, text, buttons, defaultButton,
                               informativeText);
}

void Vaultwise::warn(const QString &title, const QString &text, const QString &cause)
{
    // Warnings have a single OK button. The cause, when there is one, goes into the informative
    // text under the main message.
    m_prompter->message(this, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok,
                        cause);
}

QString Vaultwise::projectFileFilter() const
{
    // Shared by the open dialog and the save-as dialog, so both offer the same filter.
    return tr("Vaultwise file (*.vwp);;All files (*)");
}

bool Vaultwise::hasUnsavedWork() const
{
    // A saved, unchanged project and a new one that nothing has touched hold
    // nothing to lose.
    return !m_project->isUntouched() && (m_project->isModified() || !m_project->hasFile());
}

bool Vaultwise::querySave()
{
    if (!hasUnsavedWork())
        return true;
    const QMessageBox::StandardButton answer = ask(
        tr("Current project is not saved"), tr("Current project is modifyed. Do you want to save?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Yes returns the save result, so a failed or cancelled save stops the caller, while No goes
    // on without saving. Example: Yes followed by a cancelled save-as dialog gives false, and
    // AtOpen then loads nothing.
    return answer == QMessageBox::Yes ? AtSave() : true;
}

bool Vaultwise::confirmBackupFile(QString &path)
{
    bool exists = false;
    // Builds the next archive path from the project and reports through exists whether a file is
    // already there. The path may come back empty, and AtBackup checks for that after this
    // returns.
    path = ProjectBackup(m_project).nextArchivePath(&exists);
    if (!exists)
        return true;
    // The question names the archive it would remove, with its size.
    const QFileInfo archive(path);
    // The informative text gives the archive's absolute path in native separators and, on the next
    // line, its size formatted for the window's locale.
    const QString which = tr("%1\nSize: %2")
                              .arg(QDir::toNativeSeparators(archive.absoluteFilePath()),
                                   locale().formattedDataSize(archive.size()));
    // No is the default button, so pressing Enter keeps the old archive and the backup does not
    // start.
    const QMessageBox::StandardButton answer =
        ask(tr("File already exists"),
            tr("Backup file is already exists.\nAre you okay to remove file before backup?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, which);
    if (answer != QMessageBox::Yes)
        return false;
    // The old archive is removed before the backup starts. If the removal fails, a warning is
    // shown and the backup does not run.
    if (QFile::remove(path))
        return true;
    warn(tr("Remove error"), tr("Couldn't remove backup file"));
    return false;
}

bool Vaultwise::currentEntry(QString &path, QFileInfo &info) const
{
    const QModelIndex index = m_form->fileView->currentIndex();
    // When there is no current entry or no filer, path and info are left untouched and false is
    // returned, so editRule does nothing.
    if (!index.isValid() || !m_filer)
        return false;
    path = m_filer->filePath(index);
    info = m_filer->fileInfo(index);
    return true;
}

// --- project commands -------------------------------------------------------

bool Vaultwise::AtNew()
{
    // A declined or failed save in querySave keeps the current project as it is.
    if (!querySave())
        return false;
    m_project->newProject();
    return true;
}

bool Vaultwise::AtOpen()
{
    if (!querySave())
        return false;
    const QString file =
        m_prompter->openFileName(this, tr("Select project file"),
                                 m_settings->data().defaultProjectsFolder, projectFileFilter());
    // An empty name ends the command without loading anything.
    if (file.isEmpty())
        return false;
    m_project->load(file);
    warnLoadProblem();
    return true;
}

void Vaultwise::warnLoadProblem()
{
    // Missing settings read as defaults (another root folder, no
    // encryption): the user must know before a backup or a save uses them.
    if (!m_project->loadProblem().isEmpty())
        warn(tr("Invalid project file"),
             tr("This project file is damaged: missing settings have their default values. "
                "Check the project before you back it up or save it."),
             m_project->loadProblem());
}

bool Vaultwise::AtSave()
{
    // Warns on failure. The close query calls saveProject(false) instead and shows its own box.
    return saveProject(true);
}

bool Vaultwise::saveProject(bool warnOnFailure)
{
    // A project that has never been saved goes through the save-as dialog instead.
    if (m_project->hasFile())
        return saved(m_project->save(), warnOnFailure);
    return saveProjectAs(warnOnFailure);
}

bool Vaultwise::saved(bool ok, bool warnOnFailure)
{
    // Runs after every save attempt, because a successful save-as gives the project a file and so
    // enables scheduling.
    updateScheduleAction();
    // The old file stays whole when a save fails; the user must know.
    if (!ok && warnOnFailure)
        warn(tr("Save error"), tr("The project could not be saved."), m_project->errorString());
    return ok;
}

bool Vaultwise::AtSaveAs()
{
    return saveProjectAs(true);
}

bool Vaultwise::saveProjectAs(bool warnOnFailure)
{
    QString name =
        m_prompter->saveFileName(this, tr("Input project file name"),
                                 m_settings->data().defaultProjectsFolder, projectFileFilter());
    if (name.isEmpty())
        return false;
    QString extension;
    Platform::instance()->splitPath(name, nullptr, nullptr, nullptr, &extension);
    // Only the extension is extracted. When it is missing, .vwp is appended, so "work" becomes
    // "work.vwp" while "work.bak" keeps its own extension.
    if (extension.isEmpty())
        name += QStringLiteral(".vwp");
    return saved(m_project->saveAs(name), warnOnFailure);
}

bool Vaultwise::AtSaveAsTemplate()
{
    // The form is given the settings and the project. Only an accepted dialog is reported in the
    // status bar.
    SaveTemplateForm form(m_settings, m_project, m_prompter, this);
    if (form.exec() != QDialog::Accepted)
        return false;
    emit statusChanged(tr("Project saved as template"));
    return true;
}

void Vaultwise::AtModify()
{
    // The editor works on a copy; the project changes on OK only.
    ProjectEditor editor(m_project->record(), m_settings, m_prompter, this);
    // The Retention page shows what its limits would remove from the
    // archives the history knows.
    if (m_project->hasFile()) {
        QList<BackupRun> runs;
        QString problem;
        // read tells whether the history could be read. On failure, the problem text goes to the
        // editor together with whatever runs holds.
        const bool read = BackupHistory(BackupHistory::defaultDatabaseFile())
                              .runs(m_project->filePath(), 0, &runs, &problem);
        editor.setRuns(runs, read ? QString() : problem);
    }
    // Any result other than Rejected counts as OK here.
    if (editor.exec() != QDialog::Rejected)
        m_project->setRecord(editor.record());
}

void Vaultwise::AtTemplate()
{
    // The result of exec is not used: the editor writes the template files and the default
    // template itself, and nothing in the open project changes.
    TemplateEditor editor(m_settings, m_prompter, this);
    editor.exec();
}

void Vaultwise::AtHistory()
{
    const BackupHistory history(BackupHistory::defaultDatabaseFile());
    // A project without a file is shown with an empty path.
    HistoryWindow window(history, m_project->hasFile() ? m_project->filePath() : QString(),
                         m_project->title(), this);
    connect(&window, &HistoryWindow::restoreRequested, this,
            [this, &window](const QString &archive) { openRestore(archive, &window); });
    window.exec();
}

void Vaultwise::AtRestore()
{
    openRestore(QString(), this);
}

void Vaultwise::openRestore(const QString &archive, QWidget *parent)
{
    const ProjectRecord &record = m_project->record();
    RestoreSource source;
    source.rootFolder = record.RootFolder;
    source.backupFolder = record.BackupFolder;
    // The password is passed, as UTF-8 bytes, only when the project encrypts its archives.
    if (record.archive.Encryption)
        source.password = record.archive.Password.toUtf8();
    if (m_project->hasFile()) {
        // The project's archives that are still there, newest first.
        const BackupHistory history(BackupHistory::defaultDatabaseFile());
        QList<BackupRun> runs;
        QString note;
        history.runs(m_project->filePath(), 0, &runs, &note);
        for (const BackupRun &run : runs) {
            // Each archive path is listed once, in the order of the runs as read. Empty paths and
            // files that are gone from disk are skipped.
            if (!run.archivePath.isEmpty() && !source.archives.contains(run.archivePath) &&
                QFileInfo::exists(run.archivePath))
                source.archives << run.archivePath;
            // A run of a chain chosen in the history opens as of that run.
            if (!archive.isEmpty() && run.archivePath == archive &&
                (run.backupType == QLatin1String("D") || run.backupType == QLatin1String("I")))
                source.asOfRun = true;
        }
    }
    RestoreWindow window(source, m_prompter, archive, parent);
    window.exec();
}

void Vaultwise::AtSchedule()
{
    // A scheduled run reads the project's file, so there must be one.
    if (!m_project->hasFile())
        return;
    // The schedule runs this executable and is keyed by a name derived from the default projects
    // folder and the project's file path.
    ProjectSchedule schedule(
        QCoreApplication::applicationFilePath(),
        projectNameForFile(m_settings->data().defaultProjectsFolder, m_project->filePath()));
    ScheduleDialog dialog(&schedule, BackupHistory(BackupHistory::defaultDatabaseFile()),
                          m_project->filePath(), m_project->isModified(), m_prompter, this);
    dialog.exec();
}

void Vaultwise::AtSettings()
{
    SettingForm form(m_settings, m_prompter, this);
    form.exec();
}

void Vaultwise::AtAbout()
{
    AboutForm form(this);
    form.exec();
}

void Vaultwise::AtHelp()
{
    HelpPage::open(this, m_prompter, QStringLiteral("index.html"));
}

// --- closing -----------------------------------------------------------------

void Vaultwise::AtCloseQuery(long *cancel)
{
    // The archiver still writes: the window stays until the run has ended.
    if (m_backupRunning) {
        *cancel = 1;
        return;
    }
    // A query that arrives while AtClose is closing the window is let through without asking. When
    // there is nothing to lose, no question is asked at all.
    if (m_closing || !hasUnsavedWork()) {
        *cancel = 0;
        return;
    }
    const QMessageBox::StandardButton answer =
        ask(tr("Project editted"), tr("Project has changed. Do you save this project?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard) {
        *cancel = 0;
    } else if (answer == QMessageBox::Save) {
        // Saves without the usual warning, because a failure is reported by the information box
        // below and the close is then cancelled.
        if (saveProject(false)) {
            *cancel = 0;
        } else {
            m_prompter->message(this, QMessageBox::Information, tr("Failed to save!"),
                                tr("Failed to save this project file save"), QMessageBox::Ok,
                                QMessageBox::Ok, m_project->errorString());
            *cancel = 1;
        }
    } else {
        *cancel = 1; // Cancel, or the box closed with Escape
    }
}

void Vaultwise::AtClose()
{
    // The end of the session may come while a backup runs: close after it.
    if (m_backupRunning) {
        // AtBackup checks this flag after the run ends and calls AtClose then.
        m_closeAfterBackup = true;
        return;
    }
    if (m_closing)
        return;
    // Set only while close() runs, so a close query raised during it passes without asking. It is
    // cleared afterwards, so a later close stores the layout again.
    m_closing = true;
    WindowLayout layout(m_settings);
    layout.saveWindow(this);
    layout.saveColumns(m_form->fileView, kStoredColumns);
    // The settings are saved on every close. A failure is warned about but does not stop the
    // close.
    if (!m_settings->save())
        warn(tr("Save error"), tr("The program settings could not be saved."),
             m_settings->errorString());
    close();
    m_closing = false;
}

void Vaultwise::AtExit()
{
    // The Exit command goes through the same query and close as a system shutdown. A cancel leaves
    // the window open.
    long cancel = 0;
    AtCloseQuery(&cancel);
    if (cancel == 0)
        AtClose();
}

// --- backup --------------------------------------------------------------------

void Vaultwise::AtBackup()
{
    // A second backup while one runs is refused.
    if (m_backupRunning)
        return;
    QString path;
    // Without a backup folder the archive name has no folder yet: the folder
    // is asked for first, and the existing-archive test follows with it.
    if (m_project->backupTargetState() == kNoBackupFolder) {
        const QString folder = m_prompter->existingFolder(this, tr("Select backup folder"),
                                                          VaultwiseApplication::backupsFolder());
        if (folder.isEmpty())
            return;
        m_project->setBackupFolder(folder);
    }
    // path is filled even when no question is asked. false means the user declined or the old
    // archive could not be removed.
    if (!confirmBackupFile(path))
        return;
    // An invalid naming pattern gives no name; the archiver would only fail.
    if (path.isEmpty()) {
        warn(tr("Backup error"), tr("The naming pattern of this project gives no file name."));
        return;
    }

    // The flag is set around the synchronous run, so AtCloseQuery cancels and AtClose waits if
    // either is reached while the archive is written.
    m_backupRunning = true;
    const BackupOutcome outcome = ProjectBackup(m_project).run(path);
    m_backupRunning = false;
    showOutcome(outcome);
    // The session ended while the archiver wrote: close now that it is done.
    if (m_closeAfterBackup) {
        m_closeAfterBackup = false;
        AtClose();
    }
}

void Vaultwise::showOutcome(const BackupOutcome &outcome)
{
    // What the archive holds stays in the status bar; a history that could
    // not be written is said there too.
    const QString held = ProjectBackup::summary(outcome);
    // Example: a run that holds files and has a history write error shows "result text - summary -
    // history error". With neither a summary nor an error, the status bar is left as it was.
    if (!held.isEmpty() || !outcome.historyError.isEmpty()) {
        QStringList parts = {VProject::progressText(outcome.result)};
        if (!held.isEmpty())
            parts << held;
        if (!outcome.historyError.isEmpty())
            parts << outcome.historyError;
        OnStatus(parts.join(QStringLiteral(" - ")));
    }
    // The boxes keep their texts; the cause goes below them.
    switch (outcome.code) {
    // Only these codes have boxes of their own. Any other code falls through to the checks below,
    // which choose the message by the archiver result.
    case BackupOutcome::Succeeded:
        return;
    case BackupOutcome::Incomplete:
        warn(tr("Backup incomplete"),
             tr("The archive %1 was written, but some files could not be saved.")
                 .arg(outcome.archivePath),
             outcome.cause);
        return;
    case BackupOutcome::ProjectNotSaved:
        warn(tr("Project not saved"),
             tr("The archive %1 was written, but the project could not be saved.")
                 .arg(outcome.archivePath),
             outcome.cause);
        return;
    case BackupOutcome::NoBackupFolder:
        warn(tr("Backup error"), tr("The naming pattern of this project gives no file name."));
        return;
    default:
        break;
    }
    // These two archiver results get the reinstall message. Every other failure gets the general
    // message with its cause.
    if (outcome.result == ArchiverCreateFailed || outcome.result == CodecMissing) {
        warn(tr("DLL error"), tr("Invalid DLL call. Please re-install this program"),
             outcome.cause);
        return;
    }
    warn(tr("Backup error"),
         tr("Failed to backup files.\nPlease check files in this project.\nIs any file locked "
            "or opened?"),
         outcome.cause);
}

// --- project display ---------------------------------------------------------

void Vaultwise::OnChangedProject()
{
    // Example: a project titled Work gives the window title "Vaultwise - [Work]".
    setWindowTitle(QStringLiteral("Vaultwise - [") + m_project->title() + QStringLiteral("]"));
    m_rootFolderBox->setText(m_project->rootFolder());
    updateScheduleAction();
    // Rebuilds the tree for the possibly new root before the backup contents are counted again.
    AtRefresh();
    startPreview();
}

void Vaultwise::updateScheduleAction()
{
    // Scheduling needs a project file, so this action follows hasFile. Save and save-as refresh it
    // through saved.
    m_form->actionSchedule->setEnabled(m_project->hasFile());
}

void Vaultwise::startPreview()
{
    // The placeholder stays until OnPreview receives the totals.
    m_previewLabel->setText(tr("Counting what a backup would hold..."));
    m_preview->start(m_project->record());
}

void Vaultwise::OnPreview(const BackupScan::Totals &totals)
{
    // Example: 120 files with 3 folders and 7 files left out read "Would back up 120 files (size);
    // left out: 3 folders, 7 files", with the size in the locale's units.
    m_previewLabel->setText(tr("Would back up %1 files (%2); left out: %3 folders, %4 files")
                                .arg(totals.files)
                                .arg(locale().formattedDataSize(totals.bytes))
                                .arg(totals.excludedFolders)
                                .arg(totals.excludedFiles));
}

void Vaultwise::AtRefresh()
{
    // Over the same root folder the new model shows the folders the user had
    // opened and the entry that was current; a new root starts collapsed.
    const QString root = m_project->rootFolder();
    TreeViewState state;
    // The capture must happen before the old filer is deleted, because it reads the view and the
    // old filer's model.
    if (m_filer && m_filer->root() == root)
        state = TreeViewState::capture(m_form->fileView, m_filer->model());
    // The old filer and its model go first, before the new filer attaches to the same view.
    delete m_filer;
    m_filer = new VFiler(this, m_form->fileView, m_project, root);
    state.restore(m_form->fileView, m_filer->model());
    // The rule commands are recomputed for whatever entry is current after the restore.
    onTreeViewCurrentChanged(m_form->fileView->currentIndex());
}

void Vaultwise::OnChangedSettings()
{
    // A settings change rebuilds the tree from scratch, and the same capture and restore keep the
    // folders the user had opened.
    AtRefresh();
}

void Vaultwise::OnChangedRule()
{
    // A rule change keeps the tree as it is; only the enabled commands and the preview count
    // follow the change.
    onTreeViewCurrentChanged(m_form->fileView->currentIndex());
    startPreview();
}

void Vaultwise::OnStatus(const QString &text)
{
    m_statusLabel->setText(text);
}

// --- rule commands -------------------------------------------------------------

void Vaultwise::onTreeViewCurrentChanged(const QModelIndex &index)
{
    // An empty path, which comes from a missing filer or from a filer that gives no path for the
    // index, leaves all eight commands disabled.
    const QString path = m_filer ? m_filer->filePath(index) : QString();
    bool addExcludes = false;
    bool addIncludes = false;
    bool removeExcludes = false;
    bool removeIncludes = false;
    if (!path.isEmpty()) {
        // Exclude enables adding includes and removing excludes. Include enables removing excludes
        // and removing includes. Any other status enables adding excludes only.
        switch (m_project->fileStatus(path, m_filer->fileInfo(index))) {
        case RuleStatus::Exclude:
            addIncludes = true;
            removeExcludes = true;
            break;
        case RuleStatus::Include:
            removeExcludes = true;
            removeIncludes = true;
            break;
        default:
            addExcludes = true;
            break;
        }
    }
    const Ui::VaultwiseClass &f = *m_form;
    // Each rule command is paired with its extension variant, and both follow the same flag.
    f.actionAddExcludes->setEnabled(addExcludes);
    f.actionAddExcludeExtentions->setEnabled(addExcludes);
    f.actionAddIncludes->setEnabled(addIncludes);
    f.actionAddIncludeExtentions->setEnabled(addIncludes);
    f.actionRemoveExcludes->setEnabled(removeExcludes);
    f.actionRemoveExcludeExtentions->setEnabled(removeExcludes);
    f.actionRemoveIncludes->setEnabled(removeIncludes);
    f.actionRemoveIncludeExtentions->setEnabled(removeIncludes);
}

void Vaultwise::editRule(RuleEdit edit)
{
    QString path;
    QFileInfo info;
    // edit points to a VProject member that takes the path and its file info. It is called on the
    // project only when there is a current entry.
    if (currentEntry(path, info))
        (m_project->*edit)(path, info);
}

void Vaultwise::AtAddExcludes()
{
    editRule(&VProject::addExclude);
}

void Vaultwise::AtAddExcludeExtentions()
{
    editRule(&VProject::addExcludeExtension);
}

void Vaultwise::AtRemoveExcludes()
{
    editRule(&VProject::removeExclude);
}

void Vaultwise::AtRemoveExcludeExtentions()
{
    editRule(&VProject::removeExcludeExtension);
}

void Vaultwise::AtAddIncludes()
{
    editRule(&VProject::addInclude);
}

void Vaultwise::AtAddIncludeExtentions()
{
    editRule(&VProject::addIncludeExtension);
}

void Vaultwise::AtRemoveIncludes()
{
    editRule(&VProject::removeInclude);
}

void Vaultwise::AtRemoveIncludeExtentions()
{
    editRule(&VProject::removeIncludeExtension);
}

void Vaultwise::showFilerContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    // The menu shows the same eight actions as the Edit menu, so their enabled states already
    // match the current entry.
    menu.addActions(ruleActions());
    // The view reports the position in its viewport's coordinates.
    menu.exec(m_form->fileView->viewport()->mapToGlobal(pos));
}
