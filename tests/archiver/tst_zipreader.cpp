// The archive reader (archiver/reader) and the archiver's "t" command built
// on it. Archives written by this library, zip, 7zz and bsdtar are read back
// entry by entry and compared with the files they were made from; archives
// damaged on purpose (and refused by unzip too) give the matching error and
// name the damaged entry.

#include "archivefixture.h"
#include "engine/entryname.h"
#include "externaltool.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"
#include "testsupport.h"
#include "zipreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How an archive of the test tree is made.
enum Maker
{
    // Ours and OursSelfExtracting write the tree through the loaded library (writeOurs). Shell
    // runs the row's command through sh, so only Shell rows carry a command.
    Ours,
    OursSelfExtracting,
    Shell
};

// What is done to a good archive before it is tested.
enum Damage
{
    // damage() applies each value to a good archive. The two Flip kinds XOR one byte 100 bytes
    // into an entry's data, the two Cut kinds shorten the file, and the rest edit a header field
    // or replace or remove the file.
    FlipStoredData,
    FlipDeflatedData,
    CutAtTheEnd,
    CutInHalf,
    NoDamage,
    // The header kinds find their fields from the end record's directory offset, so they only work
    // on an archive with no comment after the end record.
    CentralSignature,
    DirectoryOffset,
    EntryCount,
    LocalSignature,
    NotAnArchive,
    // Missing removes the file instead of writing it back, so damagedArchives skips the unzip
    // check for it.
    Missing
};

// What the reader gave for one entry.
struct ReadEntry
{
    // Holds the bytes appended by collect across however many calls extraction makes for this
    // entry.
    QByteArray data;
    // Zero when the archive records no Unix mode; readsArchives compares the mode only when it is
    // non-zero.
    quint32 mode = 0;
    // mtime counts only when hasTime is set; readsArchives compares the time only then.
    bool hasTime = false;
    qint64 mtime = 0;
    bool utf8 = false;
    bool encrypted = false;
};

// The first failure met while reading a whole archive.
struct ReadResult
{
    // readArchive turns the end of iteration into ZIPREADER_OK, so OK here means every entry was
    // listed and extracted.
    int status = ZIPREADER_OK;
    // Set only when extracting an entry fails. It stays empty for failures in opening the archive
    // or in stepping to the next entry.
    QByteArray failedEntry;
    // Comes from the open call's buffer, but readArchive replaces it with the reader's own error
    // detail when iteration ends with anything other than the end.
    QString detail;
    // Read once after a successful open; readsArchives only checks whether it is non-zero, not its
    // size.
    quint64 shift = 0;
    // Keyed by the raw name bytes, and QMap::insert replaces, so a name appearing twice would keep
    // only the entry read last.
    QMap<QByteArray, ReadEntry> entries;
};

// Extraction callback: context is the QByteArray passed to zipreader_extract. Each chunk is
// appended to it, and the callback always returns 0.
int collect(void *context, const unsigned char *data, size_t size)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(data),
                                               qsizetype(size));
    return 0;
}

// Copies exactly name_length bytes instead of stopping at a NUL, so names holding any byte (as in
// namesAreBytes) come through unchanged.
QByteArray entryName(const zipreader_entry *entry)
{
    return QByteArray(reinterpret_cast<const char *>(entry->name), qsizetype(entry->name_length));
}

