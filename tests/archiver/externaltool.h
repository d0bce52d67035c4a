#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a program (unzip, 7zz, bsdtar, a self-extracting archive) in a UTF-8
// locale and collects its exit code and output.
class ExternalTool final
{
public:
    struct Result
    {
        int exitCode = -1;
        QByteArray output;
    };

    static Result run(const QString &program, const QStringList &arguments,
                      const QByteArray &input = QByteArray(),
                      const QString &workingFolder = QString());
};
