/*
 * Carries one project backup from start to its recorded end. run() plans the chain step, then
 * runUnrecorded takes a per-project lock, runLocked checks the folders, warns of low space and
 * clears leftovers before asking the project to write the archive, finish turns the project's
 * result into an outcome, and record writes the run, with any retention removals, into the
 * history. The project holds the shared state: the chain step and its base, the last report, the
 * last manifest and the archiver's last code. m_warning carries the low-space warning from
 * runLocked into the outcome.
 */
#include "engine/projectbackup.h"

#include "engine/backupchain.h"
#include "engine/backupmanifest.h"
#include "engine/backupreport.h"
#include "engine/ebackupprogress.h"
#include "engine/retention.h"
#include "engine/runleftovers.h"
#include "history/backuphistory.h"
#include "history/backuprun.h"
#include "platform/platform.h"
#include "platform/signalcleanup.h"
#include "project/vproject.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The archiver library's code for an archive name that another file took.
const int kArchiveExists = 0x8014;

// Only code, path and cause are set; every other field keeps its default.
BackupOutcome outcome(BackupOutcome::Code code, const QString &path, const QString &cause)
{
    BackupOutcome result;
    result.code = code;
    result.archivePath = path;
    result.cause = cause;
    return result;
}

// The error line of the archiver's report ("Error: ..."), or all of it.
QString archiverError(const QString &report)
{
    // The first line that starts with "Error: " is returned without those seven characters;
    // otherwise the whole trimmed report, or a general message when the report is blank.
    const QStringList lines = report.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Error: ")))
            return line.mid(7);
    }
    return report.trimmed().isEmpty()
               ? QCoreApplication::translate("ProjectBackup", "The archiver failed.")
               : report.trimmed();
}

} // namespace

QString ProjectBackup::lockPath(const QString &projectFile)
{
    const QFileInfo info(projectFile);
    // An existing file is keyed by its canonical path, so two spellings of the same project share
    // one lock; a file not yet on disk falls back to its absolute path.
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // The SHA-1 hex digest turns any path into a fixed-length file name of 40 characters that is
    // safe inside the Locks folder.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha1).toHex();
    Platform *platform = Platform::instance();
    return platform->makePath(QString(), platform->applicationDataFolder(),
                              QStringLiteral("Locks/") + QString::fromLatin1(key),
                              QStringLiteral(".lock"));
}

QString ProjectBackup::summary(const BackupOutcome &outcome)
{
    // Nothing is summarised for a run that kept no archive.
    if (!outcome.keptArchive())
        return QString();
    const QLocale locale;
    // Negative sizes and counts show as 0; 4520 ms shows as "4.5 s".
    QString text = tr("%1: %2, files: %3, %4 s")
                       .arg(QFileInfo(outcome.archivePath).fileName(),
                            locale.formattedDataSize(qMax<qint64>(0, outcome.archiveBytes)),
                            QString::number(qMax<qint64>(0, outcome.files)),
                            QString::number(double(outcome.milliseconds) / 1000.0, 'f', 1));
    if (outcome.verified)
        text += tr(", verified");
    return text;
}

QString ProjectBackup::missingSummary(const QStringList &missing, int count)
{
    // For example, 25 missing files with count 20 give 20 lines and "... and 5 more"; with count
    // at least the list size, no last line is added.
    QString text = missing.mid(0, count).join(QLatin1Char('\n'));
    if (missing.size() > count)
        text += QLatin1Char('\n') + tr("... and %1 more").arg(missing.size() - count);
    return text;
}

void ProjectBackup::planStep()
{
    QList<BackupRun> runs;
    // A project without a file has no history, so the chain is planned from an empty list of runs.
    if (!m_project->filePath().isEmpty())
        history().runs(m_project->filePath(), 0, &runs);
    BackupChain::Step step =
        BackupChain::next(runs, m_project->record().archive, QDateTime::currentDateTimeUtc());
    BackupManifest base;
    // Only a chained differential or incremental step needs its base's manifest.
    if (step.chained && step.type != BackupManifest::Type::Full) {
        QByteArray text;
        QString error;
        // A manifest that is absent, cannot be parsed or carries another id than the planned base
        // turns the step into a full one, with the base cleared so that nothing refers to it.
        if (!history().manifest(step.baseId, &text) ||
            !BackupManifest::parse(text, &base, &error) || base.id != step.baseId) {
            step.type = BackupManifest::Type::Full;
            step.fullBecause = tr("the manifest of %1 is not in the history").arg(step.baseArchive);
            step.baseId.clear();
            step.baseArchive.clear();
            base = BackupManifest();
        }
    }
    m_project->setChainStep(step, base);
}

