#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a finished external program gave.
struct CommandResult
{
    bool started = false;
    bool finished = false; // ended by itself within the time allowed
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    bool succeeded() const { return started && finished && exitCode == 0; }
    // The command line and why it did not succeed (its error output, or that
    // it could not be started or did not end), for a person to read.
    QString failureText() const;

    QString program;
    QStringList arguments;
};

// Runs an external program (systemctl, systemd-escape, crontab) to its end,
// found on PATH, with the given standard input.
class CommandRunner final
{
public:
    static CommandResult run(const QString &program, const QStringList &arguments,
                             const QByteArray &input = QByteArray(), int timeoutMs = 30000);
    // Runs it and says whether it succeeded; `errorText` gets the failure's
    // text otherwise.
    static bool succeeds(const QString &program, const QStringList &arguments,
                         const QByteArray &input, QString *errorText);
};
