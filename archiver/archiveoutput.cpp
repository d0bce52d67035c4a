#include "archiveoutput.h"

#include <cstring>

ArchiveOutput::ArchiveOutput(QIODevice *file) : m_file(file), m_fileSize(file->size())
{
    m_gathered.reserve(kGatherLimit);
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    seek(m_fileSize);
}

ArchiveOutput::~ArchiveOutput()
{
    // What is still gathered belongs to an archive that was given up.
    QIODevice::close();
}

qint64 ArchiveOutput::size() const
{
    return qMax(m_fileSize, m_start + m_gathered.size());
}

bool ArchiveOutput::flush()
{
    if (m_gathered.isEmpty())
        return true;
    if ((m_file->pos() != m_start && !m_file->seek(m_start)) ||
        m_file->write(m_gathered) != m_gathered.size()) {
        setErrorString(m_file->errorString());
        return false;
    }
    m_fileSize = qMax(m_fileSize, m_start + m_gathered.size());
    m_start += m_gathered.size();
    m_gathered.resize(0);
    return true;
}

qint64 ArchiveOutput::readData(char *data, qint64 maxSize)
{
    if (!flush() || !m_file->seek(pos()))
        return -1;
    const qint64 got = m_file->read(data, maxSize);
    if (got < 0)
        setErrorString(m_file->errorString());
    return got;
}

qint64 ArchiveOutput::writeData(const char *data, qint64 size)
{
    const qint64 at = pos();
    const qint64 end = m_start + m_gathered.size();
    // Only a write that touches the gathered bytes or follows them directly
    // joins them; anything else goes after them.
    if (at < m_start || at > end || at + size - m_start > kGatherLimit) {
        if (!flush())
            return -1;
        m_start = at;
    }
    if (size >= kDirectWrite) {
        // Large data goes straight to the file, after what is gathered.
        if (!flush())
            return -1;
        if ((m_file->pos() != at && !m_file->seek(at)) || m_file->write(data, size) != size) {
            setErrorString(m_file->errorString());
            return -1;
        }
        m_fileSize = qMax(m_fileSize, at + size);
        m_start = at + size;
        return size;
    }
    const qsizetype offset = qsizetype(at - m_start);
    if (offset + size > m_gathered.size())
        m_gathered.resize(offset + qsizetype(size));
    std::memcpy(m_gathered.data() + offset, data, size_t(size));
    return size;
}
