#pragma once

#include <QString>

// How one backup ended, decided once for the window and the silent run alike.
// The code is the silent run's exit code; the cause says what a user can act
// on, the report everything the run noticed.
struct BackupOutcome
{
    enum Code
    {
        Succeeded = 0,
        InvalidProject = 1,
        // The archive's name is taken, or another run holds the project.
        NotStarted = 2,
        // No backup folder, or no archive name from the naming pattern.
        NoBackupFolder = 3,
        // No archive was kept.
        Failed = 4,
        // The archive is kept, but files the rules keep are missing from it.
        Incomplete = 5,
        // The archive is complete, but the advanced counter could not be saved.
        ProjectNotSaved = 6
    };

    Code code = Succeeded;
    // The run's EBackupProgress result; -1 when no run started.
    int result = -1;
    // NotStarted because another run holds the project.
    bool locked = false;
    // Failed because the user cancelled.
    bool cancelled = false;
    QString archivePath;
    QString cause;
    QString report;
    // What the archive holds, when one was kept.
    qint64 archiveBytes = -1;
    qint64 files = -1;
    qint64 bytes = -1;
    bool verified = false;
    qint64 milliseconds = 0;
    // What the run warns of without failing (low space), empty for nothing.
    QString warning;
    // Why the run could not be recorded in the history; empty when it was.
    QString historyError;

    bool keptArchive() const
    {
        return code == Succeeded || code == Incomplete || code == ProjectNotSaved;
    }
};
