/*
 * Turns a password into the versioned, chained byte form and back. encrypt may compress, adds a
 * checksum or SHA-1 field, puts the version, the flags and a random byte in front, and XORs every
 * byte after the first two with the key bytes and the byte enciphered before it. decrypt reverses
 * these steps in the opposite order and checks the stored field before decompressing. The text
 * variants wrap both with UTF-8 and Base64, and every call records its outcome for lastError.
 */
#include "passwordcipher.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr char VersionByte = 0x03;

constexpr uchar FlagCompressed = 0x01;
constexpr uchar FlagChecksum = 0x02;
constexpr uchar FlagHash = 0x04;

constexpr int ChecksumSize = 2;
constexpr int HashSize = 20; // SHA-1

// Header of the compressed form: 4-byte big-endian count of uncompressed bytes.
constexpr int CompressedHeaderSize = 4;
// zlib never expands data by more than this factor; a count beyond it cannot
// belong to the stream that follows.
constexpr quint64 MaxInflateRatio = 1032;

// CRC-16 of ISO/IEC 3309 (X.25) as a big-endian pair of bytes.
QByteArray checksumField(const QByteArray &payload)
{
    const quint16 crc = qChecksum(payload, Qt::ChecksumIso3309);
    QByteArray field(ChecksumSize, Qt::Uninitialized);
    qToBigEndian(crc, field.data());
    return field;
}

QByteArray hashField(const QByteArray &payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
}

// Decompresses the compressed form, refusing a length header that claims more
// than the stream could ever inflate to (it would make qUncompress reserve it).
QByteArray uncompressPayload(const QByteArray &payload)
{
    if (payload.size() < CompressedHeaderSize)
        return {};
    const quint64 claimed = qFromBigEndian<quint32>(payload.constData());
    const quint64 streamSize = quint64(payload.size() - CompressedHeaderSize);
    // Example: a 10-byte stream after the header may claim at most 10320 bytes; a larger count
    // returns empty without allocating.
    if (claimed > streamSize * MaxInflateRatio)
        return {};
    // qUncompress reads the same four-byte length itself, so the whole payload is passed, header
    // included.
    return qUncompress(payload);
}

QByteArray fromText(const QString &text)
{
    // Characters outside the Base64 alphabet (blanks, line breaks) are skipped.
    return QByteArray::fromBase64(text.toLatin1());
}

QString toText(const QByteArray &cipher)
{
    return QString::fromLatin1(cipher.toBase64());
}

} // namespace

PasswordCipher::PasswordCipher() = default;

PasswordCipher::PasswordCipher(quint64 key)
{
    setKey(key);
}

void PasswordCipher::setKey(quint64 key)
{
    m_key = key;
    // Key bytes are little-endian: byte 0 holds the lowest 8 bits of the key, and byte i % 8
    // enciphers body byte i.
    m_keyBytes.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = char((key >> (8 * i)) & 0xFF);
}

bool PasswordCipher::checkKey()
{
    // Only setKey fills the key bytes, so a default-constructed cipher fails every call until it
    // is called.
    if (!m_keyBytes.isEmpty())
        return true;
    qWarning("No key set.");
    m_lastError = NoKey;
    return false;
}

