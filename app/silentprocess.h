#pragma once

#include <QObject>
#include <QString>

struct BackupOutcome;
class VProject;
class VSettings;

// Exit codes of a silent backup, for schedulers.
enum SilentExitCode
{
    SilentSucceeded = 0,
    SilentInvalidProject = 1,
    SilentArchiveExists = 2,
    SilentNoBackupFolder = 3,
    SilentBackupFailed = 4,
    // The archive is kept and the counter advanced, but files the rules keep
    // are missing from it; standard error names each with its reason.
    SilentBackupIncomplete = 5,
    // The archive is complete, but the advanced counter could not be saved,
    // so the next run would find the same name taken.
    SilentProjectNotSaved = 6
};

// One backup of a named project without the main window, for scheduled
// runs. Failures are shown in a warning box when there is a display and are
// always written to standard error.
class SilentProcess final : public QObject
{
    Q_OBJECT
public:
    // Opens `name` (relative to the default projects folder; ".vwp" is added
    // when it has no extension).
    SilentProcess(QObject *parent, VSettings *settings, const QString &name);
    ~SilentProcess() override;

    // Runs the backup; returns a SilentExitCode.
    int run();
    VProject *project() const { return m_project; }

private:
    void notify(const BackupOutcome &outcome) const;
    int fail(int code, const QString &title, const QString &text,
             const QString &details = QString());

    VProject *m_project;
    bool m_loaded = false;
};

// The start-up entry for a first argument that begins with "-": runs the
// silent backup and returns true (with its exit code) when the argument is
// "-b" followed by a project name, otherwise returns false.
bool runSilentCommand(int argc, char **argv, VSettings *settings, int *exitCode);
