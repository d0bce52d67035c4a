/*
 * Tests PasswordCipher, which turns a password into bytes and into the Base64 text of those bytes.
 * The bytes are laid out as a version byte 0x03, a flags byte, a random byte, an optional
 * integrity field and then the body. The flags byte selects compression (0x01), a 2-byte checksum
 * (0x02) or a 20-byte hash (0x04); writers set it from their modes, and readers follow the flags.
 * Known answers, round trips, hand-altered flags and bytes, a missing key, malformed input and a
 * seeded fuzz loop check the format and lastError after each call. They also check that a failed
 * decrypt returns nothing.
 */
#include "project/passwordcipher.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// Known answers under the program key, written with the random byte 0x5A
// ("secret") and 0xC3 (a Japanese password), checksum on, not compressed.
const char *const SecretText = "AwJuZyXttBJ2jXB=";
const char *const JapaneseText = "AwJ1zTZdySG3tLuM2/wI8jtZbDE=";

// Builds the password from explicit UTF-8 bytes, so the test does not depend on how the source
// file itself is encoded.
QString japanesePassword()
{
    return QString::fromUtf8("\xE3\x83\x91\xE3\x82\xB9\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89");
}

// Returns a copy of the cipher bytes with byte 1, the flags byte, replaced. The argument is taken
// by value, so the caller's array is untouched; the input needs at least two bytes.
QByteArray withFlags(QByteArray cipher, uchar flags)
{
    cipher[1] = char(flags);
    return cipher;
}

// A cipher that writes neither compression nor an integrity field, so its output is version, flags
// 0x00, random byte and then one body byte per plain byte, 3 + k bytes in all for k plain bytes.
PasswordCipher plainCipher()
{
    PasswordCipher cipher(PasswordCipher::ProgramKey);
    cipher.setCompressionMode(PasswordCipher::CompressionNever);
    cipher.setIntegrityMode(PasswordCipher::ProtectionNone);
    return cipher;
}

// Swallows the cipher's and zlib's warnings while random input is thrown at it.
void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// Qt Test class in which each private slot is one test, and each slot ending in _data supplies the
// rows for the slot of the same name.
class TestPasswordCipher final : public QObject
{
    Q_OBJECT

private slots:
    void checksumIsX25();
    void knownAnswers_data();
    void knownAnswers();
    void roundTrip_data();
    void roundTrip();
    void modes_data();
    void modes();
    void flagsByteVariants_data();
    void flagsByteVariants();
    void randomByteChangesEveryByte();
    void alteredByteCorruptsItAndTheNext();
    void noKey();
    void failures_data();
    void failures();
    void fuzz();
};

void TestPasswordCipher::checksumIsX25()
{
    // Catalogue check value of CRC-16/X-25 over "123456789".
    QCOMPARE(qChecksum(QByteArrayView("123456789")), quint16(0x906E));
    // The explicit ISO 3309 standard must give the same value as the default call, so this pins
    // what qChecksum computes when no standard is named.
    QCOMPARE(qChecksum(QByteArrayView("123456789"), Qt::ChecksumIso3309), quint16(0x906E));
}

// Each row pairs a text form with its expected plain text. The last two rows insert blanks, line
// breaks and characters outside Base64 such as '*', '-' and 'é' into the ascii text, and the
// decoder must skip them all to reach the same password.
void TestPasswordCipher::knownAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");

    const QString secret = QStringLiteral("secret");
    QTest::newRow("ascii") << QString::fromLatin1(SecretText) << secret;
    QTest::newRow("japanese") << QString::fromLatin1(JapaneseText) << japanesePassword();
    QTest::newRow("blanks and line breaks skipped")
        << QStringLiteral(" AwLs JuEa\r\naHJ1\tkVM= \n") << secret;
    QTest::newRow("foreign characters skipped")
        << QStringLiteral("Aw*Ls-JuE\u00e9aaHJ1kVM=") << secret;
}

