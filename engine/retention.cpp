/*
 * Chooses and removes old archives in two passes. The first pass numbers each distinct sound
 * archive from the newest and marks the ones the limits reach. The second walks the chain of every
 * archive that stays and takes back any marked base that archive still needs. remove then deletes
 * the chosen files one by one.
 */
#include "engine/retention.h"

#include "engine/backupchain.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

QStringList Retention::removable(const QList<BackupRun> &runs, const RetentionRecord &limits,
                                 const QDateTime &now, QHash<QString, QString> *keptFor)
{
    QStringList result;
    if (!limits.isSet())
        return result;
    QSet<QString> seen;
    int position = 0;
    for (const BackupRun &run : runs) {
        // Runs of the same archive are counted once, and only sound bases take a position.
        if (!BackupChain::isSoundBase(run) || seen.contains(run.archivePath))
            continue;
        seen.insert(run.archivePath);
        const int index = position++;
        if (index == 0)
            continue; // the newest verified archive always stays
        const bool beyondCount = limits.KeepLast > 0 && index >= limits.KeepLast;
        const bool beyondAge =
            limits.KeepDays > 0 && run.ended < now.addDays(-qint64(limits.KeepDays));
        // For example, KeepLast 3 and KeepDays 30: the archive at index 4, ten days old, is beyond
        // the count but not the age, so it stays; with KeepDays 0 the count alone removes it.
        const bool remove = limits.KeepLast > 0 && limits.KeepDays > 0 ? beyondCount && beyondAge
                                                                       : beyondCount || beyondAge;
        if (remove)
            result.append(run.archivePath);
    }
    // Every archive that stays keeps the chain it builds on: its base, the
    // base's base, down to the full archive.
    const QSet<QString> removed(result.cbegin(), result.cend());
    QSet<QString> needed;
    for (const BackupRun &run : runs) {
        // Only an archive that is kept, not marked and still on disk protects its chain.
        if (!BackupChain::keptArchive(run) || removed.contains(run.archivePath) ||
            !QFileInfo::exists(run.archivePath))
            continue;
        // The walked set ends the walk if run ids lead back to one already seen.
        QSet<QByteArray> walked;
        for (const BackupRun *base = BackupChain::baseOf(run, runs);
             base != nullptr && !walked.contains(base->runId);
             base = BackupChain::baseOf(*base, runs)) {
            walked.insert(base->runId);
            // keptFor names the first kept archive found to need each base.
            if (removed.contains(base->archivePath) && !needed.contains(base->archivePath)) {
                needed.insert(base->archivePath);
                if (keptFor != nullptr)
                    keptFor->insert(base->archivePath, run.archivePath);
            }
        }
    }
    // Only now are the needed bases taken off the list.
    result.removeIf([&](const QString &archive) { return needed.contains(archive); });
    return result;
}

QStringList Retention::remove(const QStringList &archives, QStringList *failures)
{
    QStringList removed;
    for (const QString &archive : archives) {
        QFile file(archive);
        // failures must not be null; each line is the path, a colon and the file's error text.
        if (file.remove())
            removed.append(archive);
        else
            failures->append(archive + QStringLiteral(": ") + file.errorString());
    }
    return removed;
}
