#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct zipreader_source;

// A source for the archive reader that reads ahead: it keeps the last few
// stretches it read from the source below, so that the many small reads of
// headers and names that one entry costs (in the central directory and at its
// local header) are served from memory, and reaches the file again only for
// the next stretch. Reads larger than a stretch go to the source directly.
// One per reader (not shared between threads).
class ReadAheadSource final
{
public:
    // Wraps `inner` (taking it over: closing this source closes it) into
    // `outer`. False when memory cannot be had; `inner` is then closed.
    static bool wrap(const zipreader_source &inner, zipreader_source *outer);

private:
    explicit ReadAheadSource(const zipreader_source &inner);
    ~ReadAheadSource();

    static constexpr std::size_t kStretch = 256 * 1024;
    static constexpr int kStretches = 2;

    struct Stretch
    {
        std::vector<unsigned char> bytes;
        uint64_t offset = 0;
        std::size_t size = 0;
        uint64_t used = 0;
    };

    int64_t readAt(uint64_t offset, void *buffer, std::size_t size);
    static int64_t read(void *context, uint64_t offset, void *buffer, std::size_t size);
    static void close(void *context);

    const zipreader_source *m_inner;
    Stretch m_stretches[kStretches];
    uint64_t m_clock = 0;
};
