#pragma once

#include <QString>

// What a backup run leaves on disk while it works, named so that a later run
// can tell a dead run's leftovers from a live run's files: the temporary
// archive beside the final one carries this host's name and the process id,
// the run folder below the work folder the process id. A run that crashed or
// was killed leaves them behind; the next run removes them, so no number of
// crashes blocks a later backup. Another host's files in a shared backup
// folder are never touched.
class RunLeftovers final
{
public:
    // ".<archive name>.vw-<host>-<pid>.tmp" beside `archivePath`.
    static QString temporaryArchivePath(const QString &archivePath);
    // ".<archive name>.vw-<host>-<pid>.unverified" beside `archivePath`: the
    // written archive while it is read back, before it takes its name.
    static QString unverifiedArchivePath(const QString &archivePath);
    // Like rename(), but fails with EEXIST when `to` exists, so that a file
    // that took the name meanwhile is never replaced.
    static bool renameWithoutReplacing(const char *from, const char *to);
    // The same for names below open folders (AT_FDCWD for the current one).
    static bool renameWithoutReplacingAt(int fromFolder, const char *from, int toFolder,
                                         const char *to);
    // The prefix of this process's run folders below `workFolder`.
    static QString runFolderTemplate(const QString &workFolder);

    // Removes the temporary archives in `backupFolder` and the run folders
    // in `workFolder` of processes on this host that no longer run. Returns
    // how many it removed.
    static int removeTemporaryArchives(const QString &backupFolder);
    static int removeRunFolders(const QString &workFolder);

    // Whether a process with this id runs on this machine.
    static bool isRunning(qint64 pid);
    static QString hostName();
};
