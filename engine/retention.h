#pragma once

#include "history/backuprun.h"
#include "project/projectrecord.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

// Which of a project's archives its retention limits remove. Only archives
// the history says this project wrote and verified, and that are still of
// the recorded size and time, are ever candidates: other projects' archives,
// look-alike names and a user's own files are never touched. The newest
// verified archive always stays. An archive goes when it is beyond the
// newest KeepLast and (when KeepDays is set too) older than KeepDays days;
// with one limit set, that limit alone decides. An archive that a kept
// differential or incremental archive builds on (directly or down its
// chain) always stays.
class Retention final
{
public:
    // `runs`: the project's runs, newest first, as the history gives them.
    // `keptFor`, when given, takes for each archive that the limits would
    // remove but a chain keeps the archive that builds on it.
    static QStringList removable(const QList<BackupRun> &runs, const RetentionRecord &limits,
                                 const QDateTime &now, QHash<QString, QString> *keptFor = nullptr);
    // Removes the archives; returns the ones removed, and in `failures` a
    // line for each that could not be.
    static QStringList remove(const QStringList &archives, QStringList *failures);
};
