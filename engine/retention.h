#pragma once

#include "history/backuprun.h"
#include "project/projectrecord.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Which of a project's archives its retention limits remove. Only archives
// the history says this project wrote and verified, and that are still of
// the recorded size and time, are ever candidates: other projects' archives,
// look-alike names and a user's own files are never touched. The newest
// verified archive always stays. An archive goes when it is beyond the
// newest KeepLast and (when KeepDays is set too) older than KeepDays days;
// with one limit set, that limit alone decides.
class Retention final
{
public:
    // `runs`: the project's runs, newest first, as the history gives them.
    static QStringList removable(const QList<BackupRun> &runs, const RetentionRecord &limits,
                                 const QDateTime &now);
    // Removes the archives; returns the ones removed, and in `failures` a
    // line for each that could not be.
    static QStringList remove(const QStringList &archives, QStringList *failures);

private:
    // The run kept a verified archive that is still as it was written.
    static bool isUntouched(const BackupRun &run);
};
