/*
 * Turns one compression task into a TaskResult. A batch task walks a range of small entries and
 * appends each whole file's bytes, deflated or stored, to one shared buffer. A chunk task reads
 * one stretch of a large entry and makes it the buffer's whole content. Both paths go through
 * read(), which fills the member read buffer, checks the file against the plan and computes the
 * CRC, and then through the member deflater. The read buffer is kept between calls and only grows.
 */
#include "taskcompressor.h"

#include "inputfile.h"

#include <libdeflate.h>

TaskResult TaskCompressor::run(const ArchivePlan &plan, const CompressionTask &task)
{
    TaskResult result;
    const std::vector<PlannedEntry> &entries = plan.entries();
    if (!task.batch) {
        result.files.push_back(compressChunk(plan, task, &result.data));
        return result;
    }
    // The reservation is one batch's worth of input at most, plus slack, however large the task's
    // planned length is.
    result.data.reserve(qsizetype(qMin(task.length, ArchivePlan::kBatchBytes)) + 4096);
    for (int index = task.entry; index <= task.lastEntry; ++index) {
        // Files that cannot be archived were left out of the batch.
        if (!entries[size_t(index)].skipped)
            result.files.push_back(compressWhole(plan, index, &result.data));
    }
    return result;
}

FileResult TaskCompressor::read(const ArchivePlan &plan, int index, qint64 offset, qint64 length,
                                bool last)
{
    const PlannedEntry &entry = plan.entries()[size_t(index)];
    FileResult result;
    InputFile file;
    // The buffer only grows, so after one large chunk, later smaller reads reuse the same
    // allocation.
    if (m_buffer.size() < length)
        m_buffer.resize(length);
    const bool opened = file.open(plan.folderOf(entry), plan.name(index), &m_folders);
    const qint64 got = opened ? file.readAt(offset, m_buffer.data(), length) : -1;
    struct stat now;
    // One status call, after reading: the file must be the planned regular
    // file, and a file that grew, shrank or was written to since the run was
    // planned is stored as read, and reported.
    if (got < 0 || !file.check(&now, dev_t(entry.device), ino_t(entry.inode))) {
        result.failed = true;
        result.error = file.errorString();
        return result;
    }
    result.inputBytes = got;
    // A short read means the file shrank: a chunk planned at 1048576 bytes that gets 700000 ends
    // the file, and no later chunk of it follows.
    result.endOfFile = got < length;
    // Only a whole file or the planned last chunk is compared with the plan; a read that ended
    // early is reported through endOfFile instead.
    if (last && !result.endOfFile)
        result.changed =
            now.st_size != entry.size || InputFile::modifiedNs(now) != entry.modifiedNs;
    // The CRC starts from 0 and covers only the bytes actually read, so for a chunk it is that
    // chunk's CRC alone.
    result.crc = quint32(libdeflate_crc32(0, m_buffer.constData(), size_t(got)));
    return result;
}

FileResult TaskCompressor::compressWhole(const ArchivePlan &plan, int index, QByteArray *data)
{
    FileResult result = read(plan, index, 0, plan.entries()[size_t(index)].size, true);
    if (result.failed)
        return result;
    const qint64 length = result.inputBytes;
    result.deflated = m_deflater.compress(m_buffer.constData(), length, &m_deflated);
    // Offset and length locate this file inside the batch's shared buffer; when compress() returns
    // false, the raw bytes go in and deflated stays false.
    result.offset = data->size();
    if (result.deflated)
        data->append(m_deflated);
    else
        data->append(m_buffer.constData(), length);
    result.length = data->size() - result.offset;
    return result;
}

FileResult TaskCompressor::compressChunk(const ArchivePlan &plan, const CompressionTask &task,
                                         QByteArray *data)
{
    const PlannedEntry &entry = plan.entries()[size_t(task.entry)];
    FileResult result = read(plan, task.entry, task.offset, task.length, task.last);
    if (result.failed)
        return result;
    // A chunk that met the end of the file early is treated as the last one, so the deflate stream
    // is finished even though the plan expected more chunks.
    const bool last = task.last || result.endOfFile;
    const qint64 length = result.inputBytes;
    // Each branch replaces the buffer's content rather than appending to it, so offset stays 0 and
    // length covers the whole buffer.
    if (entry.stored) {
        *data = QByteArray(m_buffer.constData(), length);
    } else if (!m_deflater.worthCompressing(m_buffer.constData(), length)) {
        // A chunk that does not look compressible is stored without spending
        // time on deflating it.
        *data = Deflater::storedBlocks(m_buffer.constData(), length, last);
    } else if (!m_deflater.compressChunk(m_buffer.constData(), length, last, data)) {
        result.failed = true;
        result.error = QStringLiteral("Compression failed");
        return result;
    }
    result.length = data->size();
    return result;
}
