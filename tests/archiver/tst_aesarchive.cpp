// WinZip AES-256 (AE-2) archives: written by the library and read back by
// 7-Zip and bsdtar with the right password and refused with a wrong one;
// read by our own reader and self-extractor, which refuse tampered entries;
// and the key derivation and encryption checked against archives 7-Zip makes.

#include "aesentryencryption.h"
#include "archivecheck.h"
#include "archivefixture.h"
#include "externaltool.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QtEndian>

namespace {

// Engine switches for a plain zip and a self-extracting archive; writeArchive picks the archive
// name by comparing kind with kSfx.
const QString kZip = QStringLiteral("-tzip");
// The Linux module, whose archives the tests run.
const QString kSfx = QStringLiteral("-sfx7zlinux.sfx");
// The password holds blanks, so passwordOption quotes it and every engine command in these tests
// uses the quoted form.
const QString kPassword = QStringLiteral("correct horse battery");

// Where one entry's data lies in an archive, found through the central
// directory (offsets from the start of the file).
struct EntryData
{
    // Offset of the local header as the central directory records it; -1 when no entry matched.
    qsizetype localHeader = -1;
    // First byte of the entry's data after its local header, name and extra field; it stays -1
    // when no entry matched, which is why the tests check start > 0.
    qsizetype start = -1;
    // Compressed size from the central directory; for an AES entry it includes the salt, the
    // verifier and the code, as encryptionMatchesSevenZip checks.
    qsizetype size = 0;
    quint16 method = 0;
    quint16 flags = 0;
    // Extra field of the local header, not that of the central directory.
    QByteArray extra;
};

// Scans for every central directory signature PK\x01\x02 and returns the first whose name matches
// exactly; a hit inside entry data is passed over when the bytes at its name position differ.
EntryData findEntry(const QByteArray &archive, const QByteArray &name)
{
    EntryData entry;
    const auto le16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(archive.constData() + at);
    };
    const auto le32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(archive.constData() + at);
    };
    for (qsizetype at = archive.indexOf("PK\x01\x02"); at >= 0;
         at = archive.indexOf("PK\x01\x02", at + 4)) {
        // A central directory header has 46 fixed bytes with the name length at offset 28; a hit
        // too close to the end is skipped before any of its fields are read.
        if (at + 46 > archive.size() || archive.mid(at + 46, le16(at + 28)) != name)
            continue;
        // The central header holds the compressed size at 20, the local header offset at 42, the
        // flags at 8 and the method at 10; only these 32-bit and 16-bit fields are read.
        entry.size = qsizetype(le32(at + 20));
        entry.localHeader = qsizetype(le32(at + 42));
        entry.flags = le16(at + 8);
        entry.method = le16(at + 10);
        const qsizetype local = entry.localHeader;
        // A local header has 30 fixed bytes, with the name length at 26 and the extra length at
        // 28. Its own lengths are used, since the local extra field can differ from the central
        // one.
        entry.extra = archive.mid(local + 30 + le16(local + 26), le16(local + 28));
        // For example, a local header at 0 with a 9-byte name and an 11-byte extra field puts the
        // data at 30 + 9 + 11 = 50.
        entry.start = local + 30 + le16(local + 26) + le16(local + 28);
        return entry;
    }
    return entry;
}

// Makes a WinZip AES-256 archive with 7-Zip from files of the fixture's
// source folder; returns an empty text or what failed.
QString sevenZipArchive(const ArchiveFixture &fixture, const QString &archive, const QString &level,
                        const QString &password, const QStringList &names)
{
    // 7-Zip runs in the source folder so that entries get the relative names given; level chooses
    // stored (-mx=0) or deflated.
    const ExternalTool::Result made = ExternalTool::run(
        QStringLiteral("7zz"),
        QStringList{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
                    level, QStringLiteral("-p") + password, archive} +
            names,
        QByteArray(), fixture.source());
    // Empty text on success, else all of 7-Zip's output.
    return made.exitCode == 0 ? QString() : QString::fromUtf8(made.output);
}

} // namespace

