/*
 * Writes ZIP entries through QuaZip's minizip layer in raw mode. Callers pass data already
 * deflated or stored, and the writer frames it with headers, optional ZipCrypto or AES-256
 * encryption, and the central directory. The call order is open(), then per entry beginEntry(),
 * any number of write() calls and endEntry(), then close(). AES entries go to QuaZip as
 * unencrypted stored entries: beginEntry remembers where each local header starts, and close()
 * patches their flags and method before CentralDirectoryFix adjusts the directory. The first error
 * text is kept for errorString().
 */
#include "zipwriter.h"

#include "centraldirectoryfix.h"
#include "engine/entryname.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <ctime>
#include <quazip/zip.h>
#include <sys/stat.h>

namespace {

constexpr uLong kMadeByUnix = (3u << 8) | 30u;
constexpr qint64 kZip32Limit = 0xFFFFFFFFLL;
// Each zipWriteInFileInZip call takes at most 1 GiB, which keeps the piece within the unsigned
// length argument.
constexpr qint64 kWriteLimit = 1024 * 1024 * 1024;
constexpr quint16 kExtendedTimestamp = 0x5455;
// Data to encrypt is copied into the member buffer 1 MiB at a time, so the caller's bytes stay
// unchanged and the buffer stays bounded.
constexpr qint64 kEncryptPiece = 1024 * 1024;
constexpr quint32 kLocalSignature = 0x04034b50;
// In a local header, the general-purpose flags sit at byte 6 and the compression method follows at
// byte 8.
constexpr int kLocalFlagsAt = 6;
constexpr quint16 kEncryptedFlag = 0x0001;
constexpr quint16 kAesMethod = 99;

// DOS date and time fields in local time, held within what they can express.
tm_zip dosTime(qint64 seconds)
{
    time_t value = time_t(seconds);
    struct tm local = {};
    localtime_r(&value, &local);
    tm_zip result = {};
    const int year = local.tm_year + 1900;
    // DOS dates cannot hold years before 1980, so earlier times become 1 January 1980 at midnight.
    if (year < 1980) {
        result.tm_year = 1980;
        result.tm_mday = 1;
        return result;
    }
    if (year > 2107) {
        // The fields are in tm_zip order: seconds, minutes, hours, day, month counted from 0,
        // year. This gives 31 December 2107 at 23:59:58; DOS stores seconds in two-second steps.
        result = {58, 59, 23, 31, 11, 2107};
        return result;
    }
    result.tm_sec = uInt(local.tm_sec);
    result.tm_min = uInt(local.tm_min);
    result.tm_hour = uInt(local.tm_hour);
    result.tm_mday = uInt(local.tm_mday);
    result.tm_mon = uInt(local.tm_mon);
    result.tm_year = uInt(year);
    return result;
}

// The extended timestamp field: the modification time in UTC seconds, which
// unzip restores exactly. Left out for times it cannot express.
QByteArray timestampField(qint64 seconds)
{
    QByteArray field;
    // Only times from 0 up to the largest signed 32-bit second count are written; other times give
    // an empty field.
    if (seconds < 0 || seconds > 0x7FFFFFFFLL)
        return field;
    const quint32 value = quint32(seconds);
    // The bytes are the tag, a data size of 5, a flags byte of 1 saying a modification time
    // follows, and then the four time bytes, all little-endian.
    field.append(char(kExtendedTimestamp & 0xff));
    field.append(char(kExtendedTimestamp >> 8));
    field.append(char(5));
    field.append(char(0));
    field.append(char(1));
    for (int shift = 0; shift < 32; shift += 8)
        field.append(char((value >> shift) & 0xff));
    return field;
}

} // namespace

ZipWriter::ZipWriter(QIODevice *device) : m_device(device), m_zip(device) {}

ZipWriter::~ZipWriter()
{
    if (m_zip.isOpen())
        m_zip.close();
}

