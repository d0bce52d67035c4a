/*
 * Runs an external program to its end and gathers what it gave into a CommandResult, whose
 * failureText turns an unsuccessful result into one line for a person. run sets the program and
 * arguments before anything else, so failureText can name the command even when it never started.
 */
#include "platform/commandrunner.h"

#include <QCoreApplication>
#include <QProcess>

QString CommandResult::failureText() const
{
    const QString command = QStringList(QStringList{program} + arguments).join(QLatin1Char(' '));
    if (!started)
        return QCoreApplication::translate("CommandRunner", "%1 could not be started.")
            .arg(command);
    if (!finished)
        return QCoreApplication::translate("CommandRunner", "%1 did not end in time.").arg(command);
    // Standard error supplies the reason. Standard output is used only when the error text is
    // empty after trimming.
    QString reason = QString::fromLocal8Bit(errors).trimmed();
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(output).trimmed();
    return QCoreApplication::translate("CommandRunner", "%1 ended with exit code %2: %3")
        .arg(command)
        .arg(exitCode)
        .arg(reason);
}

CommandResult CommandRunner::run(const QString &program, const QStringList &arguments,
                                 const QByteArray &input, int timeoutMs)
{
    CommandResult result;
    result.program = program;
    result.arguments = arguments;
    QProcess process;
    process.start(program, arguments);
    // If the program does not start within the timeout, started stays false and exitCode stays -1.
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    process.write(input);
    // Closing standard input lets a program that reads to the end of its input, such as "crontab
    // -", finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // On a timeout the process is killed and given one second to end. finished stays false, so
        // the failure text reports that it did not end in time.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // A crash counts as not finished, so succeeded() is false whatever exitCode reads.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

bool CommandRunner::succeeds(const QString &program, const QStringList &arguments,
                             const QByteArray &input, QString *errorText)
{
    const CommandResult result = run(program, arguments, input);
    // errorText is written only on failure, and then it must not be null.
    if (!result.succeeded())
        *errorText = result.failureText();
    return result.succeeded();
}
