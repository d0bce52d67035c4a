#pragma once

#include "engine/backupoutcome.h"

#include <QCoreApplication>
#include <QString>

class BackupHistory;
struct BackupRun;
class QDateTime;
class VProject;

// The one road of a backup, for the window and the silent run: the project
// is locked against a second run, what dead runs left behind is cleared, the
// archive is written (removed again when a signal ends the process), and the
// counter is advanced and saved. The callers ask their questions before and
// only present the outcome after.
class ProjectBackup final
{
    Q_DECLARE_TR_FUNCTIONS(ProjectBackup)
public:
    explicit ProjectBackup(VProject *project) : m_project(project) {}

    // Decides what the next backup stores (full, differential or
    // incremental, from the history) and names its archive with the
    // project's naming (%T gives the type); see VProject::backupFileName.
    QString nextArchivePath(bool *exists);
    // Backs the project up into `archivePath` (from the project's naming;
    // empty when the pattern gives no name), and records the run in the
    // backup history. A run named as full by nextArchivePath() stays full.
    BackupOutcome run(const QString &archivePath);
    // The history to record in instead of the usual one (tests).
    void setHistoryFile(const QString &file) { m_historyFile = file; }

    // The lock file that keeps a project from running twice at once.
    static QString lockPath(const QString &projectFile);
    // What a kept archive holds, for a person: its name, size, the files,
    // the time taken and whether it was verified.
    static QString summary(const BackupOutcome &outcome);
    // The first `count` missing files of a report, and how many more.
    static QString missingSummary(const QStringList &missing, int count = 20);

    // Free bytes for an unprivileged user in `folder`'s file system; -1
    // when unknown.
    static qint64 freeSpace(const QString &folder);

private:
    // Decides the next step and gives it, with its base's manifest, to the
    // project. A base whose manifest the history lacks makes the run full.
    void planStep();
    BackupOutcome runUnrecorded(const QString &archivePath);
    BackupHistory history() const;
    // Removes what the project's retention limits remove (`current`, when
    // given, counting as the newest run); the removals go into `report`.
    QStringList applyRetention(const BackupRun *current, QString *report) const;
    // Less free space than the last archive took: makes room with the
    // retention limits, and warns when that is not enough.
    void warnOfLowSpace(const QString &folder, QString *warning) const;
    void record(BackupOutcome &outcome, const QDateTime &started) const;
    BackupOutcome runLocked(const QString &archivePath);
    BackupOutcome finish(BackupOutcome outcome);

    VProject *m_project;
    QString m_historyFile;
    QString m_warning;
};