bool ZipWriter::open(const QByteArray &password, Encryption encryption)
{
    m_password = password;
    m_aes = !password.isEmpty() && encryption == Encryption::Aes256;
    m_zip.setAutoClose(false);
    m_zip.setUtf8Enabled(true);
    m_zip.setDataDescriptorWritingEnabled(false);
    m_zip.setOsCode(3);
    // A device that already holds bytes is opened in append mode, so the archive follows them.
    const bool append = m_device->size() > 0;
    if (!m_zip.open(append ? QuaZip::mdAppend : QuaZip::mdCreate)) {
        m_error = QStringLiteral("Cannot start the archive: ") + m_device->errorString();
        return false;
    }
    return true;
}

bool ZipWriter::beginEntry(const EntryHeader &header)
{
    zipFile file = m_zip.getZipFile();
    zip_fileinfo info = {};
    info.tmz_date = dosTime(header.file.modified);
    const quint32 permissions = header.file.mode & 07777;
    // The Unix type and permission bits go in the high 16 bits and the DOS read-only bit in the
    // lowest bit. Mode 0644 gives 0x81A40000, and mode 0444 gives 0x81240001.
    info.external_fa = ((S_IFREG | permissions) << 16) | ((permissions & S_IWUSR) ? 0u : 1u);
    const bool aes = m_aes;
    const bool encrypted = !m_password.isEmpty() && !aes;
    // The last byte of the ZipCrypto header lets readers check the password:
    // it is the CRC's top byte, or, with a data descriptor, the time's. An
    // entry whose CRC is not known yet (or is 0, which the writer takes as
    // "unknown") therefore gets a data descriptor and the time check byte.
    const bool descriptor = encrypted && (!header.crcKnown || header.crc == 0);
    if (descriptor)
        zipSetFlags(file, ZIP_WRITE_DATA_DESCRIPTOR);
    else
        zipClearFlags(file, ZIP_WRITE_DATA_DESCRIPTOR);
    // Names that are valid UTF-8 carry the UTF-8 flag; others keep their own
    // bytes without it, which extractors on Unix restore as they are.
    if (EntryName::isUtf8(header.file.name))
        zipSetFlags(file, ZIP_ENCODING_UTF8);
    else
        zipClearFlags(file, ZIP_ENCODING_UTF8);
    const QByteArray &name = header.file.name;
    QByteArray extra = timestampField(header.file.modified);
    if (aes) {
        extra += AesEntryEncryption::extraField(header.deflated);
        // The position is taken before QuaZip writes the entry, so it is where the local header
        // begins; markAesEntries checks for the signature there.
        m_aesHeaders.append(m_device->pos());
    }
    // AE-2 entries record no CRC: the authentication code stands for it.
    const uLong crc = descriptor || aes ? 0 : uLong(header.crc);
    const int method = header.deflated && !aes ? Z_DEFLATED : 0;
    // The 1 after the compression level is the raw flag: the given bytes are written as they are,
    // and method only labels them. AES entries are labelled stored here.
    const int status = zipOpenNewFileInZip4_64(
        file, name.constData(), &info, extra.constData(), uInt(extra.size()), extra.constData(),
        uInt(extra.size()), nullptr, method, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL,
        Z_DEFAULT_STRATEGY, encrypted ? m_password.constData() : nullptr, crc, kMadeByUnix, 0,
        needsZip64(header.file.size) ? 1 : 0);
    if (!check(status, QStringLiteral("Cannot add ") + EntryName::display(header.file.name)))
        return false;
    if (!aes)
        return true;
    QByteArray start;
    if (!m_encryption.start(m_password, &start, &m_error))
        return false;
    // The bytes start() produces go out through writeData, ahead of the entry's data and without
    // passing through encrypt().
    return writeData(start.constData(), start.size());
}

bool ZipWriter::write(const char *data, qint64 size)
{
    return m_aes ? writeEncrypted(data, size) : writeData(data, size);
}