// Every test builds its own ArchiveFixture, so archives and extracted files of one test never meet
// those of another; only m_library is shared.
class AesArchiveTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readersOpenAesArchive_data();
    void readersOpenAesArchive();
    void entriesCarryTheAesFields();
    void everyEntryOfALargeDirectoryIsMarked();
    void tamperedEntryIsRefused_data();
    void tamperedEntryIsRefused();
    void encryptionMatchesSevenZip_data();
    void encryptionMatchesSevenZip();
    void readerOpensSevenZipArchive_data();
    void readerOpensSevenZipArchive();

private:
    QString writeArchive(ArchiveFixture &fixture, const QString &kind,
                         const QMap<QString, QByteArray> &files);
    int test(const QString &archive, const QString &password, QString *report = nullptr) const;

    SevenZipLibrary m_library;
};

void AesArchiveTest::initTestCase()
{
    // A missing library fails the run here, with the loader's reason, before any test calls
    // through m_library.
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
}

QString AesArchiveTest::writeArchive(ArchiveFixture &fixture, const QString &kind,
                                     const QMap<QString, QByteArray> &files)
{
    // QMap walks its keys in sorted order, and writeList gets the same sorted keys. Any failure
    // returns an empty text, which callers check with QVERIFY.
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!fixture.addFile(file.key(), file.value()))
            return QString();
    }
    if (!fixture.writeList(files.keys(), true))
        return QString();
    const QString archive =
        fixture.output() + (kind == kSfx ? QStringLiteral("/B.exe") : QStringLiteral("/B.zip"));
    const QString options =
        ArchiveFixture::passwordOption(kPassword) + QStringLiteral(" -mem=AES256 -scsUTF-8");
    const int code = m_library.run(fixture.commandLine(kind, archive, options).toUtf8());
    return code == SEVENZIP_OK ? archive : QString();
}

int AesArchiveTest::test(const QString &archive, const QString &password, QString *report) const
{
    // The library's t command tests the archive with the given password, quoted by passwordOption
    // when it holds blanks.
    const QString command =
        QStringLiteral("t \"%1\" %2").arg(archive, ArchiveFixture::passwordOption(password));
    return m_library.run(command.toUtf8(), report);
}

void AesArchiveTest::readersOpenAesArchive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("large");
    QTest::newRow("zip") << kZip << false;
    QTest::newRow("self-extracting") << kSfx << false;
    // Larger than one deflate buffer: chunks deflated in parallel, encrypted
    // as they are written.
    QTest::newRow("zip, file in chunks") << kZip << true;
}

void AesArchiveTest::readersOpenAesArchive()
{
    QFETCH(QString, kind);
    QFETCH(bool, large);
    ArchiveFixture fixture;
    // Compressible text, incompressible bytes, an empty file and a 17-byte file in a non-ASCII
    // folder whose name holds a blank.
    QMap<QString, QByteArray> files{
        {QStringLiteral("prose.txt"), ArchiveFixture::text(500)},
        {QStringLiteral("noise.bin"), ArchiveFixture::randomBytes(40000)},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("日本語/odd size.txt"), QByteArray(17, 'a')},
    };
    // About 17 MB in one entry: roughly 7 MB of text, then 6 MiB of random bytes, then about 3.5
    // MB more text.
    if (large)
        files.insert(QStringLiteral("large.dat"), ArchiveFixture::text(200000) +
                                                      ArchiveFixture::randomBytes(6 * 1024 * 1024) +
                                                      ArchiveFixture::text(100000));
    const QString archive = writeArchive(fixture, kind, files);
    QVERIFY(!archive.isEmpty());

    for (const auto reader : {ArchiveCheck::Reader::SevenZip, ArchiveCheck::Reader::Bsdtar}) {
        // The folder name comes from the reader comparison, so each reader extracts into its own
        // folder.
        const QString folder =
            fixture.root() + QStringLiteral("/x%1").arg(reader == ArchiveCheck::Reader::SevenZip);
        const QString failure = ArchiveCheck::extractWith(reader, archive, kPassword, folder);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            QVERIFY2(readFile(folder + QLatin1Char('/') + file.key()) == file.value(),
                     qPrintable(file.key()));
        // A wrong password gets its own folder, so nothing left over from the right password can
        // pass the check below.
        const QString wrong = ArchiveCheck::extractWith(
            reader, archive, kPassword + QLatin1Char('x'), folder + QStringLiteral("-wrong"));
        QVERIFY2(!wrong.isEmpty(), "a wrong password was accepted");
        // Whatever the reader left there, prose.txt must not hold the original text.
        QVERIFY(readFile(folder + QStringLiteral("-wrong/prose.txt")) !=
                files.value(QStringLiteral("prose.txt")));
    }

    QString report;
    QCOMPARE(test(archive, kPassword, &report), SEVENZIP_OK);
    // 7-Zip's report counts the files: "Files: 5," with the large entry, else "Files: 4,".
    QVERIFY2(report.contains(QStringLiteral("Files: %1,").arg(files.size())), qPrintable(report));
    // The library itself, not only the outside readers, must tell a wrong password apart.
    QCOMPARE(test(archive, kPassword + QLatin1Char('x')), SEVENZIP_ERROR_WRONG_PASSWORD);
}

