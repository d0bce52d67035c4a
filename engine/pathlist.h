#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// A long list of paths in little memory: the bytes of all paths one after
// the other in one block, each followed by a zero byte (so that each is also
// a C string for the system), and where each ends. A path costs its bytes
// and 9 more, instead of a string object and a heap block of its own; a
// million paths of 40 bytes take 49 MB. Paths may hold any byte but zero.
class PathList final
{
public:
    void append(QByteArrayView path);
    // Makes room for `count` paths of `bytes` bytes in all at once, so that a
    // list of known size takes its memory in one piece rather than growing
    // (and leaving freed pieces of every size behind).
    void reserve(qsizetype bytes, qsizetype count);
    void clear();
    // Gives the memory back when the list is no longer needed.
    void release();

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // The path at `index`, without its zero byte (which follows it).
    QByteArrayView at(qsizetype index) const
    {
        const qsizetype start = index == 0 ? 0 : m_ends[size_t(index - 1)] + 1;
        return QByteArrayView(m_bytes.constData() + start, m_ends[size_t(index)] - start);
    }
    // The same as a string that shares the list's bytes (valid while the list
    // is unchanged).
    QByteArray shared(qsizetype index) const
    {
        const QByteArrayView path = at(index);
        return QByteArray::fromRawData(path.data(), path.size());
    }
    // The bytes of all paths, without their zero bytes.
    qsizetype pathBytes() const { return m_bytes.size() - size(); }
    // The same with one zero byte each: what a copy of the list takes.
    qsizetype byteSize() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};
