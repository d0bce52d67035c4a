#pragma once

#include <QByteArray>
#include <memory>

struct libdeflate_compressor;
struct z_stream_s;

// Deflate at level 6 with libdeflate, for one thread at a time: whole
// buffers, and the chunks of a file too large to hold in memory. Chunks are
// byte-aligned deflate pieces that, concatenated in order, form one deflate
// stream. Very small buffers (up to 128 bytes: notes, settings, mail flags,
// many files of a home folder) go to zlib with a window and hash table
// sized for them: libdeflate prepares its large tables for every call, which
// for such buffers costs as much as compressing them, where zlib is as fast
// or faster and its result no larger; from a few hundred bytes on libdeflate
// is the faster.
class Deflater final
{
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool isValid() const { return m_compressor != nullptr; }
    // Compresses `data` into `out`. False when deflate does not shrink it (the
    // data is then to be stored as it is); `out` is undefined in that case.
    bool compress(const char *data, qsizetype size, QByteArray *out);
    // Compresses one chunk of a stream; the last chunk ends the stream. A
    // chunk that does not shrink is written as stored blocks, so the result is
    // at most 5 bytes per 64 KiB larger than the chunk. False when the
    // compressed chunk cannot be made to continue (damaged output).
    bool compressChunk(const char *data, qsizetype size, bool last, QByteArray *out);
    // True when deflating `data` looks worth it, judged from a sample of it.
    bool worthCompressing(const char *data, qsizetype size);
    // `data` as stored deflate blocks: a chunk not worth compressing.
    static QByteArray storedBlocks(const char *data, qsizetype size, bool last);
    // An empty final block: ends a chunked stream early.
    static QByteArray streamEnd();

    // Buffers up to this size are deflated with the small-buffer compressor.
    static constexpr qsizetype kSmallInput = 128;

private:
    static bool makeContinuable(QByteArray *stream);
    bool compressSmall(const char *data, qsizetype size, QByteArray *out);

    libdeflate_compressor *m_compressor = nullptr;
    std::unique_ptr<z_stream_s> m_small;
    bool m_smallReady = false;
};
