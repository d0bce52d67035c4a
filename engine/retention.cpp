#include "engine/retention.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

bool Retention::isUntouched(const BackupRun &run)
{
    const bool kept = run.outcome == RunOutcome::Success || run.outcome == RunOutcome::Incomplete ||
                      run.exitCode == 6;
    if (!kept || !run.verified || run.archivePath.isEmpty())
        return false;
    const QFileInfo file(run.archivePath);
    if (!file.isFile() || file.isSymLink() || file.size() != run.archiveBytes)
        return false;
    // Written during the run (a little slack for file systems that keep
    // coarse times): a file written later under that name is not ours.
    const QDateTime modified = file.lastModified().toUTC();
    return modified >= run.started.addSecs(-2) && modified <= run.ended.addSecs(2);
}

QStringList Retention::removable(const QList<BackupRun> &runs, const RetentionRecord &limits,
                                 const QDateTime &now)
{
    QStringList result;
    if (!limits.isSet())
        return result;
    QSet<QString> seen;
    int position = 0;
    for (const BackupRun &run : runs) {
        if (!isUntouched(run) || seen.contains(run.archivePath))
            continue;
        seen.insert(run.archivePath);
        const int index = position++;
        if (index == 0)
            continue; // the newest verified archive always stays
        const bool beyondCount = limits.KeepLast > 0 && index >= limits.KeepLast;
        const bool beyondAge =
            limits.KeepDays > 0 && run.ended < now.addDays(-qint64(limits.KeepDays));
        const bool remove = limits.KeepLast > 0 && limits.KeepDays > 0 ? beyondCount && beyondAge
                                                                       : beyondCount || beyondAge;
        if (remove)
            result.append(run.archivePath);
    }
    return result;
}

QStringList Retention::remove(const QStringList &archives, QStringList *failures)
{
    QStringList removed;
    for (const QString &archive : archives) {
        QFile file(archive);
        if (file.remove())
            removed.append(archive);
        else
            failures->append(archive + QStringLiteral(": ") + file.errorString());
    }
    return removed;
}