void AesArchiveTest::entriesCarryTheAesFields()
{
    ArchiveFixture fixture;
    const QString archive =
        writeArchive(fixture, kZip,
                     {{QStringLiteral("prose.txt"), ArchiveFixture::text(300)},
                      {QStringLiteral("noise.bin"), ArchiveFixture::randomBytes(5000)}});
    QVERIFY(!archive.isEmpty());
    const QString listing = ArchiveCheck::technicalListing(archive, kPassword);
    // Exactly one AES-256 mention per entry in the technical listing, and no ZipCrypto at all.
    QCOMPARE(listing.count(QStringLiteral("AES-256")), 2);
    QVERIFY2(!listing.contains(QStringLiteral("ZipCrypto")), qPrintable(listing));

    const QByteArray bytes = readFile(archive);
    // Each name with the method expected inside its AES field: 8 (deflate) for the text, 0
    // (stored) for the random bytes.
    for (const auto &[name, method] :
         {std::pair{QByteArray("prose.txt"), 8}, std::pair{QByteArray("noise.bin"), 0}}) {
        const EntryData entry = findEntry(bytes, name);
        QVERIFY(entry.start > 0);
        // Method 99 and flag bit 0 (encrypted) in the central directory; offset 8 of the local
        // header must hold method 99 too.
        QCOMPARE(entry.method, quint16(99));
        QCOMPARE(entry.flags & 1, 1);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + entry.localHeader + 8),
                 quint16(99));
        // Offset 14 of the local header is the CRC, which must be zero under AE-2.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + entry.localHeader + 14), 0u);
        // The AES extra field starts with header ID 0x9901 and data size 7, both little-endian.
        const qsizetype field = entry.extra.indexOf("\x01\x99\x07\x00");
        QVERIFY(field >= 0);
        // Its data holds vendor version 2 (AE-2), vendor ID "AE" and strength 3 (AES-256); the
        // literal is split because \x00AE would read as a single hex escape.
        QCOMPARE(entry.extra.mid(field + 4, 5), QByteArray("\x02\x00"
                                                           "AE\x03",
                                                           5));
        // The two bytes after the strength hold the real compression method.
        QCOMPARE(qFromLittleEndian<quint16>(entry.extra.constData() + field + 9), quint16(method));
    }
    // Each entry has its own salt.
    QVERIFY(bytes.mid(findEntry(bytes, "prose.txt").start, 16) !=
            bytes.mid(findEntry(bytes, "noise.bin").start, 16));
}

