#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a Windows program (the Windows self-extractor, or an archive made
// with it) under wine, with a private prefix in the build folder, so that
// tests need no Windows machine.
class WineRun final
{
public:
    struct Result
    {
        int exitCode = -1;
        QByteArray output;
    };

    // Empty when wine runs Windows programs here; else why not, for QSKIP.
    // Found out once per process (the first call also makes the prefix).
    static QString problem();
    // Runs `program` with `arguments`; an argument "-o<path>" with an
    // absolute Linux path gets the path as wine sees it (drive Z:).
    static Result run(const QString &program, const QStringList &arguments,
                      const QString &workingFolder);
    // The Windows form of an absolute Linux path: Z: and backslashes.
    static QString windowsPath(const QString &path);
};