// decrypt and decryptToText are each called with a QString, read as Base64 text, and with a
// QByteArray, read as raw cipher bytes; all four calls must give the plain text, as UTF-8 bytes in
// the case of decrypt.
void TestPasswordCipher::knownAnswers()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);

    PasswordCipher cipher(PasswordCipher::ProgramKey);
    QCOMPARE(cipher.decryptToText(text), plain);
    QCOMPARE(cipher.lastError(), PasswordCipher::NoError);
    QCOMPARE(cipher.decrypt(text), plain.toUtf8());
    // The same bytes without the text form.
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // QByteArray::fromBase64 in its default mode skips the blanks and foreign characters too, so
    // every row reaches the byte overloads as the same raw bytes as its clean text.
    QCOMPARE(cipher.decryptToText(bytes), plain);
    QCOMPARE(cipher.decrypt(bytes), plain.toUtf8());
}

// In the flags column, 0x02 is the checksum alone and 0x03 adds compression. The default writer
// applies compression to the 300 repeated characters but not to any shorter row.
void TestPasswordCipher::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("flags");

    QTest::newRow("empty") << QString() << 0x02;
    QTest::newRow("short") << QStringLiteral("pw") << 0x02;
    QTest::newRow("blanks") << QStringLiteral(" a b ") << 0x02;
    QTest::newRow("japanese") << japanesePassword() << 0x02;
    QTest::newRow("random-looking") << QStringLiteral("x7#Qp!9zL@m2$wR&") << 0x02;
    QTest::newRow("long repetitive is compressed") << QString(300, QLatin1Char('a')) << 0x03;
}

// Without compression the byte form is 5 + k bytes for k UTF-8 bytes: version, flags, random byte,
// 2-byte checksum and body. The text is its padded Base64. For "pw", k = 2, giving 7 bytes and 4 *
// ((7 + 2) / 3) = 12 characters; the empty row gives 5 bytes and 8 characters.
void TestPasswordCipher::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(int, flags);

    PasswordCipher cipher(PasswordCipher::ProgramKey);
    const QByteArray bytes = cipher.encrypt(plain);
    QCOMPARE(cipher.lastError(), PasswordCipher::NoError);
    // Byte 0 is the format version, expected to be 0x03 for every row.
    QCOMPARE(bytes.at(0), char(0x03));
    QCOMPARE(int(uchar(bytes.at(1))), flags);
    const qsizetype k = plain.toUtf8().size();
    // The length of compressed output depends on the compressor, so the size checks run only when
    // bit 0x01 is clear.
    if (!(flags & 0x01))
        QCOMPARE(bytes.size(), 5 + k);

    const QString text = cipher.encryptToText(plain);
    if (!(flags & 0x01))
        QCOMPARE(text.size(), 4 * ((5 + k + 2) / 3));
    QCOMPARE(cipher.decryptToText(text), plain);
    QCOMPARE(cipher.lastError(), PasswordCipher::NoError);
    QCOMPARE(cipher.decryptToText(bytes), plain);
    // The QByteArray overload takes the UTF-8 bytes directly and must give text of the same
    // length. The texts themselves differ, because each encryption draws a new random byte.
    QCOMPARE(cipher.encryptToText(plain.toUtf8()).size(), text.size());
}

// Maps each pair of modes to the flags byte the writer must produce: compression gives 0x01,
// checksum 0x02 and hash 0x04, combined by OR.
void TestPasswordCipher::modes_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("flags");

    const int never = PasswordCipher::CompressionNever;
    const int always = PasswordCipher::CompressionAlways;
    const int none = PasswordCipher::ProtectionNone;
    const int checksum = PasswordCipher::ProtectionChecksum;
    const int hash = PasswordCipher::ProtectionHash;
    QTest::newRow("never/none") << never << none << 0x00;
    QTest::newRow("always/none") << always << none << 0x01;
    QTest::newRow("never/checksum") << never << checksum << 0x02;
    QTest::newRow("always/checksum") << always << checksum << 0x03;
    QTest::newRow("never/hash") << never << hash << 0x04;
    QTest::newRow("always/hash") << always << hash << 0x05;
    // 3 is the one other value both enumerations can hold.
    QTest::newRow("other values mean never/none") << 3 << 3 << 0x00;
}