void AesArchiveTest::everyEntryOfALargeDirectoryIsMarked()
{
    // The central directory is marked in pieces of 1 MiB: entries on both
    // sides of the piece boundary (and one cut by it) must all get method 99
    // and the encryption flag. Long names make the directory of a few
    // hundred entries larger than a piece.
    ArchiveFixture fixture;
    QString deep;
    // Seven levels of 200 letters plus a slash make a 1407-character path, so 800 names of over
    // 1400 bytes put the central directory above 1.1 MB, past one 1 MiB piece.
    for (int level = 0; level < 7; ++level)
        deep += QString(200, QChar(u'a' + level)) + QLatin1Char('/');
    QMap<QString, QByteArray> files;
    // Each file's content is its own number, so a mixed-up entry shows on extraction.
    for (int i = 0; i < 800; ++i)
        files.insert(deep + QStringLiteral("file %1.txt").arg(i), QByteArray::number(i));
    const QString archive = writeArchive(fixture, kZip, files);
    QVERIFY(!archive.isEmpty());
    const QString listing = ArchiveCheck::technicalListing(archive, kPassword);
    // Every one of the 800 entries must be listed as AES-256.
    QCOMPARE(int(listing.count(QStringLiteral("AES-256"))), int(files.size()));
    const QString folder = fixture.root() + QStringLiteral("/x");
    const QString failure =
        ArchiveCheck::extractWith(ArchiveCheck::Reader::SevenZip, archive, kPassword, folder);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        QVERIFY2(readFile(folder + QLatin1Char('/') + file.key()) == file.value(),
                 qPrintable(file.key()));
    // The library's own test must also pass over the whole directory.
    QCOMPARE(test(archive, kPassword), SEVENZIP_OK);
}

void AesArchiveTest::tamperedEntryIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fromEnd");
    // A stored entry has no CRC under AE-2, so only the authentication code
    // can notice the change.
    QTest::newRow("stored data") << QStringLiteral("noise.bin") << 500;
    // The deflated entry is changed 300 bytes before its end, inside the data and ahead of the
    // final 10-byte code.
    QTest::newRow("deflated data") << QStringLiteral("prose.txt") << 300;
    // Three bytes before the end lies within the last 10 bytes, which hold the authentication code
    // itself.
    QTest::newRow("authentication code") << QStringLiteral("noise.bin") << 3;
}

void AesArchiveTest::tamperedEntryIsRefused()
{
    QFETCH(QString, name);
    QFETCH(int, fromEnd);
    ArchiveFixture fixture;
    const QMap<QString, QByteArray> files{
        {QStringLiteral("prose.txt"), ArchiveFixture::text(2000)},
        {QStringLiteral("noise.bin"), ArchiveFixture::randomBytes(30000)},
        {QStringLiteral("other.txt"), "untouched\n"},
    };
    // Self-extracting, so that the same archive can later run as its own extractor.
    const QString archive = writeArchive(fixture, kSfx, files);
    QVERIFY(!archive.isEmpty());
    QByteArray bytes = readFile(archive);
    const EntryData entry = findEntry(bytes, name.toUtf8());
    // The entry must be longer than fromEnd, so the flipped byte lies inside its data.
    QVERIFY(entry.start > 0 && entry.size > fromEnd);
    // Flips bit 0x20 of one byte; for noise.bin with fromEnd 500, that is the byte 500 before the
    // end of its data.
    bytes[entry.start + entry.size - fromEnd] ^= 0x20;
    QVERIFY(writeFile(archive, bytes));

    QString report;
    // The library must report damaged data and name the entry in its report.
    QCOMPARE(test(archive, kPassword, &report), SEVENZIP_ERROR_DAMAGED_DATA);
    QVERIFY2(report.contains(name), qPrintable(report));

    const QString folder = fixture.root() + QStringLiteral("/restored");
    // The archive runs as a program with -d and the target folder, and reads the password, ended
    // by a newline, from stdin.
    const ExternalTool::Result result = ExternalTool::run(
        archive, {QStringLiteral("-d"), folder}, kPassword.toUtf8() + '\n', fixture.root());
    // Exit code 1 is expected, with the tampered entry missing and other.txt restored intact.
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + name));
    QCOMPARE(readFile(folder + QStringLiteral("/other.txt")), QByteArray("untouched\n"));
    // Only the tampered entry may be missing: 3 entries less 1 leaves 2 in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             files.size() - 1);
}