bool ZipWriter::writeEncrypted(const char *data, qint64 size)
{
    while (size > 0) {
        // For example, 2.5 MiB is encrypted and written as pieces of 1, 1 and 0.5 MiB, each in the
        // same member buffer.
        const qint64 piece = qMin(size, kEncryptPiece);
        m_buffer.resize(piece);
        std::memcpy(m_buffer.data(), data, size_t(piece));
        m_encryption.encrypt(m_buffer.data(), piece);
        if (!writeData(m_buffer.constData(), piece))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool ZipWriter::writeData(const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 piece = qMin(size, kWriteLimit);
        if (!check(zipWriteInFileInZip(m_zip.getZipFile(), data, unsigned(piece)),
                   QStringLiteral("Cannot write the archive")))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool ZipWriter::endEntry(qint64 size, quint32 crc)
{
    if (m_aes) {
        // The authentication code ends the AES entry's data, and the CRC is then zeroed to match
        // the 0 given at beginEntry.
        const QByteArray code = m_encryption.code();
        if (!writeData(code.constData(), code.size()))
            return false;
        crc = 0;
    }
    return check(zipCloseFileInZipRaw64(m_zip.getZipFile(), ZPOS64_T(size), uLong(crc)),
                 QStringLiteral("Cannot write the archive"));
}

bool ZipWriter::close()
{
    m_zip.close();
    // QuaZip's close reports its result through getZipError, not a return value.
    if (!check(m_zip.getZipError(), QStringLiteral("Cannot finish the archive")))
        return false;
    // The local headers are patched only after the central directory is written;
    // CentralDirectoryFix then rewrites the directory's records.
    if (!markAesEntries())
        return false;
    QString error;
    if (!CentralDirectoryFix::apply(m_device, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

bool ZipWriter::markAesEntries()
{
    // The end is remembered so the device is left there after the patches.
    const qint64 end = m_device->size();
    for (const qint64 at : std::as_const(m_aesHeaders)) {
        // The 10 bytes cover the signature, version needed, flags and method.
        QByteArray head(kLocalFlagsAt + 4, Qt::Uninitialized);
        const qint64 got = m_device->seek(at) ? m_device->read(head.data(), head.size()) : -1;
        if (got < 0) {
            m_error = QStringLiteral("Cannot read the archive: ") + m_device->errorString();
            return false;
        }
        // A short read or a missing signature means the remembered offset is not a local header,
        // and nothing is written there.
        if (got != head.size() || qFromLittleEndian<quint32>(head.constData()) != kLocalSignature) {
            m_error =
                QStringLiteral("Cannot mark an encrypted entry: no local header at %1").arg(at);
            return false;
        }
        const quint16 flags = qFromLittleEndian<quint16>(head.constData() + kLocalFlagsAt);
        qToLittleEndian<quint16>(flags | kEncryptedFlag, head.data() + kLocalFlagsAt);
        qToLittleEndian<quint16>(kAesMethod, head.data() + kLocalFlagsAt + 2);
        if (!m_device->seek(at) || m_device->write(head) != head.size()) {
            m_error = QStringLiteral("Cannot write the archive: ") + m_device->errorString();
            return false;
        }
    }
    return m_device->seek(end);
}

bool ZipWriter::needsZip64(qint64 size)
{
    // Room for the worst growth of deflated or encrypted data.
    return size >= kZip32Limit - kZip32Limit / 1024;
}

bool ZipWriter::check(int status, const QString &what)
{
    if (status == ZIP_OK)
        return true;
    // Only the first error is kept. When the device has no error text, the minizip status number
    // is shown, as in "error N".
    if (m_error.isEmpty()) {
        const QString reason = m_device->errorString();
        m_error = what + QStringLiteral(": ") +
                  (reason.isEmpty() ? QStringLiteral("error %1").arg(status) : reason);
    }
    return false;
}
