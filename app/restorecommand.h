#pragma once

#include "restore/archiveentry.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <cstdio>

// "vaultwise --restore ARCHIVE [--to FOLDER] [--existing POLICY]
// [--password-stdin] [--as-of-run] [ENTRY...]": gets files back from an
// archive without a window, for scripts and machines without a display.
// With --as-of-run, an archive of a differential or incremental backup
// gives the tree as it was at its run, each file from the archive of the
// chain that holds its version.
class RestoreCommand final
{
    Q_DECLARE_TR_FUNCTIONS(RestoreCommand)
public:
    // Exit codes; a usage error ends with kUsageErrorExitCode.
    enum ExitCode
    {
        AllRestored = 0,
        ArchiveUnreadable = 1,
        WrongPassword = 2,
        SomeNotRestored = 4
    };

    // Whether the first argument asks for a restore.
    static bool isRestoreOption(const char *argument);
    // Reads the whole command line; false with a text for standard error.
    // The archive and the target become absolute names.
    bool parse(int argc, char **argv, QString *error);

    QString archive() const { return m_archive; }
    QString target() const { return m_target; }
    ExistingFiles existing() const { return m_existing; }
    bool passwordFromInput() const { return m_passwordFromInput; }
    bool asOfRun() const { return m_asOfRun; }
    QList<QByteArray> selection() const { return m_selection; }

    // Restores, reading the password from `input` when asked to; messages
    // go to standard error. Ends early, with the file being written removed,
    // once SIGINT or SIGTERM arrives. Returns an ExitCode.
    int run(std::FILE *input) const;

private:
    QString m_archive;
    QString m_target;
    ExistingFiles m_existing = ExistingFiles::Skip;
    bool m_passwordFromInput = false;
    bool m_asOfRun = false;
    QList<QByteArray> m_selection;
};