void AesArchiveTest::encryptionMatchesSevenZip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("short password, one partial block")
        << QStringLiteral("PASS") << QByteArray("known answer\n");
    // Longer than SHA-1's block, so HMAC hashes the key first.
    QTest::newRow("password longer than a hash block")
        << QString(70, QLatin1Char('k')) << QByteArray(1000, 'z');
    // 40 lines of text span several 16-byte AES blocks.
    QTest::newRow("several blocks") << QStringLiteral("pass word") << ArchiveFixture::text(40);
}

// 7-Zip stores the entry (-mx=0), so its data is the plaintext encrypted:
// the same salt must give the same verifier, ciphertext and code here.
void AesArchiveTest::encryptionMatchesSevenZip()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, content);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("kat.txt"), content));
    const QString archive = fixture.root() + QStringLiteral("/kat.zip");
    const QString made = sevenZipArchive(fixture, archive, QStringLiteral("-mx=0"), password,
                                         {QStringLiteral("kat.txt")});
    QVERIFY2(made.isEmpty(), qPrintable(made));

    const QByteArray bytes = readFile(archive);
    // 7-Zip's archive is read with the same parser as the library's own archives.
    const EntryData entry = findEntry(bytes, "kat.txt");
    QVERIFY(entry.start > 0);
    QCOMPARE(entry.method, quint16(99));
    // Stored data is the plaintext plus the AES overhead: 16 bytes of salt and 2 of verifier
    // before it and 10 bytes of code after it, as the slices below take them.
    QCOMPARE(entry.size, content.size() + AesEntryEncryption::kOverhead);
    const QByteArray data = bytes.mid(entry.start, entry.size);

    AesEntryEncryption encryption;
    QByteArray header;
    // Reusing 7-Zip's salt gives the same derived key, so start must produce the same 18 bytes of
    // salt and verifier.
    encryption.start(password.toUtf8(), data.left(16), &header);
    QCOMPARE(header.toHex(), data.left(18).toHex());
    QByteArray encrypted = content;
    // In two uneven pieces, as the writer hands over chunks.
    const qsizetype half = encrypted.size() / 2 + 1;
    encryption.encrypt(encrypted.data(), half);
    encryption.encrypt(encrypted.data() + half, encrypted.size() - half);
    // Comparing hex strings makes a mismatch print readably.
    QCOMPARE(encrypted.toHex(), data.mid(18, content.size()).toHex());
    // The last 10 bytes of the entry hold the authentication code, which must match after both
    // pieces are encrypted.
    QCOMPARE(encryption.code().toHex(), data.right(10).toHex());
}

void AesArchiveTest::readerOpensSevenZipArchive_data()
{
    QTest::addColumn<QString>("level");
    // Stored and deflated 7-Zip archives must both open in the library.
    QTest::newRow("stored") << QStringLiteral("-mx=0");
    QTest::newRow("deflated") << QStringLiteral("-mx=5");
}

void AesArchiveTest::readerOpensSevenZipArchive()
{
    QFETCH(QString, level);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("a.txt"), ArchiveFixture::text(300)));
    QVERIFY(fixture.addFile(QStringLiteral("b.bin"), ArchiveFixture::randomBytes(20000)));
    const QString archive = fixture.root() + QStringLiteral("/seven.zip");
    const QString made = sevenZipArchive(fixture, archive, level, kPassword,
                                         {QStringLiteral("a.txt"), QStringLiteral("b.bin")});
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QString report;
    QCOMPARE(test(archive, kPassword, &report), SEVENZIP_OK);
    // Both entries must be counted.
    QVERIFY2(report.contains(QStringLiteral("Files: 2,")), qPrintable(report));
    // Another password must be refused with the wrong-password code, not a damage code.
    QCOMPARE(test(archive, QStringLiteral("not it")), SEVENZIP_ERROR_WRONG_PASSWORD);
}

QTEST_GUILESS_MAIN(AesArchiveTest)
#include "tst_aesarchive.moc"
