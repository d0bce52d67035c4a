#pragma once

#include <QBuffer>

// An archive device in memory with room for a fixed number of bytes, like a
// file on a disk that fills up at that size: a write that would reach past
// the room writes the bytes that fit and fails, with the reason a full disk
// gives. Writes below the room (a header filled in afterwards) succeed.
class FailDevice final : public QBuffer
{
public:
    static constexpr char kReason[] = "No space left on device";

    explicit FailDevice(qint64 room);
    // The writes that failed so far.
    int failures() const { return m_failures; }

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 m_room;
    int m_failures = 0;
};
