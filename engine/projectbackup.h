#pragma once

#include "engine/backupoutcome.h"

#include <QCoreApplication>
#include <QString>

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

    // Backs the project up into `archivePath` (from the project's naming;
    // empty when the pattern gives no name).
    BackupOutcome run(const QString &archivePath);

    // The lock file that keeps a project from running twice at once.
    static QString lockPath(const QString &projectFile);
    // The first `count` missing files of a report, and how many more.
    static QString missingSummary(const QStringList &missing, int count = 20);

private:
    BackupOutcome runLocked(const QString &archivePath);
    BackupOutcome finish(BackupOutcome outcome);

    VProject *m_project;
};