// The size check adds version and flags (2), the random byte (1), the integrity field and the
// body. For the 28-byte phrase under never/hash that is 2 + 1 + 20 + 28 = 51 bytes.
void TestPasswordCipher::modes()
{
    QFETCH(int, compression);
    QFETCH(int, integrity);
    QFETCH(int, flags);

    PasswordCipher writer(PasswordCipher::ProgramKey);
    writer.setCompressionMode(PasswordCipher::CompressionMode(compression));
    writer.setIntegrityMode(PasswordCipher::IntegrityMode(integrity));
    const QByteArray plain("correct horse battery staple");
    const QByteArray bytes = writer.encrypt(plain);
    QCOMPARE(int(uchar(bytes.at(1))), flags);
    const int integritySize = (flags & 0x02) ? 2 : (flags & 0x04) ? 20 : 0;
    if (!(flags & 0x01))
        QCOMPARE(bytes.size(), 2 + 1 + integritySize + plain.size());

    // A reader with default modes reads whatever the flags say.
    PasswordCipher reader(PasswordCipher::ProgramKey);
    QCOMPARE(reader.decrypt(bytes), plain);
    QCOMPARE(reader.lastError(), PasswordCipher::NoError);
}

// Each row ORs extra bits into the flags of a freshly written cipher text and states whether the
// result must still decrypt.
void TestPasswordCipher::flagsByteVariants_data()
{
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("extraFlags");
    QTest::addColumn<bool>("readable");

    const int checksum = PasswordCipher::ProtectionChecksum;
    const int hash = PasswordCipher::ProtectionHash;
    QTest::newRow("checksum wins over hash bit") << checksum << 0x04 << true;
    QTest::newRow("unknown bits ignored") << checksum << 0xF8 << true;
    QTest::newRow("hash text read as checksum") << hash << 0x02 << false;
}

// A checksum text carries flags 0x02, so the first row reads 0x06 and still decrypts, and the
// second reads 0xFA with the bits above 0x04 ignored. In the third row a hash text becomes 0x06,
// is read as a checksum text, and fails its check with an empty result.
void TestPasswordCipher::flagsByteVariants()
{
    QFETCH(int, integrity);
    QFETCH(int, extraFlags);
    QFETCH(bool, readable);

    PasswordCipher cipher(PasswordCipher::ProgramKey);
    cipher.setIntegrityMode(PasswordCipher::IntegrityMode(integrity));
    const QByteArray plain("password");
    const QByteArray bytes = cipher.encrypt(plain);
    const QByteArray altered = withFlags(bytes, uchar(bytes.at(1)) | extraFlags);
    const QByteArray result = cipher.decrypt(altered);
    if (readable) {
        QCOMPARE(result, plain);
        QCOMPARE(cipher.lastError(), PasswordCipher::NoError);
    } else {
        QVERIFY(result.isEmpty());
        QCOMPARE(cipher.lastError(), PasswordCipher::IntegrityFailed);
    }
}

// Byte 2 is the random byte. Up to 100 further encryptions are drawn until it differs from the
// first one, so a chance repeat (1 in 256 per try) does not fail the test.
void TestPasswordCipher::randomByteChangesEveryByte()
{
    PasswordCipher cipher(PasswordCipher::ProgramKey);
    const QString plain = QStringLiteral("same password");
    const QByteArray first = cipher.encrypt(plain);
    QByteArray second = cipher.encrypt(plain);
    for (int i = 0; i < 100 && second.at(2) == first.at(2); ++i)
        second = cipher.encrypt(plain);
    QVERIFY(second.at(2) != first.at(2));

    // The chain carries the difference of the random bytes through the body.
    QCOMPARE(second.size(), first.size());
    // Bytes 0 and 1 must match because both texts come from one cipher with the same modes. The
    // loop then checks that the XOR of the two random bytes reappears at every later position, the
    // checksum bytes included.
    QCOMPARE(second.left(2), first.left(2));
    const char difference = char(first.at(2) ^ second.at(2));
    for (qsizetype i = 2; i < first.size(); ++i)
        QCOMPARE(char(first.at(i) ^ second.at(i)), difference);
    QCOMPARE(cipher.decryptToText(first), plain);
    QCOMPARE(cipher.decryptToText(second), plain);
}

