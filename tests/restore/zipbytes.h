#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>

// A ZIP archive written byte by byte, stored entries (and deflated runs of
// zeros), so that a test can give it whatever names, types, sizes and CRCs
// it likes.
class ZipBytes final
{
public:
    struct Entry
    {
        QByteArray name;
        QByteArray data;
        // Unix type and permission bits (0 for none).
        quint32 unixMode = 0100644;
        // Added to the real CRC and size in both headers.
        quint32 crcChange = 0;
        qint64 sizeChange = 0;
        // When not 0, the entry holds this many zero bytes, deflated, and
        // `data` is not used: a large entry in a small archive, quickly made.
        qint64 zeros = 0;
    };

    void add(const Entry &entry) { m_entries << entry; }
    // The archive; the DOS time of every entry is 2020-06-15 12:00:00.
    QByteArray bytes() const;

private:
    QList<Entry> m_entries;
};
Q_DECLARE_METATYPE(ZipBytes::Entry)
