#pragma once

#include "aes/winzipaes.h"

#include <QByteArray>
#include <QString>

// Encrypts one entry's (compressed) data as WinZip AES-256, vendor version
// AE-2: a fresh random salt and the password verifier in front of the data,
// the authentication code after it, and the 0x9901 extra field that names the
// method below the encryption.
class AesEntryEncryption final
{
public:
    AesEntryEncryption() = default;
    ~AesEntryEncryption();
    AesEntryEncryption(const AesEntryEncryption &) = delete;
    AesEntryEncryption &operator=(const AesEntryEncryption &) = delete;

    // Starts an entry with a salt from the system's random generator; `header`
    // receives the salt and verifier, which the entry's data starts with.
    bool start(const QByteArray &password, QByteArray *header, QString *error);
    // Starts with a given salt (known-answer checks).
    void start(const QByteArray &password, const QByteArray &salt, QByteArray *header);
    void encrypt(char *data, qint64 size);
    // The authentication code that ends the entry's data.
    QByteArray code();

    // The 0x9901 extra field for data stored (method 0) or deflated (8).
    static QByteArray extraField(bool deflated);
    // What encryption adds to an entry's data.
    static constexpr int kOverhead =
        WINZIPAES_SALT_BYTES + WINZIPAES_VERIFIER_BYTES + WINZIPAES_CODE_BYTES;

private:
    struct winzipaes m_state = {};
};
