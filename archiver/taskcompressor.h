#pragma once

#include "archiveplan.h"
#include "deflater.h"
#include "foldercursor.h"
#include "taskresult.h"

#include <QByteArray>

// Does one compression task: reads the bytes of each of its files (one read
// and one status call per small file), computes their CRC and deflates them
// (or keeps them stored). One per thread.
class TaskCompressor final
{
public:
    bool isValid() const { return m_deflater.isValid(); }
    TaskResult run(const ArchivePlan &plan, const CompressionTask &task);

private:
    // Reads the task's stretch of entry `index` into the read buffer; `last`
    // asks whether the file changed meanwhile.
    FileResult read(const ArchivePlan &plan, int index, qint64 offset, qint64 length, bool last);
    // A whole file of a batch, its bytes appended to `data`.
    FileResult compressWhole(const ArchivePlan &plan, int index, QByteArray *data);
    FileResult compressChunk(const ArchivePlan &plan, const CompressionTask &task,
                             QByteArray *data);

    Deflater m_deflater;
    FolderCursor m_folders;
    QByteArray m_buffer;
    QByteArray m_deflated;
};
