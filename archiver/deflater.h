#pragma once

#include <QByteArray>

struct libdeflate_compressor;

// Deflate at level 6, for one thread at a time: whole buffers with
// libdeflate, and the chunks of a file too large to hold in memory with zlib.
// Chunks are byte-aligned deflate pieces that, concatenated in order, form one
// deflate stream.
class Deflater final
{
public:
    // The window a chunk needs from the data before it.
    static constexpr qsizetype kDictionarySize = 32 * 1024;

    Deflater();
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool isValid() const { return m_compressor != nullptr; }
    // Compresses `data` into `out`. False when deflate does not shrink it (the
    // data is then to be stored as it is); `out` is undefined in that case.
    bool compress(const char *data, qsizetype size, QByteArray *out);
    // Compresses one chunk of a stream, primed with the `dictionary` bytes
    // that precede it in the file. The last chunk ends the stream. A chunk
    // that does not shrink is written as stored blocks, so the result is at
    // most 5 bytes per 64 KiB larger than the chunk. False when zlib fails.
    bool compressChunk(const char *dictionary, qsizetype dictionarySize, const char *data,
                       qsizetype size, bool last, QByteArray *out);
    // True when deflating `data` looks worth it, judged from a sample of it.
    bool worthCompressing(const char *data, qsizetype size);
    // `data` as stored deflate blocks: a chunk not worth compressing.
    static QByteArray storedBlocks(const char *data, qsizetype size, bool last);
    // An empty final block: ends a chunked stream early.
    static QByteArray streamEnd();

private:
    libdeflate_compressor *m_compressor = nullptr;
};
