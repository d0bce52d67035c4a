#include "engine/pathlist.h"

void PathList::append(QByteArrayView path)
{
    // A block that grows by realloc: large blocks are remapped, not copied.
    m_bytes.append(path);
    m_ends.push_back(m_bytes.size());
    m_bytes.append('\0');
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
    std::vector<qsizetype>().swap(m_ends);
}
