/*
 * Runs Windows executables under wine for tests. windowsPath maps an absolute Linux path to drive
 * Z:, run starts wine with a fixed environment, waits at most three minutes and returns the exit
 * code with the merged output, and problem probes once whether wine works here, keeping the answer
 * in a function-local static.
 */
#include "winerun.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

QString WineRun::windowsPath(const QString &path)
{
    QString windows = path;
    // A copy, since replace changes the string in place; "/tmp/a" becomes "Z:\tmp\a".
    return QStringLiteral("Z:") + windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

WineRun::Result WineRun::run(const QString &program, const QStringList &arguments,
                             const QString &workingFolder)
{
    QStringList wineArguments{program};
    for (const QString &argument : arguments) {
        // "-o/tmp/out" becomes "-oZ:\tmp\out"; a relative -o path passes unchanged.
        if (argument.startsWith(QLatin1String("-o/")))
            wineArguments << QStringLiteral("-o") + windowsPath(argument.mid(2));
        else
            wineArguments << argument;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(VW_WINE_PREFIX));
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko installer prompts while the prefix is made.
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Without DISPLAY the programs run with no X display to open windows on.
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder.isEmpty() ? QDir::tempPath() : workingFolder);
    // Standard output and error come through one channel, so readAll returns both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("wine"), wineArguments);
    // After 180000 ms (three minutes) the process is killed, then awaited so it has ended before
    // its output is read.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return Result{-1, "wine did not finish: " + process.readAll()};
    }
    // A crash gives -1, the same code as a timeout.
    return Result{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                  process.readAll()};
}

QString WineRun::problem()
{
    // The lambda runs only on the first call; later calls return the stored text.
    static const QString found = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
            return QStringLiteral("no wine command (Debian package wine)");
        // Help on the console, without a window: exit 0 only when wine
        // really runs Windows programs here.
        const Result help = run(QStringLiteral(VW_BIN_DIR "/7z.sfx"),
                                {QStringLiteral("-y"), QStringLiteral("-h")}, QString());
        if (help.exitCode == 0)
            return QString();
        return QStringLiteral("wine cannot run Windows programs here (exit %1): %2")
            .arg(help.exitCode)
            .arg(QString::fromUtf8(help.output.right(300)));
    }();
    return found;
}
