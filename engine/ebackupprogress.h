#pragma once

#include <QMetaType>

// Steps and results of one backup run. The run announces each step while it
// works and exactly one result at the end.
enum EBackupProgress
{
    // results
    BackupSucceeded = 0,
    NoEntryFile = 1,
    ArchiverCreateFailed = 2,
    ArchiveCanceled = 3,
    ArchiverError = 4,
    CodecMissing = 5,
    InternalException = 6,
    // steps
    CreatingWorkingDrive = 7,
    CreatingFileList = 8,
    OpeningArchiver = 9,
    CreatingListFile = 10,
    Archiving = 11,
    CleaningUp = 12,
    // result: the archive is written and kept, but files the rules keep are
    // missing from it (the run's report names them)
    BackupIncomplete = 13,
    // step: the written archive is read back completely
    Verifying = 14
};

Q_DECLARE_METATYPE(EBackupProgress)
