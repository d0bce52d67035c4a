#pragma once

#include "engine/backupmanifest.h"
#include "history/backuprun.h"
#include "project/projectrecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// Decides what the next backup of a project stores. A differential backup
// builds on the last full one, an incremental backup on the last backup of
// any type; the first backup, one whose base (or any archive the base
// depends on) is missing, rewritten or unverified, and one that the limits
// FullEvery / FullEveryDays call for, is full.
class BackupChain final
{
    Q_DECLARE_TR_FUNCTIONS(BackupChain)

public:
    // What the next run does.
    struct Step
    {
        // False for a project that makes full backups only: no manifest is
        // written and nothing builds on the run.
        bool chained = false;
        BackupManifest::Type type = BackupManifest::Type::Full;
        // The run this one builds on (differential, incremental).
        QByteArray baseId;
        QString baseArchive;
        // Why a chained project's run is full; empty when it is not.
        QString fullBecause;
    };

    // `runs`: the project's runs, newest first, as the history gives them.
    static Step next(const QList<BackupRun> &runs, const ArchiveRecord &options,
                     const QDateTime &now);

    // The run a kept run builds on, or null (not in `runs`, or a full run).
    static const BackupRun *baseOf(const BackupRun &run, const QList<BackupRun> &runs);
    // The run kept an archive that is still as it was written.
    static bool keptArchive(const BackupRun &run);
    // The run kept an archive that is still as written and that was read
    // back: something may build on it.
    static bool isSoundBase(const BackupRun &run);
};
