#pragma once

#include "archiverequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the archiver's command line: splits it into tokens and turns the "a"
// or "t" command with its switches into an ArchiveRequest.
class CommandLine final
{
public:
    // Decodes the 8-bit command line: UTF-8 when it is valid UTF-8, else
    // Shift-JIS.
    static QString decode(const QByteArray &bytes);
    // Blank-separated tokens; a double-quoted stretch may hold blanks and a
    // doubled quote inside it is one quote. False on an unclosed quote.
    static bool tokenize(const QString &line, QStringList *tokens, QString *error);
    // False with an error text for anything but a complete "a" or "t"
    // command.
    static bool parse(const QString &line, ArchiveRequest *request, QString *error);

private:
    static bool parseCommand(const QString &name, ArchiveRequest *request, QString *error);
    static bool parseSwitch(const QString &token, ArchiveRequest *request, QString *error);
    // What each command needs besides its archive.
    static bool checkAdd(const ArchiveRequest &request, QString *error);
    static bool checkTest(const ArchiveRequest &request, QString *error);
};
