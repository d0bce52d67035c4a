#include "taskcompressor.h"

#include "inputfile.h"

#include <libdeflate.h>

TaskResult TaskCompressor::run(const PlannedEntry &entry, const CompressionTask &task)
{
    TaskResult result;
    InputFile file;
    if (!file.open(entry.folderFd, entry.path, entry.device, entry.inode)) {
        result.failed = true;
        result.error = file.errorString();
        return result;
    }
    if (m_buffer.size() < task.length)
        m_buffer.resize(task.length);
    const qint64 length = file.readAt(task.offset, m_buffer.data(), task.length);
    if (length < 0) {
        result.failed = true;
        result.error = file.errorString();
        return result;
    }
    result.inputBytes = length;
    result.endOfFile = length < task.length;
    // A file that grew, shrank or was written to since the run was planned
    // is stored as read, and reported.
    struct stat now;
    if (task.last && !result.endOfFile && file.status(&now))
        result.changed =
            now.st_size != entry.file.size || InputFile::modifiedNs(now) != entry.modifiedNs;
    result.crc = quint32(libdeflate_crc32(0, m_buffer.constData(), size_t(length)));
    if (!entry.chunked) {
        compressWhole(&result, length);
    } else if (entry.stored) {
        result.data = QByteArray(m_buffer.constData(), length);
    } else if (!compressChunk(task, &result)) {
        result.failed = true;
        result.error = QStringLiteral("Compression failed");
    }
    return result;
}

void TaskCompressor::compressWhole(TaskResult *result, qint64 length)
{
    result->deflated = m_deflater.compress(m_buffer.constData(), length, &result->data);
    if (result->deflated)
        return;
    // Stored: the read buffer becomes the result unless it is much larger than
    // the data (it grew for an earlier file); the next task makes a new one.
    if (m_buffer.capacity() > 2 * length + 4096) {
        result->data = QByteArray(m_buffer.constData(), length);
        return;
    }
    m_buffer.resize(length);
    result->data = std::move(m_buffer);
    m_buffer = QByteArray();
}

bool TaskCompressor::compressChunk(const CompressionTask &task, TaskResult *result)
{
    const bool last = task.last || result->endOfFile;
    const qint64 length = result->inputBytes;
    // A chunk that does not look compressible is stored without spending
    // time on deflating it.
    if (!m_deflater.worthCompressing(m_buffer.constData(), length)) {
        result->data = Deflater::storedBlocks(m_buffer.constData(), length, last);
        return true;
    }
    return m_deflater.compressChunk(m_buffer.constData(), length, last, &result->data);
}
