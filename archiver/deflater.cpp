#include "deflater.h"

#include <libdeflate.h>
#include <zlib.h>

namespace {

constexpr int kLevel = 6;
constexpr qsizetype kStoredBlockLimit = 65535;
constexpr int kSamplePieces = 16;
constexpr qsizetype kSamplePiece = 4096;

} // namespace

Deflater::Deflater() : m_compressor(libdeflate_alloc_compressor(kLevel)) {}

Deflater::~Deflater()
{
    libdeflate_free_compressor(m_compressor);
}

bool Deflater::compress(const char *data, qsizetype size, QByteArray *out)
{
    if (size <= 1)
        return false;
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

bool Deflater::compressChunk(const char *dictionary, qsizetype dictionarySize, const char *data,
                             qsizetype size, bool last, QByteArray *out)
{
    z_stream stream = {};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool ok = true;
    if (dictionarySize > 0)
        ok = deflateSetDictionary(&stream, reinterpret_cast<const Bytef *>(dictionary),
                                  uInt(dictionarySize)) == Z_OK;
    // The bound holds for a finished stream; a sync flush adds an empty
    // stored block of 5 bytes, and a little room is kept beyond that.
    out->resize(qsizetype(deflateBound(&stream, uLong(size))) + 64);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef *>(out->data());
    stream.avail_out = uInt(out->size());
    if (ok) {
        const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = stream.avail_in == 0 && (last ? status == Z_STREAM_END : status == Z_OK);
    }
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (!ok)
        return false;
    if (written >= size) {
        *out = storedBlocks(data, size, last);
        return true;
    }
    out->resize(written);
    if (out->capacity() > 2 * out->size() + 4096)
        out->squeeze();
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
