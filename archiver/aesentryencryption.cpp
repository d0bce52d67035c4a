/*
 * Wraps the winzipaes routines to write one entry as WinZip AES-256. start must be called first:
 * it fills m_state and returns the 18-byte header (salt, then verifier) that goes in front of the
 * encrypted data. encrypt may then be called any number of times on the compressed bytes, and code
 * yields the 10-byte trailer. The destructor wipes m_state, and extraField builds the 11-byte
 * 0x9901 field without touching any state.
 */
#include "aesentryencryption.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace {

constexpr quint16 kAesField = 0x9901;
// Vendor version 2 is AE-2.
constexpr quint16 kVendorVersion = 2;
constexpr quint16 kDeflated = 8;

void appendLe16(QByteArray *data, quint16 value)
{
    data->append(char(value & 0xff));
    data->append(char(value >> 8));
}

// getrandom may return fewer bytes than asked or be interrupted, so it is called until the buffer
// is full. EINTR retries; any other error stops with a message.
bool randomBytes(char *data, qsizetype size, QString *error)
{
    while (size > 0) {
        const ssize_t got = getrandom(data, size_t(size), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("No random salt: ") + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        data += got;
        size -= got;
    }
    return true;
}

} // namespace

AesEntryEncryption::~AesEntryEncryption()
{
    winzipaes_clear(&m_state);
}

bool AesEntryEncryption::start(const QByteArray &password, QByteArray *header, QString *error)
{
    QByteArray salt(WINZIPAES_SALT_BYTES, '\0');
    if (!randomBytes(salt.data(), salt.size(), error))
        return false;
    start(password, salt, header);
    return true;
}

void AesEntryEncryption::start(const QByteArray &password, const QByteArray &salt,
                               QByteArray *header)
{
    // The header layout depends on exactly 16 salt bytes.
    Q_ASSERT(salt.size() == WINZIPAES_SALT_BYTES);
    uint8_t verifier[WINZIPAES_VERIFIER_BYTES];
    winzipaes_start(&m_state, reinterpret_cast<const uint8_t *>(password.constData()),
                    size_t(password.size()), reinterpret_cast<const uint8_t *>(salt.constData()),
                    verifier);
    *header = salt;
    // 16 salt bytes + 2 verifier bytes = 18 header bytes.
    header->append(reinterpret_cast<const char *>(verifier), WINZIPAES_VERIFIER_BYTES);
}

void AesEntryEncryption::encrypt(char *data, qint64 size)
{
    winzipaes_encrypt(&m_state, reinterpret_cast<uint8_t *>(data), size_t(size));
}

QByteArray AesEntryEncryption::code()
{
    QByteArray result(WINZIPAES_CODE_BYTES, '\0');
    winzipaes_code(&m_state, reinterpret_cast<uint8_t *>(result.data()));
    return result;
}

QByteArray AesEntryEncryption::extraField(bool deflated)
{
    QByteArray field;
    appendLe16(&field, kAesField);
    // Data size 7: vendor version (2 bytes), "AE" (2), strength (1), method (2), so the whole
    // field is 4 + 7 = 11 bytes.
    appendLe16(&field, 7);
    appendLe16(&field, kVendorVersion);
    field.append("AE", 2);
    field.append(char(WINZIPAES_STRENGTH));
    // The method under the encryption, 8 for deflate or 0 for stored.
    appendLe16(&field, deflated ? kDeflated : 0);
    return field;
}