QString ProjectBackup::nextArchivePath(bool *exists)
{
    // The step must be planned before naming, because the name may show the step's type.
    planStep();
    return m_project->backupFileName(exists);
}

BackupOutcome ProjectBackup::run(const QString &archivePath)
{
    // A name that says full (from nextArchivePath) is never given to an
    // archive that holds less.
    const bool namedFull =
        m_project->chainStep().chained && m_project->chainStep().type == BackupManifest::Type::Full;
    planStep();
    if (namedFull && m_project->chainStep().type != BackupManifest::Type::Full) {
        BackupChain::Step step = m_project->chainStep();
        step.type = BackupManifest::Type::Full;
        step.baseId.clear();
        step.baseArchive.clear();
        m_project->setChainStep(step, BackupManifest());
    }
    // The wall-clock start goes into the record, while the elapsed timer measures the run's
    // length.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QElapsedTimer timer;
    timer.start();
    BackupOutcome result = runUnrecorded(archivePath);
    result.milliseconds = timer.elapsed();
    // Size, counts and verification are read only for a kept archive; record clamps whatever stays
    // negative to 0.
    if (result.keptArchive()) {
        const BackupReport &report = m_project->lastReport();
        result.archiveBytes = QFileInfo(archivePath).size();
        result.files = report.filesStored();
        result.bytes = report.bytesStored();
        result.verified = report.isVerified();
    }
    // record may still change the outcome (its report and history error), so it comes before the
    // return.
    record(result, started);
    return result;
}

BackupHistory ProjectBackup::history() const
{
    // Each call opens a new history object, on the test file when one was set.
    return BackupHistory(m_historyFile.isEmpty() ? BackupHistory::defaultDatabaseFile()
                                                 : m_historyFile);
}

QStringList ProjectBackup::applyRetention(const BackupRun *current, QString *report) const
{
    const RetentionRecord &limits = m_project->record().retention;
    // With verification off no archive counts as verified, so none goes,
    // not even to make room before a run.
    if (!limits.isSet() || !m_project->record().archive.Verify || m_project->filePath().isEmpty())
        return {};
    QList<BackupRun> runs;
    // A history that cannot be read removes nothing.
    if (!history().runs(m_project->filePath(), 0, &runs))
        return {};
    if (current != nullptr)
        runs.prepend(*current);
    QStringList failures;
    QHash<QString, QString> keptFor;
    // removable picks the archives and fills keptFor with the ones a chain saves; remove deletes
    // the files and reports each failure.
    const QStringList removed = Retention::remove(
        Retention::removable(runs, limits, QDateTime::currentDateTimeUtc(), &keptFor), &failures);
    for (const QString &archive : removed)
        *report += tr("Removed by retention: %1").arg(archive) + QLatin1Char('\n');
    for (auto it = keptFor.cbegin(); it != keptFor.cend(); ++it)
        *report +=
            tr("Kept because %1 builds on it: %2").arg(it.value(), it.key()) + QLatin1Char('\n');
    for (const QString &failure : failures)
        *report += tr("Retention could not remove %1").arg(failure) + QLatin1Char('\n');
    return removed;
}

