/*
 * Runs one program to completion with QProcess, feeds it input on stdin and collects its stdout
 * and stderr together. exitCode stays -1 unless the program started, finished in time and exited
 * normally. A failure to start, a timeout or a crash therefore all read as -1, with a short text
 * as the output.
 */
#include "externaltool.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr int kTimeoutMs = 10 * 60 * 1000;

} // namespace

ExternalTool::Result ExternalTool::run(const QString &program, const QStringList &arguments,
                                       const QByteArray &input, const QString &workingFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Callers decode the output with fromUtf8, so this locale overrides whatever the inherited
    // environment sets.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted()) {
        result.output = process.errorString().toUtf8();
        return result;
    }
    process.write(input);
    // Closing the write channel, even after empty input, lets a program that reads stdin see its
    // end instead of waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(kTimeoutMs)) {
        // After ten minutes the program is killed and waited for, so no process outlives the call.
        process.kill();
        process.waitForFinished();
        result.output = "timed out";
        return result;
    }
    result.output = process.readAll();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}
