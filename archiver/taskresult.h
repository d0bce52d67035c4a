#pragma once

#include <QByteArray>
#include <QString>

// What a compression task produced.
struct TaskResult
{
    // Deflated or stored bytes, as they go into the archive.
    QByteArray data;
    // CRC-32 and size of the input bytes the task read.
    quint32 crc = 0;
    qint64 inputBytes = 0;
    // A whole-file task: true when `data` is deflated, false when stored.
    bool deflated = false;
    // The file ended before the planned length: no chunk follows this one.
    bool endOfFile = false;
    // The last task of a file found its size or modification time different
    // from the planned ones: the file changed while it was read.
    bool changed = false;
    // The file could not be opened or read; `error` says why.
    bool failed = false;
    QString error;
};
