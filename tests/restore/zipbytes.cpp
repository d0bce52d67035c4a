#include "zipbytes.h"

#include <QtEndian>
#include <zlib.h>

namespace {
const quint16 kDosTime = 12 << 11;
const quint16 kDosDate = ((2020 - 1980) << 9) | (6 << 5) | 15;

void put16(QByteArray *out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out->append(bytes, 2);
}

void put32(QByteArray *out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}
} // namespace

QByteArray ZipBytes::bytes() const
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : m_entries) {
        const quint32 crc =
            quint32(::crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()),
                            uInt(entry.data.size()))) +
            entry.crcChange;
        const quint32 size = quint32(entry.data.size() + entry.sizeChange);
        const quint32 offset = quint32(out.size());
        put32(&out, 0x04034b50);
        put16(&out, 20);
        put16(&out, 0);
        put16(&out, 0);
        put16(&out, kDosTime);
        put16(&out, kDosDate);
        put32(&out, crc);
        put32(&out, size);
        put32(&out, size);
        put16(&out, quint16(entry.name.size()));
        put16(&out, 0);
        out += entry.name + entry.data;

        put32(&directory, 0x02014b50);
        put16(&directory, (3 << 8) | 20);
        put16(&directory, 20);
        put16(&directory, 0);
        put16(&directory, 0);
        put16(&directory, kDosTime);
        put16(&directory, kDosDate);
        put32(&directory, crc);
        put32(&directory, size);
        put32(&directory, size);
        put16(&directory, quint16(entry.name.size()));
        put16(&directory, 0);
        put16(&directory, 0);
        put16(&directory, 0);
        put16(&directory, 0);
        put32(&directory, entry.unixMode << 16);
        put32(&directory, offset);
        directory += entry.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(&out, 0x06054b50);
    put16(&out, 0);
    put16(&out, 0);
    put16(&out, quint16(m_entries.size()));
    put16(&out, quint16(m_entries.size()));
    put32(&out, quint32(directory.size()));
    put32(&out, directoryOffset);
    put16(&out, 0);
    return out;
}