QByteArray PasswordCipher::encrypt(const QByteArray &plain)
{
    if (!checkKey())
        return {};

    uchar flags = 0;
    QByteArray payload = plain;
    if (m_compressionMode == CompressionAlways || m_compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(plain, 9);
        // In auto mode the compressed form is kept only when it is strictly smaller; a short input
        // grows under qCompress's length header and zlib framing, so it stays plain.
        if (m_compressionMode == CompressionAlways || compressed.size() < plain.size()) {
            payload = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_integrityMode == ProtectionChecksum) {
        flags |= FlagChecksum;
        // The field covers the payload after compression, which lets decrypt verify before it
        // decompresses.
        integrity = checksumField(payload);
    } else if (m_integrityMode == ProtectionHash) {
        flags |= FlagHash;
        integrity = hashField(payload);
    }

    QByteArray result;
    result.reserve(2 + 1 + integrity.size() + payload.size());
    result.append(VersionByte);
    result.append(char(flags));
    // The random byte is enciphered first, and through the chaining it alters every later
    // enciphered byte, so two encryptions of one password usually differ.
    result.append(char(QRandomGenerator::global()->generate() & 0xFF));
    result.append(integrity);
    result.append(payload);

    // Each body byte is chained over the previous enciphered byte.
    char *body = result.data() + 2;
    const qsizetype bodySize = result.size() - 2;
    char prev = 0;
    for (qsizetype i = 0; i < bodySize; ++i) {
        // Version and flags stay plain so that decrypt can read them first. Example: with random
        // byte r, body[0] = r ^ k0, and the next byte p becomes p ^ k1 ^ body[0].
        body[i] = char(body[i] ^ m_keyBytes[i % 8] ^ prev);
        prev = body[i];
    }

    m_lastError = NoError;
    return result;
}

QByteArray PasswordCipher::encrypt(const QString &plain)
{
    return encrypt(plain.toUtf8());
}

QString PasswordCipher::encryptToText(const QString &plain)
{
    return encryptToText(plain.toUtf8());
}

QString PasswordCipher::encryptToText(const QByteArray &plain)
{
    const QByteArray cipher = encrypt(plain);
    // encrypt returns empty only when no key is set, so the text is empty then instead of Base64
    // of nothing.
    return cipher.isEmpty() ? QString() : toText(cipher);
}

QByteArray PasswordCipher::decrypt(const QByteArray &cipher)
{
    if (!checkKey())
        return {};
    if (cipher.isEmpty() || cipher.at(0) != VersionByte) {
        m_lastError = BadVersion;
        qWarning("Invalid version or not a cyphertext.");
        return {};
    }

    // A cipher of one or two bytes is accepted with missing flags read as 0 and an empty body.
    const uchar flags = cipher.size() > 1 ? uchar(cipher.at(1)) : 0;
    QByteArray body = cipher.size() > 2 ? cipher.mid(2) : QByteArray();
    char *bytes = body.data();
    char prev = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char enciphered = bytes[i];
        bytes[i] = char(bytes[i] ^ prev ^ m_keyBytes[i % 8]);
        // prev must hold the enciphered byte, saved before it is overwritten, because encrypt
        // chained over enciphered bytes.
        prev = enciphered;
    }

    // Past the random byte.
    QByteArray rest = body.size() > 1 ? body.mid(1) : QByteArray();
    bool ok = true;
    if (flags & FlagChecksum) {
        if (rest.size() < ChecksumSize) {
            m_lastError = IntegrityFailed;
            return {};
        }
        const quint16 stored = qFromBigEndian<quint16>(rest.constData());
        rest.remove(0, ChecksumSize);
        // The checksum is compared over the payload that follows the field, still compressed if it
        // was compressed.
        ok = qChecksum(rest, Qt::ChecksumIso3309) == stored;
    } else if (flags & FlagHash) {
        if (rest.size() < HashSize) {
            m_lastError = IntegrityFailed;
            return {};
        }
        const QByteArray stored = rest.left(HashSize);
        rest.remove(0, HashSize);
        // As with the checksum, the SHA-1 field must be followed by the payload it was computed
        // from.
        ok = hashField(rest) == stored;
    }
    if (!ok) {
        m_lastError = IntegrityFailed;
        return {};
    }

    if (flags & FlagCompressed)
        rest = uncompressPayload(rest);
    m_lastError = NoError;
    return rest;
}

QByteArray PasswordCipher::decrypt(const QString &cipherText)
{
    return decrypt(fromText(cipherText));
}

QString PasswordCipher::decryptToText(const QString &cipherText)
{
    return decryptToText(fromText(cipherText));
}

QString PasswordCipher::decryptToText(const QByteArray &cipher)
{
    // A failed decrypt returns empty bytes, which become the empty text.
    return QString::fromUtf8(decrypt(cipher));
}
