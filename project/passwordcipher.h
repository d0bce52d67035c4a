#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Small reversible cipher that keeps a project's archive password out of the
// project file in plain text. Obfuscation with a key every copy of the program
// shares, not a security boundary. Text form: Base64 of
//   0x03 | flags | body enciphered with the key bytes chained over the
//   previous enciphered byte, body = random byte | integrity field | payload.
class PasswordCipher final
{
public:
    enum CompressionMode
    {
        CompressionAuto = 0,
        CompressionAlways = 1,
        CompressionNever = 2
    };
    enum IntegrityMode
    {
        ProtectionNone = 0,
        ProtectionChecksum = 1,
        ProtectionHash = 2
    };
    enum CipherError
    {
        NoError = 0,
        NoKey = 1,
        BadVersion = 2,
        IntegrityFailed = 3
    };

    // The key every project uses.
    static constexpr quint64 ProgramKey = Q_UINT64_C(0x8175791788D4D4B6);

    PasswordCipher();
    explicit PasswordCipher(quint64 key);

    void setKey(quint64 key);
    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    CompressionMode compressionMode() const { return m_compressionMode; }
    void setIntegrityMode(IntegrityMode mode) { m_integrityMode = mode; }
    IntegrityMode integrityMode() const { return m_integrityMode; }
    CipherError lastError() const { return m_lastError; }

    QByteArray encrypt(const QByteArray &plain);
    QByteArray encrypt(const QString &plain);
    QString encryptToText(const QString &plain);
    QString encryptToText(const QByteArray &plain);

    QByteArray decrypt(const QByteArray &cipher);
    QByteArray decrypt(const QString &cipherText);
    QString decryptToText(const QString &cipherText);
    QString decryptToText(const QByteArray &cipher);

private:
    // True when a key is set; otherwise warns and records NoKey.
    bool checkKey();

    quint64 m_key = 0;
    QVector<char> m_keyBytes;
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityMode m_integrityMode = ProtectionChecksum;
    CipherError m_lastError = NoError;
};