// Opens the archive and reads every entry, stopping at the first failure.
ReadResult readArchive(const QString &archive, const QByteArray &password)
{
    ReadResult result;
    zipreader *reader = nullptr;
    // Starts out empty so that detail converts to empty text if the open call writes nothing into
    // the buffer.
    char detail[256] = "";
    result.status =
        zipreader_open_path(&reader, QFile::encodeName(archive).constData(), detail, sizeof detail);
    result.detail = QString::fromUtf8(detail);
    // When the open fails, the reader is neither used nor closed; the result carries the open
    // status and the open detail.
    if (result.status != ZIPREADER_OK)
        return result;
    result.shift = zipreader_offset_shift(reader);
    // A password is set only when it is non-empty. An empty test password therefore leaves the
    // reader with no password at all, which the "no password" row relies on.
    if (!password.isEmpty())
        zipreader_set_password(reader, password.constData(), size_t(password.size()));
    const zipreader_entry *entry = nullptr;
    // The condition stores the status on every turn, so the loop ends either on the end marker or
    // on the first error from stepping through entries.
    while ((result.status = zipreader_next(reader, &entry)) == ZIPREADER_OK) {
        ReadEntry read;
        read.mode = entry->unix_mode;
        read.hasTime = entry->has_mtime != 0;
        read.mtime = entry->mtime;
        read.utf8 = entry->utf8 != 0;
        read.encrypted = entry->encrypted != 0;
        // Each entry is extracted before moving to the next, so a damaged entry stops the walk
        // with its name recorded.
        result.status = zipreader_extract(reader, entry, collect, &read.data);
        if (result.status != ZIPREADER_OK) {
            result.failedEntry = entryName(entry);
            break;
        }
        // Only entries that extracted without error reach the map.
        result.entries.insert(entryName(entry), read);
    }
    // Reaching the end is the only success. Any other status keeps its code and takes the reader's
    // own error detail, which overwrites the detail from the open call.
    if (result.status == ZIPREADER_END)
        result.status = ZIPREADER_OK;
    else
        result.detail = QString::fromUtf8(zipreader_error_detail(reader));
    // Reached on every path after a successful open, whether the walk ended at the end or on an
    // error.
    zipreader_close(reader);
    return result;
}

// Lines differ only by their number, so the text deflates well. Each line is 38 bytes plus its
// digits, so text(3000) is 124890 bytes and text(10) is 390.
QByteArray text(int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "line " + QByteArray::number(i) + " of some text that deflates well\n";
    return bytes;
}

// The test tree, in list order: a deflated file, an incompressible one larger
// than the reader's buffers, an empty one and one in nested folders.
const QList<QPair<QString, QByteArray>> &treeFiles()
{
    // Built once per run, so makeTree and every comparison use the same random bytes.
    static const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("text.txt"), text(3000)},
        {QStringLiteral("random.bin"), ArchiveFixture::randomBytes(300000)},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("sub/deep/n.txt"), "nested\n"}};
    return files;
}

// Stops at the first file the fixture cannot add; otherwise it writes the list with the names in
// treeFiles order.
bool makeTree(ArchiveFixture &fixture)
{
    QStringList names;
    for (const auto &file : treeFiles()) {
        if (!fixture.addFile(file.first, file.second))
            return false;
        names << file.first;
    }
    return fixture.writeList(names, true);
}

// Runs a shell command in the source folder; $0 is the archive, $1 the
// password, $2 the self-extractor module.
bool runShell(const ArchiveFixture &fixture, const QString &command, const QString &archive,
              const QByteArray &password, QByteArray *output)
{
    // sh assigns the arguments after the -c command to $0, $1 and $2 in order: the archive, the
    // password, and the 7z.sfx module from the binary folder.
    const ExternalTool::Result result =
        ExternalTool::run(QStringLiteral("sh"),
                          {QStringLiteral("-c"), command, archive, QString::fromUtf8(password),
                           QStringLiteral(VW_BIN_DIR "/7z.sfx")},
                          QByteArray(), fixture.source());
    *output = result.output;
    return result.exitCode == 0;
}

// Where the data of an entry starts, from its local header.
qint64 dataOffset(const QString &archive, const QByteArray &name)
{
    // The reader is opened only to find the entry's local header offset. The raw file is then read
    // to step over the header's name and extra field.
    zipreader *reader = nullptr;
    if (zipreader_open_path(&reader, QFile::encodeName(archive).constData(), nullptr, 0) !=
        ZIPREADER_OK)
        return -1;
    qint64 local = -1;
    const zipreader_entry *entry = nullptr;
    // Stops at the first entry with a matching name.
    while (local < 0 && zipreader_next(reader, &entry) == ZIPREADER_OK) {
        if (entryName(entry) == name)
            local = qint64(entry->local_header_offset);
    }
    zipreader_close(reader);
    const QByteArray bytes = readFile(archive);
    // Returns -1 when the name is not found or when the 30-byte fixed part of the local header
    // would run past the end of the file.
    if (local < 0 || local + 30 > bytes.size())
        return -1;
    // Local header fields are little-endian. The name length sits at offset 26 and the extra field
    // length at offset 28.
    const auto le16 = [&bytes](qint64 at) {
        return qint64(uchar(bytes.at(at))) | qint64(uchar(bytes.at(at + 1))) << 8;
    };
    // For example, a header at 0 with a 10-byte name and no extra field gives data starting at 30
    // + 10 + 0 = 40.
    return local + 30 + le16(local + 26) + le16(local + 28);
}

