/*
 * Runs one backup of a named project without the main window. SilentProcess loads the project when
 * it is constructed. run() then checks for a load problem, an existing archive and the target
 * state, lets ProjectBackup write the archive, and maps the BackupOutcome to a SilentExitCode.
 * Every failure goes through fail(), which writes to standard error, sends a desktop notification
 * and shows a box when it can. runSilentCommand is the entry main calls for a first argument
 * starting with "-".
 */
#include "app/silentprocess.h"

#include "app/silentcommand.h"
#include "engine/projectbackup.h"
#include "platform/desktopnotifier.h"
#include "project/projectname.h"
#include "project/vproject.h"
#include "settings/vsettings.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace {
// Boxes need a QGuiApplication on a platform that can show windows. Without a display, main
// selects "offscreen", and there a modal exec() would wait with nobody to close it.
bool canShowBoxes()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

SilentProcess::SilentProcess(QObject *parent, VSettings *settings, const QString &name)
    : QObject(parent), m_project(new VProject(QString(), settings, this))
{
    // The load happens in the constructor and only its result is kept. run() reports a failure, so
    // a caller must call run() to learn of it.
    m_loaded = m_project->load(projectFileFromName(settings->data().defaultProjectsFolder, name));
}

SilentProcess::~SilentProcess()
{
    delete m_project;
}

// The order is standard error first, then the desktop, then the box, so the text is written even
// if the box is never dismissed. The given code is returned unchanged so callers can write "return
// fail(...)".
int SilentProcess::fail(int code, const QString &title, const QString &text, const QString &details)
{
    std::fprintf(stderr, "vaultwise: %s: %s\n", qPrintable(title), qPrintable(text));
    if (!details.isEmpty()) {
        std::fputs(details.toUtf8().constData(), stderr);
        if (!details.endsWith(QLatin1Char('\n')))
            std::fputc('\n', stderr);
    }
    std::fflush(stderr);
    // A scheduled run has nobody watching its output: the desktop is told.
    const QString body = text + QLatin1Char('\n') + details.section(QLatin1Char('\n'), 0, 4);
    DesktopNotifier::notify(tr("Backup of %1: %2").arg(m_project->title(), title), body.trimmed());
    if (canShowBoxes()) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setDetailedText(details);
        box.exec();
    }
    return code;
}

int SilentProcess::run()
{
    if (!m_loaded || !m_project->loadProblem().isEmpty())
        return fail(SilentInvalidProject, tr("Invalid project file"),
                    tr("Failed to load project file."), m_project->loadProblem());
    bool exists = false;
    const QString archivePath = ProjectBackup(m_project).nextArchivePath(&exists);
    // An archive that already exists stops the run before anything is written, and it exits with
    // code 2.
    if (exists) {
        return fail(SilentArchiveExists, tr("Backup file already exists"),
                    tr("Backup file is already exists. Cannot continue silent backup"),
                    archivePath);
    }
    if (m_project->backupTargetState() == 3) {
        return fail(SilentNoBackupFolder, tr("Backup file is not ready"),
                    tr("Backup file specification failed. Cannot continue silent backup"),
                    tr("The project has no backup folder."));
    }
    const BackupOutcome outcome = ProjectBackup(m_project).run(archivePath);
    for (const QString &note : {outcome.warning, outcome.historyError}) {
        if (!note.isEmpty())
            std::fprintf(stderr, "vaultwise: %s\n", qPrintable(note));
    }
    std::fflush(stderr);
    notify(outcome);
    // The cause first, then everything the run noticed.
    QString details = outcome.cause;
    // The report is added only when it differs from the cause. If both read "disk full", the
    // details hold it once.
    if (!outcome.report.isEmpty() && outcome.report != outcome.cause)
        details += (details.isEmpty() ? QString() : QStringLiteral("\n")) + outcome.report;
    switch (outcome.code) {
    case BackupOutcome::Succeeded:
        return SilentSucceeded;
    case BackupOutcome::InvalidProject:
        return fail(SilentInvalidProject, tr("Invalid project file"),
                    tr("Failed to load project file."), details);
    case BackupOutcome::NotStarted:
        // A locked project also exits with SilentArchiveExists, code 2, and only the message
        // differs.
        if (outcome.locked) {
            return fail(SilentArchiveExists, tr("Project is locked"),
                        tr("Another backup of this project is running. Cannot continue silent "
                           "backup"),
                        details);
        }
        return fail(SilentArchiveExists, tr("Backup file already exists"),
                    tr("Backup file is already exists. Cannot continue silent backup"), details);
    case BackupOutcome::NoBackupFolder:
        return fail(SilentNoBackupFolder, tr("Backup file is not ready"),
                    tr("Backup file specification failed. Cannot continue silent backup"), details);
    case BackupOutcome::Incomplete:
        return fail(
            SilentBackupIncomplete, tr("Backup incomplete"),
            tr("The archive %1 was written, but some files could not be saved.").arg(archivePath),
            outcome.report);
    case BackupOutcome::ProjectNotSaved:
        return fail(
            SilentProjectNotSaved, tr("Project not saved"),
            tr("The archive %1 was written, but the project could not be saved.").arg(archivePath),
            details);
    case BackupOutcome::Failed:
        break;
    }
    // Failed falls through to the end, as would any outcome code that no case handles.
    return fail(SilentBackupFailed, tr("Backup error"), tr("Failed to backup silent"), details);
}

void SilentProcess::notify(const BackupOutcome &outcome) const
{
    // Failures and incomplete archives are told by fail(); a success only
    // when the project asks for it or space runs low.
    if (outcome.code != BackupOutcome::Succeeded ||
        (outcome.warning.isEmpty() && !m_project->record().archive.NotifySuccess))
        return;
    const QString body = outcome.warning + QLatin1Char('\n') + ProjectBackup::summary(outcome);
    DesktopNotifier::notify(tr("Backup of %1 done").arg(m_project->title()), body.trimmed());
}

bool runSilentCommand(int argc, char **argv, VSettings *settings, int *exitCode)
{
    QString name;
    if (argc < 2 || !silentProjectName(argv[1], &name))
        return false;
    // The process has no parent and is destroyed on return, together with its project.
    SilentProcess process(nullptr, settings, name);
    const int code = process.run();
    if (exitCode)
        *exitCode = code;
    return true;
}
