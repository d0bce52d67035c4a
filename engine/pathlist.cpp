/*
 * Appends paths into one byte block and records where each path's zero byte sits.
 */
#include "engine/pathlist.h"

#include <cstring>

void PathList::append(QByteArrayView path)
{
    // A block that grows by realloc: large blocks are remapped, not copied.
    const qsizetype start = m_bytes.size();
    m_bytes.resize(start + path.size() + 1);
    char *to = m_bytes.data() + start;
    std::memcpy(to, path.data(), size_t(path.size()));
    to[path.size()] = '\0';
    // The stored end is the offset of the zero byte, so at() starts the next path one past it.
    m_ends.push_back(start + path.size());
}

void PathList::reserve(qsizetype bytes, qsizetype count)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(size_t(count));
}

void PathList::clear()
{
    m_bytes.resize(0);
    m_ends.clear();
}

void PathList::release()
{
    m_bytes = QByteArray();
    // Swapping with an empty vector frees its capacity, which clear() would keep.
    std::vector<qsizetype>().swap(m_ends);
}