// Adds to a little-endian field of `width` bytes.
void addTo(QByteArray *bytes, qint64 at, int width, quint32 amount)
{
    // Reads, adds to and writes back only `width` bytes, so the sum wraps within the field: 0xffff
    // plus 1 in a 2-byte field gives 0.
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value |= quint32(uchar(bytes->at(at + i))) << (8 * i);
    value += amount;
    for (int i = 0; i < width; ++i)
        (*bytes)[at + i] = char((value >> (8 * i)) & 0xff);
}

// Applies the damage to the archive file (our archives have no comment, so
// the end record is the last 22 bytes).
bool damage(const QString &archive, Damage kind)
{
    QByteArray bytes = readFile(archive);
    // Assumes the 22-byte end record is last. Its central directory offset is the 4 bytes at
    // offset 16 of that record.
    const qint64 end = bytes.size() - 22;
    const qint64 directory =
        qint64(uchar(bytes.at(end + 16))) | qint64(uchar(bytes.at(end + 17))) << 8 |
        qint64(uchar(bytes.at(end + 18))) << 16 | qint64(uchar(bytes.at(end + 19))) << 24;
    switch (kind) {
    case FlipStoredData:
    case FlipDeflatedData: {
        // The stored case uses random.bin (incompressible) and the deflated case text.txt. The
        // offset is found in the file still on disk, which matches `bytes` because nothing has
        // been written yet.
        const qint64 at = dataOffset(archive, kind == FlipStoredData ? "random.bin" : "text.txt");
        if (at < 0)
            return false;
        // Inverts alternate bits of data byte 100, which lies inside both entries since each is
        // far longer than that.
        bytes[at + 100] = char(bytes.at(at + 100) ^ 0x55);
        break;
    }
    case CutAtTheEnd:
        // Dropping 10 bytes cuts into the end record itself, so the record can no longer be found
        // at the end.
        bytes.chop(10);
        break;
    case CutInHalf:
        bytes.truncate(bytes.size() / 2);
        break;
    case NoDamage:
        break;
    case CentralSignature: {
        // The second central header.
        const qint64 second = bytes.indexOf("PK\x01\x02", directory + 4);
        if (second < 0)
            return false;
        // Replacing the third byte leaves a record that no longer starts with the central header
        // signature.
        bytes[second + 2] = 'X';
        break;
    }
    case DirectoryOffset:
        // Adding 0x10000000 moves the directory offset 256 MiB further on, past the end of these
        // small archives.
        addTo(&bytes, end + 16, 4, 0x10000000);
        break;
    case EntryCount:
        // On this disk and in all.
        addTo(&bytes, end + 8, 2, 1);
        addTo(&bytes, end + 10, 2, 1);
        break;
    case LocalSignature: {
        const qint64 at = dataOffset(archive, "random.bin");
        // Searches backwards from random.bin's data for the nearest local signature, which is that
        // entry's own header.
        const qint64 local = bytes.lastIndexOf("PK\x03\x04", at);
        if (local < 0)
            return false;
        bytes[local + 3] = 'X';
        break;
    }
    case NotAnArchive:
        // Replaces the archive with 390 bytes of text that hold no ZIP records.
        bytes = text(10);
        break;
    case Missing:
        // Returns without writing anything, so the archive stays absent.
        return QFile::remove(archive);
    }
    return writeFile(archive, bytes);
}

} // namespace

class ReaderTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsArchives_data();
    void readsArchives();
    void namesAreBytes_data();
    void namesAreBytes();
    void damagedArchives_data();
    void damagedArchives();
    void emptyArchive();

private:
    // Writes the fixture's tree into `archive` with this library.
    int writeOurs(const ArchiveFixture &fixture, const QString &archive, const QByteArray &password,
                  bool selfExtracting) const;

    // A single instance shared by every test function, both for writing archives and for running
    // the "t" command.
    SevenZipLibrary m_library;
};

void ReaderTest::initTestCase()
{
    // Every later test runs commands through m_library, so a failed load stops the run here and
    // shows the library's reason.
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
}