void ProjectBackup::record(BackupOutcome &outcome, const QDateTime &started) const
{
    BackupRun run;
    run.projectFile = m_project->filePath();
    run.projectTitle = m_project->title();
    run.started = started;
    run.ended = QDateTime::currentDateTimeUtc();
    // The code is checked before the cancel flag, so only a run that neither succeeded nor was
    // incomplete can be counted as cancelled.
    run.outcome = outcome.code == BackupOutcome::Succeeded    ? RunOutcome::Success
                  : outcome.code == BackupOutcome::Incomplete ? RunOutcome::Incomplete
                  : outcome.cancelled                         ? RunOutcome::Cancelled
                                                              : RunOutcome::Failed;
    // The stored exit code is the outcome's code, not the archiver's.
    run.exitCode = outcome.code;
    // Only a kept archive is the run's: a failed run's planned name may be
    // taken by the next run, whose archive it must not show or offer.
    run.archivePath = outcome.keptArchive() ? outcome.archivePath : QString();
    run.archiveBytes = qMax<qint64>(0, outcome.archiveBytes);
    run.filesStored = qMax<qint64>(0, outcome.files);
    run.bytesStored = qMax<qint64>(0, outcome.bytes);
    run.verified = outcome.verified;
    BackupManifest manifest = m_project->lastManifest();
    // A chain entry is recorded only for a kept archive whose manifest has an id.
    if (outcome.keptArchive() && !manifest.id.isEmpty()) {
        // The chain is planned from this copy: a file the archive did not
        // get must not count as held by it.
        QStringList missing;
        for (const auto &entry : m_project->lastReport().missingEntries())
            missing << entry.first;
        const bool full = manifest.type == BackupManifest::Type::Full;
        // A full manifest forgets its missing files on its own; a differential or incremental one
        // also gets the chain base.
        manifest.forgetUnsaved(missing, full ? nullptr : &m_project->chainBase());
        run.backupType = BackupManifest::typeLetter(manifest.type);
        run.runId = manifest.id;
        run.baseId = manifest.baseId;
        run.manifest = manifest.toText();
        const QString because = m_project->chainStep().fullBecause;
        // The reason a run became full goes first in its report.
        if (manifest.type == BackupManifest::Type::Full && !because.isEmpty())
            outcome.report =
                tr("Full backup: %1").arg(because) + QLatin1Char('\n') + outcome.report;
    }
    // Left-out files are kept with the run only when the project's backup gave a result of zero or
    // more.
    if (outcome.result >= 0) {
        const auto entries = m_project->lastReport().missingEntries();
        for (const auto &entry : entries)
            run.leftOut.append({entry.first, entry.second});
    }
    // Only after a verified archive: older ones go as the limits say, this
    // run counting as the newest.
    if (outcome.verified) {
        QString removals;
        applyRetention(&run, &removals);
        // Removal lines come before the report, and the warning is then put before both.
        outcome.report = removals + outcome.report;
    }
    if (!outcome.warning.isEmpty())
        outcome.report = outcome.warning + QLatin1Char('\n') + outcome.report;
    run.cause = outcome.cause;
    run.report = outcome.report;
    // A history that cannot be written never stops a backup; the run says so.
    QString error;
    // An error text counts even when record reports success.
    if (!history().record(run, &error) || !error.isEmpty())
        outcome.historyError = error;
}

BackupOutcome ProjectBackup::runUnrecorded(const QString &archivePath)
{
    if (archivePath.isEmpty()) {
        // An empty archive name fails before any lock or check.
        return outcome(BackupOutcome::NoBackupFolder, archivePath,
                       tr("The naming pattern of this project gives no file name."));
    }
    const QString projectFile = m_project->filePath();
    if (projectFile.isEmpty())
        return runLocked(archivePath);
    const QString lockFile = lockPath(projectFile);
    // The Locks folder may not exist yet; QLockFile does not create it.
    QDir().mkpath(QFileInfo(lockFile).absolutePath());
    QLockFile lock(lockFile);
    // A lock whose process is gone is taken over; one that lives is never
    // broken, however old it is.
    lock.setStaleLockTime(0);
    // tryLock(0) does not wait: a held lock ends the run at once.
    if (!lock.tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        lock.getLockInfo(&pid, &host, &application);
        BackupOutcome result =
            outcome(BackupOutcome::NotStarted, archivePath,
                    lock.error() == QLockFile::LockFailedError
                        ? tr("Another run (process %1 on %2) is backing this project up.")
                              .arg(pid)
                              .arg(host)
                        : tr("The project's lock file %1 cannot be made.").arg(lockFile));
        // The locked flag tells callers the run was refused by the lock rather than failed.
        result.locked = true;
        return result;
    }
    // The lock is released when it goes out of scope, after runLocked has returned, so the whole
    // backup runs under it.
    return runLocked(archivePath);
}

qint64 ProjectBackup::freeSpace(const QString &folder)
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    // For example, 1,000,000 available blocks of 4096 bytes give 4,096,000,000 bytes.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void ProjectBackup::warnOfLowSpace(const QString &folder, QString *warning) const
{
    QList<BackupRun> runs;
    // Up to 20 runs are read, newest first; the first with a positive archive size is taken as the
    // size the next archive will need.
    if (m_project->filePath().isEmpty() || !history().runs(m_project->filePath(), 20, &runs))
        return;
    qint64 last = 0;
    for (const BackupRun &run : runs) {
        if (run.archiveBytes > 0) {
            last = run.archiveBytes;
            break;
        }
    }
    qint64 free = freeSpace(folder);
    // No warning when there is no earlier size, the free space is unknown, or there is enough
    // room.
    if (last <= 0 || free < 0 || free >= last)
        return;
    // Room first from what the project's own limits would remove anyway.
    QString removals;
    // Free space is measured again only when retention removed something.
    if (!applyRetention(nullptr, &removals).isEmpty())
        free = freeSpace(folder);
    *warning = removals;
    if (free >= 0 && free < last) {
        const QLocale locale;
        *warning +=
            tr("Low space: %1 free in %2, the last archive took %3.")
                .arg(locale.formattedDataSize(free), folder, locale.formattedDataSize(last));
    }
    *warning = warning->trimmed();
}

