#include "centraldirectoryfix.h"

#include <QByteArray>
#include <QIODevice>

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kEntrySignature = 0x02014b50;
constexpr int kEndSize = 22;
constexpr int kZip64LocatorSize = 20;
constexpr int kZip64EndSize = 56;
constexpr int kEntrySize = 46;
constexpr quint16 kZip64Version = 45;
constexpr quint16 kMadeByUnix = (3 << 8) | kZip64Version;
constexpr quint16 kAesField = 0x9901;
constexpr quint16 kEncryptedFlag = 0x0001;
constexpr quint16 kAesMethod = 99;
// Larger than the largest entry (46 bytes and three fields of up to 64 KiB).
constexpr qint64 kDirectoryPiece = 1024 * 1024;

quint64 readLe(const char *data, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | uchar(data[i]);
    return value;
}

void writeLe16(char *data, quint16 value)
{
    data[0] = char(value & 0xff);
    data[1] = char(value >> 8);
}

// Reads up to `size` bytes at `offset` into `out`, fewer where the archive
// ends. False with the device's reason in `error` when the device fails:
// the archive's bytes may then be fine, and the reason is what the caller
// must hear (a full disk met when gathered bytes are handed on).
bool readAt(QIODevice *device, qint64 offset, qint64 size, QByteArray *out, QString *error)
{
    out->resize(size);
    const qint64 got = device->seek(offset) ? device->read(out->data(), size) : -1;
    if (got < 0) {
        *error = QStringLiteral("Cannot read the archive: ") + device->errorString();
        return false;
    }
    out->resize(got);
    return true;
}

bool writeAt(QIODevice *device, qint64 offset, const QByteArray &data)
{
    return device->seek(offset) && device->write(data) == data.size();
}

// Whether the entry at `entry` (whose whole record lies in `end`) carries the
// WinZip AES extra field.
bool hasAesField(const char *entry, const char *end)
{
    const char *field = entry + kEntrySize + readLe(entry + 28, 2);
    const char *fieldsEnd = field + readLe(entry + 30, 2);
    if (fieldsEnd > end)
        return false;
    while (field + 4 <= fieldsEnd) {
        if (readLe(field, 2) == kAesField)
            return true;
        field += 4 + readLe(field + 2, 2);
    }
    return false;
}

// Fixes the version fields of every entry in `piece` (a stretch of the
// central directory that starts with an entry) that has the writer's Zip64
// marking, and marks entries with the AES extra field as encrypted with
// method 99. Returns the bytes of the whole entries the piece holds; sets
// `changed` when something changed.
qsizetype fixEntries(QByteArray *piece, bool *changed)
{
    qsizetype at = 0;
    char *data = piece->data();
    const char *end = data + piece->size();
    while (at + kEntrySize <= piece->size() && readLe(data + at, 4) == kEntrySignature) {
        const qsizetype length =
            kEntrySize + qsizetype(readLe(data + at + 28, 2) + readLe(data + at + 30, 2) +
                                   readLe(data + at + 32, 2));
        if (at + length > piece->size())
            break;
        if (readLe(data + at + 4, 2) == kZip64Version) {
            writeLe16(data + at + 4, kMadeByUnix);
            writeLe16(data + at + 6, kZip64Version);
            *changed = true;
        }
        if (hasAesField(data + at, end)) {
            writeLe16(data + at + 8, quint16(readLe(data + at + 8, 2) | kEncryptedFlag));
            writeLe16(data + at + 10, kAesMethod);
            *changed = true;
        }
        at += length;
    }
    return at;
}

} // namespace

bool CentralDirectoryFix::apply(QIODevice *device, QString *error)
{
    const qint64 size = device->size();
    QByteArray end;
    // The archive has no comment, so its end record closes the file.
    if (size >= kEndSize && !readAt(device, size - kEndSize, kEndSize, &end, error))
        return false;
    if (end.size() != kEndSize || readLe(end.constData(), 4) != kEndSignature) {
        *error = QStringLiteral("The archive has no end record");
        return false;
    }
    quint64 directoryOffset = readLe(end.constData() + 16, 4);
    quint64 directorySize = readLe(end.constData() + 12, 4);
    const qint64 locatorAt = size - kEndSize - kZip64LocatorSize;
    QByteArray locator;
    if (locatorAt >= 0 && !readAt(device, locatorAt, kZip64LocatorSize, &locator, error))
        return false;
    if (locator.size() == kZip64LocatorSize &&
        readLe(locator.constData(), 4) == kZip64LocatorSignature) {
        const qint64 recordAt = qint64(readLe(locator.constData() + 8, 8));
        QByteArray record;
        if (!readAt(device, recordAt, kZip64EndSize, &record, error))
            return false;
        if (record.size() != kZip64EndSize || readLe(record.constData(), 4) != kZip64EndSignature) {
            *error = QStringLiteral("The archive's Zip64 end record is missing");
            return false;
        }
        directorySize = readLe(record.constData() + 40, 8);
        directoryOffset = readLe(record.constData() + 48, 8);
        writeLe16(record.data() + 12, kMadeByUnix);
        writeLe16(record.data() + 14, kZip64Version);
        if (!writeAt(device, recordAt, record)) {
            *error = QStringLiteral("Cannot write the archive: ") + device->errorString();
            return false;
        }
    }
    // The directory in pieces, so that a directory of a million entries does
    // not have to fit in memory a second time.
    const qint64 directoryEnd = qint64(directoryOffset + directorySize);
    for (qint64 at = qint64(directoryOffset); at < directoryEnd;) {
        QByteArray piece;
        const qint64 length = qMin(kDirectoryPiece, directoryEnd - at);
        if (!readAt(device, at, length, &piece, error))
            return false;
        if (piece.size() != length) {
            *error = QStringLiteral("Cannot read the archive's directory");
            return false;
        }
        bool changed = false;
        const qsizetype whole = fixEntries(&piece, &changed);
        if (changed && !writeAt(device, at, piece.left(whole))) {
            *error = QStringLiteral("Cannot write the archive: ") + device->errorString();
            return false;
        }
        // Nothing recognisable is left to fix.
        if (whole == 0)
            break;
        at += whole;
    }
    return device->seek(size);
}