int ReaderTest::writeOurs(const ArchiveFixture &fixture, const QString &archive,
                          const QByteArray &password, bool selfExtracting) const
{
    // A password adds the password option. Plain ZIP output also asks for ZipCrypto, while the
    // self-extracting kind gets no method option.
    const QString options =
        password.isEmpty() ? QString()
                           : ArchiveFixture::passwordOption(QString::fromUtf8(password)) +
                                 (selfExtracting ? QString() : QStringLiteral(" -mem=ZipCrypto"));
    const QString kind = selfExtracting ? QStringLiteral("-sfx7z.sfx") : QStringLiteral("-tzip");
    // Returns the library's result code, which callers compare with SEVENZIP_OK.
    return m_library.run(
        (fixture.commandLine(kind, archive, options) + QStringLiteral(" -scsUTF-8")).toUtf8());
}

void ReaderTest::readsArchives_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("password");
    // True only where a stub is put in front of the archive and the ZIP's offsets are left as zip
    // wrote them, so the reader must find a non-zero shift.
    QTest::addColumn<bool>("shifted");

    // The leading space lets the names be appended straight after each command; sub brings in the
    // nested file through -r.
    const QString files = QStringLiteral(" text.txt random.bin empty sub");
    QTest::newRow("ours") << int(Ours) << QString() << QByteArray() << false;
    QTest::newRow("ours, ZipCrypto") << int(Ours) << QString() << QByteArray("s3cret é") << false;
    QTest::newRow("ours, self-extracting")
        << int(OursSelfExtracting) << QString() << QByteArray() << false;
    QTest::newRow("ours, self-extracting, ZipCrypto")
        << int(OursSelfExtracting) << QString() << QByteArray("pw") << false;
    QTest::newRow("zip") << int(Shell) << QStringLiteral("zip -qr \"$0\"") + files << QByteArray()
                         << false;
    QTest::newRow("zip -P") << int(Shell) << QStringLiteral("zip -qr -P \"$1\" \"$0\"") + files
                            << QByteArray("zip pass") << false;
    // zip writes to standard output here, so the archive reaches the file through the shell
    // redirect.
    QTest::newRow("zip -P to a pipe (data descriptors)")
        << int(Shell)
        << QStringLiteral("zip -qr -P \"$1\" - ") + files + QStringLiteral(" > \"$0\"")
        << QByteArray("piped") << false;
    QTest::newRow("zip -fz (Zip64 records)")
        << int(Shell) << QStringLiteral("zip -qr -fz \"$0\"") + files << QByteArray() << false;
    QTest::newRow("7zz deflate") << int(Shell)
                                 << QStringLiteral("7zz a -bd -tzip \"$0\"") + files +
                                        QStringLiteral(" > /dev/null")
                                 << QByteArray() << false;
    QTest::newRow("7zz stored") << int(Shell)
                                << QStringLiteral("7zz a -bd -tzip -mx0 \"$0\"") + files +
                                       QStringLiteral(" > /dev/null")
                                << QByteArray() << false;
    QTest::newRow("7zz ZipCrypto")
        << int(Shell)
        << QStringLiteral("7zz a -bd -tzip -mem=ZipCrypto \"-p$1\" \"$0\"") + files +
               QStringLiteral(" > /dev/null")
        << QByteArray("seven") << false;
    QTest::newRow("bsdtar (data descriptors)")
        << int(Shell) << QStringLiteral("bsdtar -a -cf \"$0\"") + files << QByteArray() << false;
    // The self-extractor module is used as the stub. The offsets still count from the start of
    // z.zip, so the row expects a shift.
    QTest::newRow("stub in front, offsets from the ZIP")
        << int(Shell)
        << QStringLiteral("zip -qr z.zip") + files +
               QStringLiteral(" && cat \"$2\" z.zip > \"$0\" && rm z.zip")
        << QByteArray() << true;
    // zip -A adjusts the offsets to the whole file, so no shift is expected.
    QTest::newRow("stub in front, offsets made absolute (zip -A)")
        << int(Shell)
        << QStringLiteral("zip -qr z.zip") + files +
               QStringLiteral(" && cat \"$2\" z.zip > \"$0\" && rm z.zip && zip -qA \"$0\"")
        << QByteArray() << false;
    QTest::newRow("Zip64 records, stub in front, offsets from the ZIP")
        << int(Shell)
        << QStringLiteral("zip -qr -fz z.zip") + files +
               QStringLiteral(" && cat \"$2\" z.zip > \"$0\" && rm z.zip")
        << QByteArray() << true;
}

