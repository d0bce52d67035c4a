/*
 * Chooses what the next backup of a project stores, from the project's run history. next walks the
 * runs newest first to find the last kept archive and the last full one, and applies the FullEvery
 * and FullEveryDays limits. It then follows baseOf links from the chosen base down to a full run,
 * checking with isSoundBase that each archive is still the verified file its run wrote. Any
 * failure along the way gives a full step with a reason; otherwise the step names the base's run
 * id and archive.
 */
#include "engine/backupchain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

namespace {

// A run takes part in a chain only if it kept an archive and has a run id; in next, a kept run
// without an id ends the search for a base.
bool isChainedRun(const BackupRun &run)
{
    return BackupChain::keptArchive(run) && !run.runId.isEmpty();
}
} // namespace

bool BackupChain::keptArchive(const BackupRun &run)
{
    // Success, Incomplete or exit code 6 counts as kept, but only together with an archive path;
    // runs that fail this are skipped everywhere in this file.
    const bool kept = run.outcome == RunOutcome::Success || run.outcome == RunOutcome::Incomplete ||
                      run.exitCode == 6;
    return kept && !run.archivePath.isEmpty();
}

bool BackupChain::isSoundBase(const BackupRun &run)
{
    if (!keptArchive(run) || !run.verified)
        return false;
    const QFileInfo file(run.archivePath);
    // The archive must still be a regular file, not a symbolic link, with the byte count recorded
    // for the run.
    if (!file.isFile() || file.isSymLink() || file.size() != run.archiveBytes)
        return false;
    // Written during the run (a little slack for file systems that keep
    // coarse times): a file written later under that name is not ours.
    const QDateTime modified = file.lastModified().toUTC();
    // For a run from 10:00:00 to 10:05:00, a file modified at 10:05:01 passes and one modified at
    // 10:05:03 does not.
    return modified >= run.started.addSecs(-2) && modified <= run.ended.addSecs(2);
}

const BackupRun *BackupChain::baseOf(const BackupRun &run, const QList<BackupRun> &runs)
{
    if (run.baseId.isEmpty())
        return nullptr;
    // The first run with the base's id wins; a base that kept no archive counts as absent.
    for (const BackupRun &other : runs) {
        if (other.runId == run.baseId && keptArchive(other))
            return &other;
    }
    return nullptr;
}

BackupChain::Step BackupChain::next(const QList<BackupRun> &runs, const ArchiveRecord &options,
                                    const QDateTime &now)
{
    Step step;
    // A full-only project gets an unchained step with an empty fullBecause and no base.
    if (options.Type == ArchiveRecord::BackupType::Full)
        return step;
    step.chained = true;
    // The last backup of any type, and the last full one.
    const BackupRun *last = nullptr;
    const BackupRun *full = nullptr;
    int sinceFull = 0;
    // Counting stops at the newest full run: with kept runs I, I, F newest first, sinceFull is 3,
    // so FullEvery 3 makes the next run full.
    for (const BackupRun &run : runs) {
        if (!keptArchive(run))
            continue;
        if (last == nullptr)
            last = &run;
        if (!isChainedRun(run))
            break; // a backup with no manifest: nothing before it counts
        ++sinceFull;
        if (run.backupType == QLatin1String("F")) {
            full = &run;
            break;
        }
    }
    if (last == nullptr) {
        step.fullBecause = tr("the first backup of the project");
        return step;
    }
    if (full == nullptr) {
        step.fullBecause = tr("no full backup with a manifest to build on");
        return step;
    }
    if (options.FullEvery > 0 && sinceFull >= options.FullEvery) {
        step.fullBecause = tr("a full backup every %1 backups").arg(options.FullEvery);
        return step;
    }
    // The age counts from the start of the last full run: a full started on the 1st with
    // FullEveryDays 7 forces a full from the same time on the 8th.
    if (options.FullEveryDays > 0 && full->started.addDays(options.FullEveryDays) <= now) {
        step.fullBecause = tr("a full backup every %1 days").arg(options.FullEveryDays);
        return step;
    }
    const bool incremental = options.Type == ArchiveRecord::BackupType::Incremental;
    // An incremental builds on the newest kept run, and a differential on the last full one.
    const BackupRun *base = incremental ? last : full;
    // The base and every archive it builds on must be there as written.
    QSet<QByteArray> seen;
    for (const BackupRun *link = base; link != nullptr; link = baseOf(*link, runs)) {
        // The set stops the walk if runs name each other as base in a loop.
        if (seen.contains(link->runId))
            break;
        seen.insert(link->runId);
        // Each link down to the full run is checked, not only the base itself.
        if (!isChainedRun(*link) || !isSoundBase(*link)) {
            step.fullBecause = tr("the archive %1 that it would build on is missing, changed or "
                                  "not verified")
                                   .arg(link->archivePath);
            return step;
        }
        if (link->backupType == QLatin1String("F"))
            break;
        // A link that is not full, and whose base is gone or kept no archive, breaks the chain.
        if (baseOf(*link, runs) == nullptr) {
            step.fullBecause =
                tr("the chain of %1 has no full backup any more").arg(link->archivePath);
            return step;
        }
    }
    step.type =
        incremental ? BackupManifest::Type::Incremental : BackupManifest::Type::Differential;
    step.baseId = base->runId;
    step.baseArchive = base->archivePath;
    return step;
}