BackupOutcome ProjectBackup::runLocked(const QString &archivePath)
{
    // Each check returns before anything is written or removed, in the order root folder, backup
    // folder, write access, existing archive.
    const QString root = m_project->rootFolder();
    if (!QFileInfo(root).isDir()) {
        return outcome(BackupOutcome::Failed, archivePath,
                       tr("The root folder %1 does not exist (is its disk connected?).").arg(root));
    }
    const QFileInfo archive(archivePath);
    const QString folder = archive.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        return outcome(
            BackupOutcome::Failed, archivePath,
            tr("The backup folder %1 does not exist (is its disk connected?).").arg(folder));
    }
    // Creating an entry in a folder needs both write and search permission; errno is the one set
    // by access.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return outcome(
            BackupOutcome::Failed, archivePath,
            tr("The backup folder %1 cannot be written: %2").arg(folder, qt_error_string(errno)));
    }
    // A dangling symbolic link is not reported by exists() but still takes the name.
    if (archive.exists() || archive.isSymLink()) {
        return outcome(BackupOutcome::NotStarted, archivePath,
                       tr("The archive %1 exists already.").arg(archivePath));
    }
    // The warning is kept in m_warning and copied into the outcome below.
    warnOfLowSpace(folder, &m_warning);
    // What runs that died left behind would otherwise pile up.
    Platform *platform = Platform::instance();
    RunLeftovers::removeTemporaryArchives(folder);
    RunLeftovers::removeRunFolders(platform->makePath(QString(), platform->applicationDataFolder(),
                                                      QStringLiteral("Archiver"), QString()));

    // Interruptions stay covered until runLocked returns, through the backup and finish.
    SignalCleanup::Scope interruptions;
    BackupOutcome result;
    result.archivePath = archivePath;
    result.warning = m_warning;
    // The project's result is one of the codes finish tells apart.
    result.result = m_project->backup(archivePath);
    return finish(result);
}

BackupOutcome ProjectBackup::finish(BackupOutcome result)
{
    const BackupReport &report = m_project->lastReport();
    // Every outcome, whatever its result, carries the report text.
    result.report = report.text();
    switch (result.result) {
    case BackupSucceeded:
    case BackupIncomplete: {
        bool saved = false;
        {
            // The counter is saved whole or not at all: a signal waits.
            SignalCleanup::Hold hold;
            // Signals wait only while the counter is written.
            saved = m_project->advanceCounter(true);
        }
        // A failed save overrides both results; otherwise only an incomplete run changes the code
        // here.
        if (!saved) {
            result.code = BackupOutcome::ProjectNotSaved;
            result.cause = tr("The archive %1 was written, but the project could not be saved: "
                              "%2")
                               .arg(result.archivePath, m_project->errorString());
        } else if (result.result == BackupIncomplete) {
            result.code = BackupOutcome::Incomplete;
            // The cause lists the missing files, or falls back to the archiver's report when the
            // list is empty.
            result.cause = report.missing().isEmpty() ? report.archiverReport().trimmed()
                                                      : missingSummary(report.missing());
        }
        return result;
    }
    case ArchiveCanceled:
        result.code = BackupOutcome::Failed;
        // The cancelled flag is what record turns into a cancelled run.
        result.cancelled = true;
        result.cause = tr("The backup was cancelled; nothing of it was kept.");
        return result;
    case NoEntryFile:
        result.code = BackupOutcome::Failed;
        // Missing files explain an empty backup first; otherwise the rules left nothing to store.
        result.cause = report.missingCount() > 0
                           ? missingSummary(report.missing())
                           : tr("No file to back up: the rules leave out everything below %1.")
                                 .arg(m_project->rootFolder());
        return result;
    default:
        break;
    }
    const int code = m_project->lastArchiverCode();
    // A name taken during the run means nothing was started; every other code is a failure.
    result.code = code == kArchiveExists ? BackupOutcome::NotStarted : BackupOutcome::Failed;
    // The report's own cause wins, then the taken-name message, then the archiver's error line.
    if (!report.cause().isEmpty())
        result.cause = report.cause();
    else if (code == kArchiveExists)
        result.cause = tr("Another file took the name %1 while the archive was written; nothing "
                          "of this run was kept.")
                           .arg(result.archivePath);
    else
        result.cause = archiverError(report.archiverReport());
    return result;
}