void ReaderTest::readsArchives()
{
    QFETCH(int, maker);
    QFETCH(QString, command);
    QFETCH(QByteArray, password);
    QFETCH(bool, shifted);
    ArchiveFixture fixture;
    QVERIFY(makeTree(fixture));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    if (maker == Shell) {
        QByteArray output;
        QVERIFY2(runShell(fixture, command, archive, password, &output), output.constData());
    } else {
        QCOMPARE(writeOurs(fixture, archive, password, maker == OursSelfExtracting), SEVENZIP_OK);
    }

    const ReadResult read = readArchive(archive, password);
    QVERIFY2(read.status == ZIPREADER_OK, qPrintable(read.detail));
    // Checks only whether a shift was found, not how large it is.
    QCOMPARE(read.shift > 0, shifted);
    QSet<QByteArray> fileNames;
    // Entries ending in "/" are directory entries and are left out, so that only the tree's files
    // are compared by name.
    for (auto it = read.entries.cbegin(); it != read.entries.cend(); ++it) {
        if (!it.key().endsWith('/'))
            fileNames.insert(it.key());
    }
    QSet<QByteArray> expectedNames;
    for (const auto &file : treeFiles())
        expectedNames.insert(file.first.toUtf8());
    QCOMPARE(fileNames, expectedNames);
    for (const auto &file : treeFiles()) {
        const ReadEntry entry = read.entries.value(file.first.toUtf8());
        QVERIFY2(entry.data == file.second, qPrintable(file.first));
        struct stat source;
        QCOMPARE(
            ::stat(QFile::encodeName(fixture.source() + QLatin1Char('/') + file.first).constData(),
                   &source),
            0);
        // Mode and time are compared only when the archive records them, since some makers may
        // leave them out.
        if (entry.mode != 0)
            QCOMPARE(entry.mode, quint32(source.st_mode));
        if (entry.hasTime)
            QCOMPARE(entry.mtime, qint64(source.st_mtime));
        // The empty file's encryption flag is not compared; every file with data must be encrypted
        // exactly when a password was used.
        if (!file.second.isEmpty())
            QCOMPARE(entry.encrypted, !password.isEmpty());
    }

    // The "t" command reads it all the same.
    QString report;
    // The same password goes to "t", so it decrypts the entries just as the reader did.
    const QString options = password.isEmpty()
                                ? QString()
                                : ArchiveFixture::passwordOption(QString::fromUtf8(password));
    const QString testCommand = QStringLiteral("t \"%1\" %2").arg(archive, options);
    QCOMPARE(m_library.run(testCommand.toUtf8(), &report), SEVENZIP_OK);
    QVERIFY2(report.startsWith(QStringLiteral("Everything is Ok\n")), qPrintable(report));
    // The count is compared with every read entry, directory entries included.
    QVERIFY2(report.contains(QStringLiteral("Files: %1,").arg(read.entries.size())),
             qPrintable(report));
}

void ReaderTest::namesAreBytes_data()
{
    QTest::addColumn<QString>("command");
    // An empty command means the library writes the archive itself from the byte-wise list file.
    QTest::newRow("ours (byte list)") << QString();
    QTest::newRow("zip") << QStringLiteral("zip -q \"$0\" -r .");
}

void ReaderTest::namesAreBytes()
{
    QFETCH(QString, command);
    // Every byte but NUL and "/", a Latin-1 name, a backslash, a line feed,
    // and UTF-8.
    QByteArray allBytes;
    // The 255 values from 1 to 255, minus "/", give a 254-byte name.
    for (int c = 1; c < 256; ++c) {
        if (c != '/')
            allBytes.append(char(c));
    }
    const QList<QByteArray> names = {allBytes, "r\xe9sum\xe9.txt", "x\\y.txt", "line\nfeed",
                                     "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf.txt"};
    ArchiveFixture fixture;
    QVERIFY(QDir().mkpath(fixture.source()));
    // QTemporaryDir cannot remove names that are not valid UTF-8.
    const QByteArray folder = QFile::encodeName(fixture.source());
    // Unlinks each file by its raw path when the test ends, pass or fail. The guard runs before
    // the fixture's folders are removed, because it is declared after the fixture.
    const auto removeFiles = qScopeGuard([&names, &folder] {
        for (const QByteArray &name : names)
            ::unlink(QByteArray(folder + '/' + name).constData());
    });
    QByteArray list;
    for (const QByteArray &name : names) {
        const QByteArray path = folder + '/' + name;
        // Each file's content is its own name, so one comparison checks both the name and the
        // data.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
        ::close(fd);
        // Each name goes into the list as EntryName::toListBytes gives it, one per line.
        list += EntryName::toListBytes(name) + '\n';
    }
    QVERIFY(writeFile(fixture.listPath(), list));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    if (command.isEmpty()) {
        // -scsBYTES is appended here in place of the -scsUTF-8 used by writeOurs.
        QCOMPARE(m_library.run((fixture.commandLine(QStringLiteral("-tzip"), archive) +
                                QStringLiteral(" -scsBYTES"))
                                   .toUtf8()),
                 SEVENZIP_OK);
    } else {
        QByteArray output;
        QVERIFY2(runShell(fixture, command, archive, QByteArray(), &output), output.constData());
    }
    const ReadResult read = readArchive(archive, QByteArray());
    QVERIFY2(read.status == ZIPREADER_OK, qPrintable(read.detail));
    // Equal counts show that no extra entry, such as a folder, was added alongside the files.
    QCOMPARE(read.entries.size(), names.size());
    for (const QByteArray &name : names) {
        QVERIFY2(read.entries.contains(name), qPrintable(EntryName::display(name)));
        QCOMPARE(read.entries.value(name).data, name);
    }
}

