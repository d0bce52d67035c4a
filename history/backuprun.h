#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// How a backup run ended, as the history keeps it.
enum class RunOutcome
{
    Success,
    // The archive is kept, but files the rules keep are missing from it.
    Incomplete,
    Failed,
    Cancelled
};

// "success", "incomplete", "failed" or "cancelled": the stored and the
// scripted form of an outcome.
QString outcomeName(RunOutcome outcome);
// The outcome of a stored name; false for a name that is none of the four.
bool outcomeFromName(const QString &name, RunOutcome *outcome);

// A file the rules keep that the run could not store, and why.
struct LeftOutFile
{
    QString path;
    QString reason;

    bool operator==(const LeftOutFile &other) const
    {
        return path == other.path && reason == other.reason;
    }
};

// One backup run of one project, as the history records it.
struct BackupRun
{
    QString projectFile;
    QString projectTitle;
    QDateTime started; // UTC
    QDateTime ended;   // UTC
    RunOutcome outcome = RunOutcome::Failed;
    int exitCode = 0; // the silent backup's exit code (0 to 6)
    QString archivePath;
    qint64 archiveBytes = 0;
    qint64 filesStored = 0;
    qint64 bytesStored = 0;
    QList<LeftOutFile> leftOut;
    bool verified = false;
    QString cause;
    QString report;
    // A run of a project with differential or incremental backups: "F", "D"
    // or "I", the id its manifest names it by, and the id of the run it
    // builds on (empty for a full one). All empty for other runs.
    QString backupType;
    QByteArray runId;
    QByteArray baseId;
    // The run's manifest; written with the run, read only on demand
    // (BackupHistory::manifest).
    QByteArray manifest;

    bool operator==(const BackupRun &other) const;
    bool operator!=(const BackupRun &other) const { return !(*this == other); }

    // The form scripts read (one object per run): start and end in ISO 8601
    // UTC, outcome by name, counts as numbers, leftOut as [{path, reason}].
    QJsonObject toJson() const;
};
