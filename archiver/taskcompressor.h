#pragma once

#include "archiveplan.h"
#include "deflater.h"
#include "taskresult.h"

#include <QByteArray>

// Does one compression task: reads its bytes from the file, computes their
// CRC and deflates them (or keeps them stored). One per thread.
class TaskCompressor final
{
public:
    bool isValid() const { return m_deflater.isValid(); }
    TaskResult run(const PlannedEntry &entry, const CompressionTask &task);

private:
    void compressWhole(TaskResult *result, qint64 length);
    bool compressChunk(const CompressionTask &task, TaskResult *result);

    Deflater m_deflater;
    QByteArray m_buffer;
};
