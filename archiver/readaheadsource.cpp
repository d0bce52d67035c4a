/*
 * Wraps a zipreader_source in a small set of buffers (stretches) of kStretch bytes each, so small
 * reads are served from memory and larger ones pass straight through. wrap installs static
 * trampolines with the object as context, and the outer close deletes it, which closes the inner
 * source.
 */
#include "readaheadsource.h"

#include "reader/zipreader.h"

#include <algorithm>
#include <cstring>
#include <new>

ReadAheadSource::ReadAheadSource(const zipreader_source &inner)
    : m_inner(new zipreader_source(inner))
{
    // All buffers are sized once, so reads never allocate.
    for (Stretch &stretch : m_stretches)
        stretch.bytes.resize(kStretch);
}

ReadAheadSource::~ReadAheadSource()
{
    if (m_inner->close != nullptr)
        m_inner->close(m_inner->context);
    delete m_inner;
}

bool ReadAheadSource::wrap(const zipreader_source &inner, zipreader_source *outer)
{
    ReadAheadSource *source = nullptr;
    try {
        source = new ReadAheadSource(inner);
    } catch (const std::bad_alloc &) {
        // The inner source is closed here too, since the wrapper was to take it over.
        if (inner.close != nullptr)
            inner.close(inner.context);
        return false;
    }
    outer->read_at = &ReadAheadSource::read;
    outer->context = source;
    outer->size = inner.size;
    outer->close = &ReadAheadSource::close;
    return true;
}

int64_t ReadAheadSource::read(void *context, uint64_t offset, void *buffer, std::size_t size)
{
    return static_cast<ReadAheadSource *>(context)->readAt(offset, buffer, size);
}

void ReadAheadSource::close(void *context)
{
    delete static_cast<ReadAheadSource *>(context);
}

int64_t ReadAheadSource::readAt(uint64_t offset, void *buffer, std::size_t size)
{
    // Reads above half a stretch would gain little from a copy.
    if (size > kStretch / 2)
        return m_inner->read_at(m_inner->context, offset, buffer, size);
    Stretch *oldest = &m_stretches[0];
    for (Stretch &stretch : m_stretches) {
        // A hit needs the read to fit in the stretch, or the stretch to reach the source's end;
        // e.g. a stretch at 100 of 50 bytes serves 20 bytes at 120, but 40 bytes at 120 is a miss
        // unless 150 is the end.
        if (offset >= stretch.offset && offset - stretch.offset < stretch.size &&
            (offset - stretch.offset + size <= stretch.size ||
             stretch.offset + stretch.size == m_inner->size)) {
            // Within the stretch, or up to the end of the source.
            const std::size_t at = std::size_t(offset - stretch.offset);
            const std::size_t length = std::min(size, stretch.size - at);
            std::memcpy(buffer, stretch.bytes.data() + at, length);
            // m_clock rises on each use, so the lowest used is the least recently used.
            stretch.used = ++m_clock;
            return int64_t(length);
        }
        if (stretch.used < oldest->used)
            oldest = &stretch;
    }
    // The least recently used stretch is read again from here on.
    std::size_t filled = 0;
    // Filling stops at a full stretch, at the source's size, or when a read returns 0.
    while (filled < kStretch && offset + filled < m_inner->size) {
        const int64_t got = m_inner->read_at(m_inner->context, offset + filled,
                                             oldest->bytes.data() + filled, kStretch - filled);
        if (got < 0) {
            // Size 0 makes the stretch match no later read.
            oldest->size = 0;
            return -1;
        }
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    // The refill starts at the requested offset, so the copy starts at the buffer's front.
    oldest->offset = offset;
    oldest->size = filled;
    oldest->used = ++m_clock;
    // Fewer bytes than asked only when the source ends within the request.
    const std::size_t length = std::min(size, filled);
    std::memcpy(buffer, oldest->bytes.data(), length);
    return int64_t(length);
}
