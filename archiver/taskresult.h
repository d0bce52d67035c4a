#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// What a compression task made of one file, or of one chunk of a large file.
struct FileResult
{
    // Where its bytes (deflated or stored, as they go into the archive) lie
    // in the task's data.
    qsizetype offset = 0;
    qsizetype length = 0;
    // CRC-32 and size of the input bytes the task read.
    quint32 crc = 0;
    qint64 inputBytes = 0;
    // A whole-file task: true when the data is deflated, false when stored.
    bool deflated = false;
    // The file ended before the planned length: no chunk follows this one.
    bool endOfFile = false;
    // The file's size or modification time after reading differs from the
    // planned ones (checked after a whole file or a last chunk): the file
    // changed while it was read.
    bool changed = false;
    // The file could not be opened or read; `error` says why.
    bool failed = false;
    QString error;
};

// What a compression task produced: one result per file of a batch of small
// files, or the one result of a chunk, their bytes in one buffer.
struct TaskResult
{
    QByteArray data;
    std::vector<FileResult> files;
};