// plainCipher is used so that no checksum rejects the change and no compression moves bytes
// around. Flipping bit 0x40 of byte 3 + i must alter exactly plain bytes i and i + 1 and leave the
// length alone. For the 16-byte text the loop stops at i = 14, so i + 1 is still a plain byte.
void TestPasswordCipher::alteredByteCorruptsItAndTheNext()
{
    PasswordCipher cipher = plainCipher();
    const QByteArray plain("0123456789abcdef");
    const QByteArray bytes = cipher.encrypt(plain);
    // Body position 1 + i holds plain byte i.
    for (int i = 0; i + 1 < plain.size(); ++i) {
        QByteArray altered = bytes;
        altered[3 + i] = char(altered.at(3 + i) ^ 0x40);
        const QByteArray result = cipher.decrypt(altered);
        QCOMPARE(result.size(), plain.size());
        for (int j = 0; j < plain.size(); ++j)
            QCOMPARE(result.at(j) != plain.at(j), j == i || j == i + 1);
    }

    // With the default checksum, plain bytes start at index 5, after version, flags, random byte
    // and the 2-byte checksum, so index 6 holds plain byte 1. One flipped bit there must make
    // decrypt return nothing and report IntegrityFailed.
    PasswordCipher checked(PasswordCipher::ProgramKey);
    QByteArray altered = checked.encrypt(plain);
    altered[6] = char(altered.at(6) ^ 0x01);
    QVERIFY(checked.decrypt(altered).isEmpty());
    QCOMPARE(checked.lastError(), PasswordCipher::IntegrityFailed);
}

// A default-constructed cipher has no key, and each of the four calls logs "No key set." once. The
// four ignoreMessage calls must match those messages exactly. lastError stays NoKey until setKey,
// after which the known answer decrypts.
void TestPasswordCipher::noKey()
{
    PasswordCipher cipher;
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(cipher.encrypt(QByteArray("pw")).isEmpty());
    QCOMPARE(cipher.lastError(), PasswordCipher::NoKey);
    QVERIFY(cipher.encryptToText(QStringLiteral("pw")).isEmpty());
    QVERIFY(cipher.decrypt(QString::fromLatin1(SecretText)).isEmpty());
    QVERIFY(cipher.decryptToText(QString::fromLatin1(SecretText)).isEmpty());
    QCOMPARE(cipher.lastError(), PasswordCipher::NoKey);

    cipher.setKey(PasswordCipher::ProgramKey);
    QCOMPARE(cipher.decryptToText(QString::fromLatin1(SecretText)), QStringLiteral("secret"));
    QCOMPARE(cipher.lastError(), PasswordCipher::NoError);
}

// Each row holds raw cipher bytes, the key to read them with and the expected lastError; every row
// expects an empty result. The NoError rows are inputs that yield no password without counting as
// an error: a lone version byte, a bare header, and bodies that qUncompress cannot unpack.
void TestPasswordCipher::failures_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<int>("error");

    const quint64 key = PasswordCipher::ProgramKey;
    const int badVersion = PasswordCipher::BadVersion;
    const int integrity = PasswordCipher::IntegrityFailed;
    const int none = PasswordCipher::NoError;
    const QByteArray secret = QByteArray::fromBase64(SecretText);

    // plainCipher output carries no integrity field and no compressed body, so withFlags can set
    // any flag combination on it afterwards.
    PasswordCipher plain = plainCipher();
    const QByteArray fiveBytes = plain.encrypt(QByteArray("12345"));
    const QByteArray empty = plain.encrypt(QByteArray());

    QTest::newRow("empty input") << QByteArray() << key << badVersion;
    QTest::newRow("hand-typed password") << QByteArray::fromBase64("hunter22") << key << badVersion;
    QTest::newRow("version byte only") << QByteArray("\x03", 1) << key << none;
    QTest::newRow("header, flags 0x00") << QByteArray::fromBase64("AwA=") << key << none;
    QTest::newRow("header, flags 0x02") << QByteArray::fromBase64("AwI=") << key << integrity;
    // The empty text from plainCipher ends right after the random byte, so once the checksum bit
    // is set there are no checksum bytes to read.
    QTest::newRow("checksum, no bytes after random byte")
        << withFlags(empty, 0x02) << key << integrity;
    // Only five bytes follow the random byte, fewer than the 20 that a hash field needs.
    QTest::newRow("hash, 5 bytes after random byte")
        << withFlags(fiveBytes, 0x04) << key << integrity;
    // Under a different key the ascii known answer, which carries a checksum, no longer passes its
    // check.
    QTest::newRow("other key") << secret << Q_UINT64_C(0x0123456789ABCDEF) << integrity;
    // Once the compression bit is set, the plain bytes go to qUncompress unchanged, and Qt reads
    // their first four bytes as the big-endian expected size, here 0xFFFFFFFF.
    QTest::newRow("length header beyond any stream")
        << withFlags(plain.encrypt(QByteArray("\xFF\xFF\xFF\xFFxyz")), 0x01) << key << none;
    // A declared size of 8 followed by eight bytes that are not zlib data, so qUncompress warns;
    // failures() expects that warning by matching this row's tag.
    QTest::newRow("corrupt compressed data")
        << withFlags(plain.encrypt(QByteArray("\x00\x00\x00\x08notzlib!", 12)), 0x01) << key
        << none;
}

