#pragma once

#include "aesentryencryption.h"
#include "archivedfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <quazip/quazip.h>

class QIODevice;

// How one entry is to be written. The name is stored in UTF-8 with the UTF-8
// flag; the (planned) size decides whether the entry needs Zip64 fields.
struct EntryHeader
{
    ArchivedFile file;
    bool deflated = false;
    // The CRC, when it is known before the data is written.
    bool crcKnown = false;
    quint32 crc = 0;
};

// Writes the ZIP container with QuaZip on one thread: entries whose data
// arrives already deflated (or stored), optionally encrypted with ZipCrypto
// or WinZip AES-256 (AE-2), with Zip64 fields only where an entry needs them. The archive starts at
// the end of what the device already holds, with offsets counted from the start of the file, so a
// self-extractor stub may come first.
class ZipWriter final
{
public:
    // `device` is open for reading and writing and outlives the writer.
    explicit ZipWriter(QIODevice *device);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    enum class Encryption
    {
        ZipCrypto,
        Aes256
    };
    // An empty password writes the entries unencrypted.
    bool open(const QByteArray &password, Encryption encryption = Encryption::ZipCrypto);
    bool beginEntry(const EntryHeader &header);
    bool write(const char *data, qint64 size);
    // Ends the entry with the size and CRC of the data before compression.
    bool endEntry(qint64 size, quint32 crc);
    // Writes the central directory.
    bool close();
    QString errorString() const { return m_error; }

    static bool needsZip64(qint64 size);

private:
    bool check(int status, const QString &what);
    bool writeData(const char *data, qint64 size);
    bool writeEncrypted(const char *data, qint64 size);
    // QuaZip writes no method 99 nor the encryption flag for an entry it does
    // not encrypt itself, so AES entries are written as stored raw entries
    // and their local headers marked once the archive is complete (the
    // central directory by CentralDirectoryFix).
    bool markAesEntries();

    QIODevice *m_device;
    QuaZip m_zip;
    QByteArray m_password;
    bool m_aes = false;
    AesEntryEncryption m_encryption;
    QByteArray m_buffer;
    QList<qint64> m_aesHeaders;
    QString m_error;
};