void ReaderTest::damagedArchives_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("testPassword");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("badEntry");

    // Flipping deflated or encrypted data may show up as bad data, a CRC mismatch or a wrong size,
    // so those rows accept any of the three.
    const QList<int> damagedData{ZIPREADER_ERROR_BAD_DATA, ZIPREADER_ERROR_CRC,
                                 ZIPREADER_ERROR_SIZE};
    // Stored data is copied out as it is, so only the CRC check can catch the flipped byte.
    QTest::newRow("flipped byte in stored data")
        << int(FlipStoredData) << QByteArray() << QByteArray() << QList<int>{ZIPREADER_ERROR_CRC}
        << SEVENZIP_ERROR_DAMAGED_DATA << QByteArray("random.bin");
    QTest::newRow("flipped byte in deflated data")
        << int(FlipDeflatedData) << QByteArray() << QByteArray() << damagedData
        << SEVENZIP_ERROR_DAMAGED_DATA << QByteArray("text.txt");
    // With a password, writeOurs asks for ZipCrypto, so the flipped byte lands in encrypted data
    // of random.bin.
    QTest::newRow("flipped byte in encrypted data")
        << int(FlipStoredData) << QByteArray("pw") << QByteArray("pw") << damagedData
        << SEVENZIP_ERROR_DAMAGED_DATA << QByteArray("random.bin");
    QTest::newRow("cut short at the end")
        << int(CutAtTheEnd) << QByteArray() << QByteArray() << QList<int>{ZIPREADER_ERROR_TRUNCATED}
        << SEVENZIP_ERROR_DAMAGED_HEADERS << QByteArray();
    QTest::newRow("cut in half") << int(CutInHalf) << QByteArray() << QByteArray()
                                 << QList<int>{ZIPREADER_ERROR_TRUNCATED}
                                 << SEVENZIP_ERROR_DAMAGED_HEADERS << QByteArray();
    // NoDamage keeps the good archive; only the password given to the test differs from the one
    // used to write it.
    QTest::newRow("wrong password") << int(NoDamage) << QByteArray("right") << QByteArray("wrong")
                                    << QList<int>{ZIPREADER_ERROR_WRONG_PASSWORD}
                                    << SEVENZIP_ERROR_WRONG_PASSWORD << QByteArray("text.txt");
    // An empty test password means no password is set on the reader.
    QTest::newRow("no password") << int(NoDamage) << QByteArray("right") << QByteArray()
                                 << QList<int>{ZIPREADER_ERROR_NO_PASSWORD}
                                 << SEVENZIP_ERROR_WRONG_PASSWORD << QByteArray("text.txt");
    QTest::newRow("damaged central header")
        << int(CentralSignature) << QByteArray() << QByteArray()
        << QList<int>{ZIPREADER_ERROR_BAD_HEADER} << SEVENZIP_ERROR_DAMAGED_HEADERS << QByteArray();
    QTest::newRow("directory offset beyond the file")
        << int(DirectoryOffset) << QByteArray() << QByteArray()
        << QList<int>{ZIPREADER_ERROR_BAD_HEADER} << SEVENZIP_ERROR_DAMAGED_HEADERS << QByteArray();
    QTest::newRow("one entry more than the directory holds")
        << int(EntryCount) << QByteArray() << QByteArray() << QList<int>{ZIPREADER_ERROR_BAD_HEADER}
        << SEVENZIP_ERROR_DAMAGED_HEADERS << QByteArray();
    QTest::newRow("damaged local header")
        << int(LocalSignature) << QByteArray() << QByteArray()
        << QList<int>{ZIPREADER_ERROR_BAD_HEADER} << SEVENZIP_ERROR_DAMAGED_HEADERS
        << QByteArray("random.bin");
    QTest::newRow("not an archive")
        << int(NotAnArchive) << QByteArray() << QByteArray() << QList<int>{ZIPREADER_ERROR_NOT_ZIP}
        << SEVENZIP_ERROR_NOT_ARCHIVE << QByteArray();
    QTest::newRow("missing") << int(Missing) << QByteArray() << QByteArray()
                             << QList<int>{ZIPREADER_ERROR_IO} << SEVENZIP_ERROR_CANNOT_READ_ARCHIVE
                             << QByteArray();
}

