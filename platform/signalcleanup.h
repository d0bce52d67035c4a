#pragma once

#include <QString>

// Ends a backup cleanly when SIGINT, SIGTERM or SIGHUP arrives: the files
// and folders the run registered (its temporary archive, list file, run
// folder, drive link) are removed and the process exits with 128 plus the
// signal's number, as a shell reports a signal. Without this, an interrupted
// run would leave them behind and the project could be half written.
class SignalCleanup final
{
public:
    // Handles the signals for as long as it lives; the previous handlers
    // come back afterwards.
    class Scope final
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    // Holds the signals back for as long as it lives (while a file that
    // must not be left half written is saved); one that arrived meanwhile
    // takes effect at the end.
    class Hold final
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

    // Registers a file (removed first) or an empty folder (removed after the
    // files) to remove on a signal; false when the table is full or the
    // path too long. forget() takes it off again.
    static bool addFile(const QString &path);
    static bool addFolder(const QString &path);
    static void forget(const QString &path);
};
