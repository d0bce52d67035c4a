/*
 * Handles the "--history" command line. parse() reads the arguments after "--history" into a
 * project name and a JSON flag. run() then turns the name into a project file, asks BackupHistory
 * for its recorded runs and writes them to standard output in one piece. Each problem goes to
 * standard error and ends with a distinct exit code. main calls parse() before the application
 * exists and run() after settings are loaded.
 */
#include "app/historycommand.h"

#include "history/backuphistory.h"
#include "history/historytext.h"
#include "project/projectname.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>
#include <cstring>

namespace {
const char kHistoryOption[] = "--history";
const char kJsonOption[] = "--json";

// Flushed at once so that a message reaches standard error before anything run() writes to
// standard output.
void printError(const QString &text)
{
    std::fprintf(stderr, "vaultwise: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

bool HistoryCommand::isHistoryOption(const char *argument)
{
    return argument && std::strcmp(argument, kHistoryOption) == 0;
}

bool HistoryCommand::parse(int argc, char **argv, QString *error)
{
    m_json = false;
    m_projectName.clear();
    // argv[0] is the program and argv[1] is "--history", so reading starts at 2. "--json" counts
    // only right after "--history": "--history Docs --json" fails on the extra argument.
    int next = 2;
    if (next < argc && std::strcmp(argv[next], kJsonOption) == 0) {
        m_json = true;
        ++next;
    }
    if (next >= argc) {
        *error = QStringLiteral("--history needs a project name");
        return false;
    }
    if (argv[next][0] == '-') {
        *error = QStringLiteral("unknown option %1").arg(QString::fromLocal8Bit(argv[next]));
        return false;
    }
    if (next + 1 < argc) {
        *error = QStringLiteral("--history takes one project, not also %1")
                     .arg(QString::fromLocal8Bit(argv[next + 1]));
        return false;
    }
    m_projectName = QString::fromLocal8Bit(argv[next]);
    return true;
}

int HistoryCommand::run(const QString &projectsFolder, const BackupHistory &history) const
{
    // The name is resolved the way "-b" resolves it, so "Docs" and "Docs.vwp" name the same file
    // in the projects folder.
    const QString projectFile = projectFileFromName(projectsFolder, m_projectName);
    if (!QFileInfo(projectFile).isFile()) {
        printError(tr("There is no project file %1.").arg(QDir::toNativeSeparators(projectFile)));
        return ProjectNotFound;
    }
    QList<BackupRun> runs;
    QString note;
    // A note is printed even when the read succeeds, and only a failed read changes the exit code.
    const bool read = history.runs(projectFile, 0, &runs, &note);
    if (!note.isEmpty())
        printError(note);
    if (!read)
        return HistoryUnreadable;

    QByteArray output;
    // With --json and no runs, nothing at all is printed and the exit code is still Printed.
    if (m_json) {
        for (const BackupRun &run : runs)
            output += QJsonDocument(run.toJson()).toJson(QJsonDocument::Compact) + '\n';
    } else if (runs.isEmpty()) {
        output = tr("No backup of %1 is recorded.")
                     .arg(QDir::toNativeSeparators(projectFile))
                     .toLocal8Bit() +
                 '\n';
    } else {
        QStringList blocks;
        for (const BackupRun &run : runs)
            blocks << HistoryText::summary(run);
        // Runs are separated by one blank line, and the whole text is converted once and written
        // in a single fwrite.
        output = (blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n')).toLocal8Bit();
    }
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fflush(stdout);
    return Printed;
}