// Each row is read twice, once as raw bytes and once as the Base64 text of those bytes. The
// expected warnings are registered inside the loop, because each ignoreMessage covers only one
// message.
void TestPasswordCipher::failures()
{
    QFETCH(QByteArray, input);
    QFETCH(quint64, key);
    QFETCH(int, error);

    PasswordCipher cipher(key);
    // Both the byte and the text form, each with its expected warning.
    for (int form = 0; form < 2; ++form) {
        if (error == PasswordCipher::BadVersion)
            QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
        // Only the row whose tag starts with "corrupt" expects a warning from qUncompress.
        if (QByteArray(QTest::currentDataTag()).startsWith("corrupt"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^qUncompress")));
        const QByteArray result = form == 0 ? cipher.decrypt(input)
                                            : cipher.decrypt(QString::fromLatin1(input.toBase64()));
        QVERIFY(result.isEmpty());
        QCOMPARE(int(cipher.lastError()), error);
    }
}

// Feeds malformed input to decrypt and requires only that each call either reports NoError or
// returns nothing. The fixed seed gives every run the same inputs, the quiet handler keeps
// thousands of warnings out of the log, and the previous handler is put back at the end.
void TestPasswordCipher::fuzz()
{
    const QtMessageHandler previous = qInstallMessageHandler(quietHandler);
    QRandomGenerator random(20261212);
    PasswordCipher cipher(PasswordCipher::ProgramKey);
    const auto check = [&cipher](const QByteArray &result) {
        return cipher.lastError() == PasswordCipher::NoError || result.isEmpty();
    };

    // Every prefix of valid cipher texts of each kind.
    for (int mode = 0; mode < 3; ++mode) {
        PasswordCipher writer(PasswordCipher::ProgramKey);
        writer.setCompressionMode(PasswordCipher::CompressionAlways);
        writer.setIntegrityMode(PasswordCipher::IntegrityMode(mode));
        const QByteArray full = writer.encrypt(QByteArray(200, 'z'));
        for (qsizetype n = 0; n <= full.size(); ++n) {
            const QByteArray prefix = full.left(n);
            QVERIFY(check(cipher.decrypt(prefix)));
            QVERIFY(check(cipher.decrypt(QString::fromLatin1(prefix.toBase64().left(n)))));
        }
    }

    // Random bytes, half of them with a valid version byte.
    for (int round = 0; round < 20000; ++round) {
        // Each round uses 0 to 63 random bytes, and odd rounds set byte 0 to 0x03 so the input
        // gets past the version byte into flag and body handling.
        QByteArray bytes(random.bounded(64), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        if (!bytes.isEmpty() && (round & 1))
            bytes[0] = 0x03;
        QVERIFY(check(cipher.decrypt(bytes)));
        // The text form uses random characters below U+3000, most of them outside the Base64
        // alphabet, so they are skipped by the decoder.
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(ushort(random.bounded(0x3000)));
        QVERIFY(check(cipher.decrypt(text)));
    }
    qInstallMessageHandler(previous);
}

// Generates a main() that runs these tests without a GUI application.
QTEST_GUILESS_MAIN(TestPasswordCipher)
#include "tst_passwordcipher.moc"