void ReaderTest::damagedArchives()
{
    QFETCH(int, damage);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, testPassword);
    QFETCH(QList<int>, statuses);
    QFETCH(int, code);
    QFETCH(QByteArray, badEntry);
    ArchiveFixture fixture;
    QVERIFY(makeTree(fixture));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QCOMPARE(writeOurs(fixture, archive, password, false), SEVENZIP_OK);
    // ::damage names the file-scope function, which the local int named damage would otherwise
    // hide.
    QVERIFY(::damage(archive, Damage(damage)));

    // The fault is real: unzip refuses the archive too (given some password,
    // so that it does not ask for one).
    if (damage != Missing) {
        const ExternalTool::Result unzip = ExternalTool::run(
            QStringLiteral("unzip"),
            {QStringLiteral("-tqq"), QStringLiteral("-P"),
             QString::fromUtf8(testPassword.isEmpty() ? QByteArray("unused") : testPassword),
             archive});
        QVERIFY2(unzip.exitCode != 0, unzip.output.constData());
    }

    const ReadResult read = readArchive(archive, testPassword);
    // When the status is not one of the accepted ones, it is shown together with its detail.
    QVERIFY2(statuses.contains(read.status),
             qPrintable(QStringLiteral("%1: %2").arg(read.status).arg(read.detail)));
    QVERIFY2(!read.detail.isEmpty(), "no error detail");
    // Header, open and truncation rows expect an empty name, because failedEntry is set only when
    // extraction fails.
    QCOMPARE(read.failedEntry, badEntry);

    QString report;
    const QString options = testPassword.isEmpty()
                                ? QString()
                                : ArchiveFixture::passwordOption(QString::fromUtf8(testPassword));
    QCOMPARE(m_library.run(QStringLiteral("t \"%1\" %2").arg(archive, options).toUtf8(), &report),
             code);
    QVERIFY2(report.startsWith(QStringLiteral("Error: ")), qPrintable(report));
    // For entry damage the report names the entry twice: once as the first damaged entry and once
    // under the Damaged list.
    if (!badEntry.isEmpty()) {
        QVERIFY2(report.contains(QStringLiteral("First damaged entry: ") +
                                 QString::fromUtf8(badEntry) + QLatin1Char(':')),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Damaged:\n  ") + QString::fromUtf8(badEntry)),
                 qPrintable(report));
    }
}

void ReaderTest::emptyArchive()
{
    ArchiveFixture fixture;
    QVERIFY(QDir().mkpath(fixture.output()));
    const QString archive = fixture.output() + QStringLiteral("/empty.zip");
    // An end record alone: no entries.
    QVERIFY(writeFile(archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
    const ExternalTool::Result unzip =
        ExternalTool::run(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    QVERIFY2(unzip.output.contains("empty"), unzip.output.constData());
    const ReadResult read = readArchive(archive, QByteArray());
    QCOMPARE(read.status, int(ZIPREADER_OK));
    // A lone end record reads as success with nothing in it, not as a failure.
    QVERIFY(read.entries.isEmpty());
    QString report;
    QCOMPARE(m_library.run(QStringLiteral("t \"%1\"").arg(archive).toUtf8(), &report), SEVENZIP_OK);
    // The "t" command also succeeds on it and reports zero files.
    QVERIFY2(report.contains(QStringLiteral("Files: 0,")), qPrintable(report));
}

QTEST_GUILESS_MAIN(ReaderTest)
#include "tst_zipreader.moc"
