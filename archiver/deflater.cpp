#include "deflater.h"

#include <libdeflate.h>
#include <zlib.h>

namespace {

constexpr int kLevel = 6;
constexpr qsizetype kStoredBlockLimit = 65535;
constexpr int kSamplePieces = 16;
constexpr uInt kScratchSize = 64 * 1024;
constexpr qsizetype kSamplePiece = 4096;
// The small-buffer compressor: the smallest window (2^9 bytes, more than a
// small buffer) and hash table (2^(1 + 7) entries), cleared quickly.
constexpr int kSmallWindowBits = 9;
constexpr int kSmallMemLevel = 1;

} // namespace

Deflater::Deflater()
    : m_compressor(libdeflate_alloc_compressor(kLevel)), m_small(std::make_unique<z_stream>())
{
    *m_small = z_stream();
    m_smallReady = deflateInit2(m_small.get(), kLevel, Z_DEFLATED, -kSmallWindowBits,
                                kSmallMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

Deflater::~Deflater()
{
    libdeflate_free_compressor(m_compressor);
    if (m_smallReady)
        deflateEnd(m_small.get());
}

bool Deflater::compressSmall(const char *data, qsizetype size, QByteArray *out)
{
    // As with libdeflate: no result unless it is smaller than the input.
    out->resize(size - 1);
    z_stream *stream = m_small.get();
    if (deflateReset(stream) != Z_OK)
        return false;
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream->avail_in = uInt(size);
    stream->next_out = reinterpret_cast<Bytef *>(out->data());
    stream->avail_out = uInt(out->size());
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return false;
    out->resize(qsizetype(stream->total_out));
    return true;
}

bool Deflater::compress(const char *data, qsizetype size, QByteArray *out)
{
    if (size <= 1)
        return false;
    if (size <= kSmallInput && m_smallReady)
        return compressSmall(data, size, out);
    // An output buffer one byte smaller than the input: libdeflate gives up
    // (returns 0) exactly when the result would not be smaller.
    out->resize(size - 1);
    const size_t written = libdeflate_deflate_compress(m_compressor, data, size_t(size),
                                                       out->data(), size_t(out->size()));
    if (written == 0)
        return false;
    out->resize(qsizetype(written));
    if (out->capacity() > 2 * out->size() + 4096)
        out->squeeze();
    return true;
}

bool Deflater::compressChunk(const char *data, qsizetype size, bool last, QByteArray *out)
{
    if (!compress(data, size, out)) {
        *out = storedBlocks(data, size, last);
        return true;
    }
    return last || makeContinuable(out);
}

bool Deflater::makeContinuable(QByteArray *stream)
{
    // libdeflate always ends its output with a final block. zlib's inflate,
    // stopping at every block boundary, finds where that block starts, so its
    // final mark can be cleared, and where it ends; an empty stored block then
    // brings the end to a byte boundary, where the next chunk's blocks follow.
    auto *bytes = reinterpret_cast<uchar *>(stream->data());
    const qsizetype size = stream->size();
    z_stream inflater = {};
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
        return false;
    uchar scratch[kScratchSize];
    inflater.next_in = bytes;
    inflater.avail_in = uInt(size);
    qsizetype finalByte = (bytes[0] & 1) ? 0 : -1;
    int finalMask = 1;
    int endUnused = -1;
    int status = Z_OK;
    while (status == Z_OK) {
        inflater.next_out = scratch;
        inflater.avail_out = kScratchSize;
        status = inflate(&inflater, Z_BLOCK);
        if (status != Z_OK || !(inflater.data_type & 128))
            continue;
        // At a block boundary; the used bits of the last byte taken end there.
        // After the final block this is the end of the stream (inflate drops
        // the remaining bits when it goes on, so it is noted here).
        const int unused = inflater.data_type & 7;
        if (inflater.data_type & 64) {
            endUnused = unused;
            continue;
        }
        // Otherwise the next block's header starts here: is it the final one?
        const qsizetype consumed = inflater.next_in - bytes;
        const qsizetype byte = unused != 0 ? consumed - 1 : consumed;
        const int mask = unused != 0 ? 0x100 >> unused : 1;
        if (finalByte < 0 && byte < size && (bytes[byte] & mask)) {
            finalByte = byte;
            finalMask = mask;
        }
    }
    const bool whole = status == Z_STREAM_END && inflater.avail_in == 0;
    inflateEnd(&inflater);
    if (!whole || finalByte < 0 || endUnused < 0)
        return false;
    bytes[finalByte] &= uchar(~finalMask);
    bytes[size - 1] &= uchar(0xFF >> endUnused);
    // The stored block's three header bits (all zero) fit in the unused bits,
    // or take one more byte.
    if (endUnused < 3)
        stream->append(char(0));
    stream->append("\x00\x00\xff\xff", 4);
    return true;
}

bool Deflater::worthCompressing(const char *data, qsizetype size)
{
    // Small pieces from evenly spaced places of the data stand for all of it.
    QByteArray sample;
    if (size <= kSamplePieces * kSamplePiece) {
        sample = QByteArray::fromRawData(data, size);
    } else {
        sample.reserve(kSamplePieces * kSamplePiece);
        for (int piece = 0; piece < kSamplePieces; ++piece)
            sample.append(data + (size - kSamplePiece) / (kSamplePieces - 1) * piece, kSamplePiece);
    }
    QByteArray out;
    // Less than 2% saved is not worth deflating gigabytes for.
    return compress(sample.constData(), sample.size(), &out) &&
           out.size() < sample.size() - sample.size() / 50;
}

QByteArray Deflater::streamEnd()
{
    return storedBlocks(nullptr, 0, true);
}

QByteArray Deflater::storedBlocks(const char *data, qsizetype size, bool last)
{
    // A stored block: one header byte (the chunk starts on a byte boundary, so
    // the three header bits and their padding fill it), LEN, NLEN, the data.
    QByteArray out;
    out.reserve(size + (size / kStoredBlockLimit + 1) * 5);
    qsizetype done = 0;
    do {
        const qsizetype length = qMin(kStoredBlockLimit, size - done);
        const bool final = last && done + length == size;
        out.append(char(final ? 1 : 0));
        out.append(char(length & 0xff));
        out.append(char(length >> 8));
        out.append(char(~length & 0xff));
        out.append(char((~length >> 8) & 0xff));
        out.append(data + done, length);
        done += length;
    } while (done < size);
    return out;
}
