/*
 * Builds a ZIP archive in memory from the queued entries. Each entry's local header and data go
 * out in order, while a central directory record notes its offset. The directory and end records
 * follow. Entries with a zero count hold that many zero bytes as a deflated stream, and all others
 * are stored as they are. The recorded CRC and size are shifted by crcChange and sizeChange, so
 * headers can disagree with the data. Past 0xfffe entries, a ZIP64 end record carries the count.
 */
#include "zipbytes.h"

#include <QtEndian>
#include <zlib.h>

namespace {
// A fixed DOS time and date, packed as hour<<11 and (year-1980)<<9 | month<<5 | day, give every
// entry the same stamp, so the output repeats byte for byte.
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
// Runs the input through the stream in 64 KiB output pieces. It loops while a piece comes back
// full, since more may be pending, or while input remains.
QByteArray deflate(z_stream *stream, const QByteArray &input, int flush)
{
    QByteArray out;
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream->avail_in = uInt(input.size());
    char buffer[65536];
    do {
        stream->next_out = reinterpret_cast<Bytef *>(buffer);
        stream->avail_out = sizeof buffer;
        ::deflate(stream, flush);
        out.append(buffer, qsizetype(sizeof buffer - stream->avail_out));
    } while (stream->avail_out == 0 || stream->avail_in > 0);
    return out;
}

// `count` zero bytes as a raw deflate stream, and their CRC. After a full
// flush the compressor starts afresh, so each mebibyte of zeros compresses to
// the same bytes and the stream is that block repeated.
QByteArray deflatedZeros(qint64 count, quint32 *crc)
{
    const qsizetype chunk = 1 << 20;
    const QByteArray zeros(chunk, '\0');
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or trailer, the form ZIP method 8
    // stores; level 1 is the fastest.
    deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    uLong total = ::crc32(0, nullptr, 0);
    if (count >= chunk) {
        const QByteArray block = deflate(&stream, zeros, Z_FULL_FLUSH);
        const uLong blockCrc =
            ::crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(chunk));
        for (qint64 done = 0; done + chunk <= count; done += chunk) {
            out += block;
            // crc32_combine joins each chunk's CRC without hashing the zeros again.
            total = ::crc32_combine(total, blockCrc, chunk);
        }
    }
    // For 2.5 MiB, two blocks go out and the 512 KiB rest is finished here. An exact multiple
    // finishes with an empty tail, which still ends the stream.
    const qint64 rest = count % chunk;
    const QByteArray tail = zeros.left(rest);
    out += deflate(&stream, tail, Z_FINISH);
    total = ::crc32(total, reinterpret_cast<const Bytef *>(tail.constData()), uInt(rest));
    deflateEnd(&stream);
    *crc = quint32(total);
    return out;
}
} // namespace

QByteArray ZipBytes::bytes() const
{
    QByteArray out;
    QByteArray directory;
    for (const Entry &entry : m_entries) {
        quint32 crc = 0;
        QByteArray data = entry.data;
        quint16 method = 0;
        if (entry.zeros > 0) {
            data = deflatedZeros(entry.zeros, &crc);
            method = 8;
        } else {
            crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()),
                                  uInt(entry.data.size())));
        }
        crc += entry.crcChange;
        const quint32 size =
            quint32((entry.zeros > 0 ? entry.zeros : entry.data.size()) + entry.sizeChange);
        // Stored data is written as it is, so its packed size equals the recorded size, sizeChange
        // included. Deflated data records its real compressed length.
        const quint32 packed = method == 0 ? size : quint32(data.size());
        const quint32 offset = quint32(out.size());
        put32(&out, 0x04034b50);
        put16(&out, 20);
        put16(&out, 0);
        put16(&out, method);
        put16(&out, kDosTime);
        put16(&out, kDosDate);
        put32(&out, crc);
        put32(&out, packed);
        put32(&out, size);
        put16(&out, quint16(entry.name.size()));
        put16(&out, 0);
        out += entry.name + data;

        put32(&directory, 0x02014b50);
        // Version made by carries host 3 (Unix) in the high byte, so the external attributes below
        // hold unixMode in their upper 16 bits.
        put16(&directory, (3 << 8) | 20);
        put16(&directory, 20);
        put16(&directory, 0);
        put16(&directory, method);
        put16(&directory, kDosTime);
        put16(&directory, kDosDate);
        put32(&directory, crc);
        put32(&directory, packed);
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
    // More entries than the end record counts: ZIP64's end record and its
    // locator tell the number.
    const bool zip64 = m_entries.size() > 0xfffe;
    if (zip64) {
        const quint64 endOffset = quint64(out.size());
        const auto put64 = [&out](quint64 value) {
            put32(&out, quint32(value));
            put32(&out, quint32(value >> 32));
        };
        put32(&out, 0x06064b50);
        put64(44);
        put16(&out, (3 << 8) | 45);
        put16(&out, 45);
        put32(&out, 0);
        put32(&out, 0);
        put64(quint64(m_entries.size()));
        put64(quint64(m_entries.size()));
        put64(quint64(directory.size()));
        put64(directoryOffset);
        put32(&out, 0x07064b50);
        put32(&out, 0);
        put64(endOffset);
        put32(&out, 1);
    }
    // 0xffff in both count fields tells readers to take the count from the ZIP64 record.
    const quint16 count = zip64 ? quint16(0xffff) : quint16(m_entries.size());
    put32(&out, 0x06054b50);
    put16(&out, 0);
    put16(&out, 0);
    put16(&out, count);
    put16(&out, count);
    put32(&out, quint32(directory.size()));
    put32(&out, directoryOffset);
    put16(&out, 0);
    return out;
}
