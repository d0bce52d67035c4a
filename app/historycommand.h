#pragma once

#include <QCoreApplication>
#include <QString>

class BackupHistory;
class VSettings;

// "vaultwise --history [--json] PROJECT": prints the recorded runs of a
// project, newest first, as text for a person or as one JSON object per
// line for scripts. The project is named as "-b" names it.
class HistoryCommand final
{
    Q_DECLARE_TR_FUNCTIONS(HistoryCommand)
public:
    // Exit codes; a usage error ends with kUsageErrorExitCode.
    enum ExitCode
    {
        Printed = 0,
        ProjectNotFound = 1,
        HistoryUnreadable = 2
    };

    // Whether the first argument asks for the history.
    static bool isHistoryOption(const char *argument);
    // Reads the whole command line; false with a text for standard error
    // when it is not "--history [--json] PROJECT".
    bool parse(int argc, char **argv, QString *error);

    QString projectName() const { return m_projectName; }
    bool json() const { return m_json; }

    // Prints the runs of the project to standard output, messages to
    // standard error; returns an ExitCode.
    int run(const QString &projectsFolder, const BackupHistory &history) const;

private:
    QString m_projectName;
    bool m_json = false;
};
