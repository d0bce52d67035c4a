/*
 * A QBuffer, opened for reading and writing at construction, whose writeData refuses bytes at or
 * past m_room and counts each refusal.
 */
#include "faildevice.h"

FailDevice::FailDevice(qint64 room) : m_room(room)
{
    open(QIODevice::ReadWrite);
}

qint64 FailDevice::writeData(const char *data, qint64 size)
{
    // With room 100 at position 90, a write of 20 bytes fits 10: those 10 are written and -1 is
    // returned; at position 100 or beyond nothing fits.
    const qint64 fits = qBound(qint64(0), m_room - pos(), size);
    if (fits == size)
        return QBuffer::writeData(data, size);
    if (fits > 0)
        QBuffer::writeData(data, fits);
    ++m_failures;
    setErrorString(QString::fromLatin1(kReason));
    return -1;
}
