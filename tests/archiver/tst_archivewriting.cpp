// The archives the library writes, read back by unzip, 7-Zip and bsdtar:
// plain, encrypted and self-extracting; names in any script; stored and
// deflated data; times and permissions; files it cannot read; targets it
// cannot write.

#include "archivecheck.h"
#include "archivefixture.h"
#include "filesizelimit.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTest>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Drives the 7-Zip library through its command-line entry point and judges the archives it writes.
// Each test sets up a fresh ArchiveFixture with source files and a list file, builds a command
// line for a ZIP or self-extracting target, runs it with m_library.run and checks the exit code
// and report text; ArchiveCheck then tests, lists or extracts the result. The library is loaded
// once and shared by all tests through m_library. Failure tests also check that the output folder
// is left as it was.
const QString kZip = QStringLiteral("-tzip");
// The Linux module: its archives are checked to be Linux programs.
const QString kSfx = QStringLiteral("-sfx7zlinux.sfx");

// Rows for a test that runs without and with a password.
void addPasswordRows()
{
    // An empty password means the plain row; callers add the password option only when it is not
    // empty.
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QString();
    QTest::newRow("encrypted") << QStringLiteral("se cret");
}

} // namespace

class ArchiveWritingTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readersAcceptArchive_data();
    void readersAcceptArchive();
    void dataIsStoredOnlyWhenDeflateDoesNotShrinkIt_data();
    void dataIsStoredOnlyWhenDeflateDoesNotShrinkIt();
    void largeFileIsWrittenInChunks_data();
    void largeFileIsWrittenInChunks();
    void timesAndPermissionsSurvive();
    void commandLineInEitherEncoding_data();
    void commandLineInEitherEncoding();
    void unreadableFilesAreLeftOutWithWarning();
    void manySmallFilesKeepTheirPlaces_data();
    void manySmallFilesKeepTheirPlaces();
    void unwritableTargetIsAnError_data();
    void unwritableTargetIsAnError();
    void fullDiskIsAnErrorAndLeavesNothing();
    void missingModuleIsAnError();

private:
    SevenZipLibrary m_library;
};

void ArchiveWritingTest::initTestCase()
{
    // A failed load fails here with the library's own error text.
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
}

void ArchiveWritingTest::readersAcceptArchive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("password");
    // utf8List chooses the list file's encoding: false writes Shift-JIS, true writes UTF-8 and
    // adds names only UTF-8 can hold.
    QTest::addColumn<bool>("utf8List");

    QTest::newRow("zip, Shift-JIS list") << kZip << QString() << false;
    QTest::newRow("zip, UTF-8 list") << kZip << QString() << true;
    QTest::newRow("zip, password") << kZip << QStringLiteral("secret") << false;
    // Blanks, quotes and percent signs check that passwordOption quotes the password so the
    // command line hands it over unchanged.
    QTest::newRow("zip, password with blanks and quotes")
        << kZip << QStringLiteral("pa ss \"wo\"rd") << true;
    QTest::newRow("zip, password with percent signs")
        << kZip << QStringLiteral("%1%2 100%") << false;
    QTest::newRow("zip, non-ASCII password") << kZip << QStringLiteral("パスワードé") << true;
    QTest::newRow("self-extracting") << kSfx << QString() << false;
    QTest::newRow("self-extracting, password") << kSfx << QStringLiteral("s f\"x") << true;
}

void ArchiveWritingTest::readersAcceptArchive()
{
    QFETCH(QString, kind);
    QFETCH(QString, password);
    QFETCH(bool, utf8List);

    ArchiveFixture fixture;
    // The QMap keeps its keys sorted; the set holds an empty file, Japanese folder and file names,
    // and random bytes that do not compress.
    const QMap<QString, QByteArray> files{
        {QStringLiteral("readme.txt"), ArchiveFixture::text(200)},
        {QStringLiteral("sub/深い/日本語の名前.txt"), ArchiveFixture::text(20)},
        {QStringLiteral("empty.dat"), QByteArray()},
        {QStringLiteral("random.bin"), ArchiveFixture::randomBytes(100000)},
    };
    QStringList entries = files.keys();
    for (const QString &name : entries)
        QVERIFY(fixture.addFile(name, files.value(name)));
    if (utf8List) {
        // Names Shift-JIS cannot hold come with a UTF-8 list.
        const QStringList names{QStringLiteral("accents/café résumé.txt"),
                                QStringLiteral("emoji 🎉/ok 👍.txt")};
        for (const QString &name : names)
            QVERIFY(fixture.addFile(name, name.toUtf8()));
        entries.append(names);
    }
    QVERIFY(fixture.writeList(entries, utf8List));

    // The self-extracting target ends in .exe; its content is checked to be a Linux program at the
    // end.
    const QString archive =
        fixture.output() + (kind == kSfx ? QStringLiteral("/B.exe") : QStringLiteral("/B.zip"));
    QStringList options;
    if (!password.isEmpty()) {
        options << ArchiveFixture::passwordOption(password);
        // ZipCrypto is asked for in ZIP archives only; self-extracting rows get just the password.
        if (kind == kZip)
            options << QStringLiteral("-mem=ZipCrypto");
    }
    // -scsUTF-8 tells 7-Zip that the list file is UTF-8.
    if (utf8List)
        options << QStringLiteral("-scsUTF-8");
    QString report;
    // The command line goes to the library as UTF-8 bytes, and report receives its output text.
    const int code = m_library.run(
        fixture.commandLine(kind, archive, options.join(QLatin1Char(' '))).toUtf8(), &report);
    QCOMPARE(code, SEVENZIP_OK);
    // Only the archive may remain in the output folder, with no temporary files beside it.
    QCOMPARE(fixture.outputFiles(), QStringList{QFileInfo(archive).fileName()});
    QVERIFY(report.contains(archive));

    const QString failure = ArchiveCheck::testAll(archive, password);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QStringList names = ArchiveCheck::names(archive);
    names.sort();
    // Both lists are sorted, since entries holds the map's keys followed by the UTF-8 names, so
    // only membership is compared.
    entries.sort();
    QCOMPARE(names, entries);
    if (!password.isEmpty()) {
        // A password one character longer must be refused; refuses returns an empty string when it
        // is.
        const QString refused = ArchiveCheck::refuses(archive, password + QLatin1Char('x'));
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }

    const QString extracted = fixture.root() + QStringLiteral("/extracted");
    const QString extractFailure = ArchiveCheck::extract(archive, password, extracted);
    QVERIFY2(extractFailure.isEmpty(), qPrintable(extractFailure));
    for (const QString &name : entries)
        QCOMPARE(readFile(extracted + QLatin1Char('/') + name), fixture.content(name));

    if (kind == kSfx) {
        QVERIFY(QFileInfo(archive).isExecutable());
        // An ELF file starts with 0x7f and ELF; the literal is split so the hex escape does not
        // swallow the E, which is itself a hex digit.
        QCOMPARE(readFile(archive).left(4), QByteArray("\x7f"
                                                       "ELF"));
    }
}

void ArchiveWritingTest::dataIsStoredOnlyWhenDeflateDoesNotShrinkIt_data()
{
    addPasswordRows();
}

void ArchiveWritingTest::dataIsStoredOnlyWhenDeflateDoesNotShrinkIt()
{
    QFETCH(QString, password);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("noise.bin"), ArchiveFixture::randomBytes(50000)));
    QVERIFY(fixture.addFile(QStringLiteral("prose.txt"), ArchiveFixture::text(1000)));
    QVERIFY(fixture.writeList({QStringLiteral("noise.bin"), QStringLiteral("prose.txt")}, false));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    const QString options =
        password.isEmpty() ? QString() : ArchiveFixture::passwordOption(password);
    QCOMPARE(m_library.run(fixture.commandLine(kZip, archive, options).toUtf8()), SEVENZIP_OK);

    // 7-Zip lists each entry's path and then its method.
    const QString listing = ArchiveCheck::technicalListing(archive, password);
    // The noise path precedes the prose path in the listing, so the text between them belongs to
    // noise and the text after prose belongs to prose.
    const qsizetype noise = listing.indexOf(QStringLiteral("Path = noise.bin"));
    const qsizetype prose = listing.indexOf(QStringLiteral("Path = prose.txt"));
    QVERIFY2(noise >= 0 && prose > noise, qPrintable(listing));
    const QString noiseMethod = listing.mid(noise, prose - noise);
    const QString proseMethod = listing.mid(prose);
    // Random bytes do not shrink and must be stored; text must be deflated.
    QVERIFY2(noiseMethod.contains(QStringLiteral("Store")), qPrintable(noiseMethod));
    QVERIFY2(proseMethod.contains(QStringLiteral("Deflate")), qPrintable(proseMethod));
    // No -mem option is passed here, so an encrypted row must show ZipCrypto for noise while a
    // plain row must not.
    QCOMPARE(noiseMethod.contains(QStringLiteral("ZipCrypto")), !password.isEmpty());
}

void ArchiveWritingTest::largeFileIsWrittenInChunks_data()
{
    addPasswordRows();
}

void ArchiveWritingTest::largeFileIsWrittenInChunks()
{
    // Larger than what is deflated as one buffer: compressible and random
    // stretches, so chunks are deflated and stored within one stream.
    QFETCH(QString, password);
    ArchiveFixture fixture;
    const QByteArray data = ArchiveFixture::text(300000) +
                            ArchiveFixture::randomBytes(9 * 1024 * 1024) +
                            ArchiveFixture::text(50000);
    // Guards the size the test depends on, whatever text() yields for its argument.
    QVERIFY(data.size() > 16 * 1024 * 1024);
    QVERIFY(fixture.addFile(QStringLiteral("large.dat"), data));
    QVERIFY(fixture.addFile(QStringLiteral("after.txt"), "after\n"));
    QVERIFY(fixture.writeList({QStringLiteral("large.dat"), QStringLiteral("after.txt")}, false));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    const QString options =
        password.isEmpty() ? QString() : ArchiveFixture::passwordOption(password);
    QCOMPARE(m_library.run(fixture.commandLine(kZip, archive, options).toUtf8()), SEVENZIP_OK);

    const QString failure = ArchiveCheck::testAll(archive, password);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Under three quarters of the input holds only if the text stretches were deflated, since the
    // random stretch cannot shrink.
    QVERIFY(QFileInfo(archive).size() < data.size() * 3 / 4);
    const QString extracted = fixture.root() + QStringLiteral("/extracted");
    QVERIFY(ArchiveCheck::extract(archive, password, extracted).isEmpty());
    // QVERIFY on == reports a mismatch without printing arrays of this size.
    QVERIFY(readFile(extracted + QStringLiteral("/large.dat")) == data);
    // The file after the large one must come out whole, so the chunked stream ended where it
    // should.
    QCOMPARE(readFile(extracted + QStringLiteral("/after.txt")), QByteArray("after\n"));
}

void ArchiveWritingTest::timesAndPermissionsSurvive()
{
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("tool.sh"), "#!/bin/sh\necho hi\n"));
    QVERIFY(fixture.addFile(QStringLiteral("private.txt"), "secret\n"));
    const QByteArray tool = QFile::encodeName(fixture.source() + QStringLiteral("/tool.sh"));
    const QByteArray secret = QFile::encodeName(fixture.source() + QStringLiteral("/private.txt"));
    // Two different modes, one with execute bits, so a writer that loses or mixes them fails.
    QCOMPARE(::chmod(tool.constData(), 0750), 0);
    QCOMPARE(::chmod(secret.constData(), 0600), 0);
    // Both times have even seconds, which the 2-second resolution of DOS times can hold exactly.
    const qint64 toolTime =
        QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC).toSecsSinceEpoch();
    const qint64 secretTime =
        QDateTime(QDate(2030, 7, 8), QTime(9, 10, 12), Qt::UTC).toSecsSinceEpoch();
    // utimbuf sets access and modification time to the same value.
    const utimbuf toolTimes{time_t(toolTime), time_t(toolTime)};
    const utimbuf secretTimes{time_t(secretTime), time_t(secretTime)};
    QCOMPARE(::utime(tool.constData(), &toolTimes), 0);
    QCOMPARE(::utime(secret.constData(), &secretTimes), 0);
    QVERIFY(fixture.writeList({QStringLiteral("tool.sh"), QStringLiteral("private.txt")}, false));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QCOMPARE(m_library.run(fixture.commandLine(kZip, archive).toUtf8()), SEVENZIP_OK);

    const QString extracted = fixture.root() + QStringLiteral("/extracted");
    QVERIFY(ArchiveCheck::extract(archive, QString(), extracted).isEmpty());
    struct stat toolCopy;
    struct stat secretCopy;
    QCOMPARE(
        ::stat(QFile::encodeName(extracted + QStringLiteral("/tool.sh")).constData(), &toolCopy),
        0);
    QCOMPARE(::stat(QFile::encodeName(extracted + QStringLiteral("/private.txt")).constData(),
                    &secretCopy),
             0);
    QCOMPARE(qint64(toolCopy.st_mtime), toolTime);
    QCOMPARE(qint64(secretCopy.st_mtime), secretTime);
    // The mask keeps permission, setuid, setgid and sticky bits and drops the file type.
    QCOMPARE(toolCopy.st_mode & 07777, mode_t(0750));
    QCOMPARE(secretCopy.st_mode & 07777, mode_t(0600));
}

void ArchiveWritingTest::commandLineInEitherEncoding_data()
{
    QTest::addColumn<bool>("shiftJis");
    QTest::newRow("Shift-JIS") << true;
    QTest::newRow("UTF-8") << false;
}

void ArchiveWritingTest::commandLineInEitherEncoding()
{
    // The engine hands the command line over in Shift-JIS; a UTF-8 one is
    // read as well. Folder names outside ASCII must arrive intact.
    QFETCH(bool, shiftJis);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("データ.txt"), "data\n"));
    QVERIFY(fixture.writeList({QStringLiteral("データ.txt")}, false));
    const QString folder = fixture.output() + QStringLiteral("/バックアップ");
    QVERIFY(QDir().mkpath(folder));
    const QString archive = folder + QStringLiteral("/保存.zip");
    const QString line = fixture.commandLine(kZip, archive);
    // The encoder is only used in the Shift-JIS row; in the UTF-8 row hasError stays false.
    QStringEncoder encoder("Shift-JIS");
    const QByteArray bytes = shiftJis ? encoder.encode(line) : line.toUtf8();
    QVERIFY(!encoder.hasError());
    QCOMPARE(m_library.run(bytes), SEVENZIP_OK);
    // The archive must land in the folder with the Japanese name, which shows the path arrived
    // intact.
    QVERIFY(QFileInfo::exists(archive));
    QCOMPARE(ArchiveCheck::names(archive), QStringList{QStringLiteral("データ.txt")});
}

void ArchiveWritingTest::unreadableFilesAreLeftOutWithWarning()
{
    // Root reads every file whatever its permission bits, so what cannot be
    // read here is a listed file that has vanished, a FIFO and a folder.
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("first.txt"), "first\n"));
    QVERIFY(fixture.addFile(QStringLiteral("last.txt"), "last\n"));
    QVERIFY(QDir().mkpath(fixture.source() + QStringLiteral("/folder")));
    QCOMPARE(
        ::mkfifo(QFile::encodeName(fixture.source() + QStringLiteral("/pipe")).constData(), 0644),
        0);
    QVERIFY(fixture.writeList({QStringLiteral("first.txt"), QStringLiteral("vanished.txt"),
                               QStringLiteral("pipe"), QStringLiteral("folder"),
                               QStringLiteral("last.txt")},
                              false));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QString report;
    const int code = m_library.run(fixture.commandLine(kZip, archive).toUtf8(), &report);
    // Skipped inputs give a warning code rather than success, while the archive is still written.
    QCOMPARE(code, SEVENZIP_WARNING_INPUT_SKIPPED);
    QVERIFY(code != 0 && code != 0x8101);
    // The report names each skipped entry and none of the files that were archived.
    for (const char *name : {"vanished.txt", "pipe", "folder"})
        QVERIFY2(report.contains(QLatin1String(name)), qPrintable(report));
    QVERIFY(!report.contains(QStringLiteral("first.txt")));
    QVERIFY(ArchiveCheck::testAll(archive).isEmpty());
    // The two readable files remain, in list order, around the skipped ones.
    QCOMPARE(ArchiveCheck::names(archive),
             (QStringList{QStringLiteral("first.txt"), QStringLiteral("last.txt")}));
}

void ArchiveWritingTest::manySmallFilesKeepTheirPlaces_data()
{
    QTest::addColumn<bool>("withGaps");
    QTest::addColumn<QString>("password");
    QTest::newRow("small files") << false << QString();
    // Listed files that are not there, and files larger than a batch, fall
    // between the files of one batch.
    QTest::newRow("gaps and large files between") << true << QString();
    QTest::newRow("gaps, encrypted") << true << QStringLiteral("secret");
}

void ArchiveWritingTest::manySmallFilesKeepTheirPlaces()
{
    // Small files are read and deflated in batches: more files than one
    // batch holds, of sizes on both sides of the small-buffer compressor's
    // limit and of a few bytes, must each come back with its own content,
    // in list order, whatever fell between them.
    QFETCH(bool, withGaps);
    QFETCH(QString, password);
    ArchiveFixture fixture;
    QStringList listed;
    QStringList stored;
    QMap<QString, QByteArray> contents;
    // 700 files in folders d0 to d6, a hundred each. Sizes cycle by i % 7: 0 gives 0 to 49 random
    // bytes, 1 gives 3000 + i random bytes, the rest 1 to 90 units of text.
    for (int i = 0; i < 700; ++i) {
        const QString name = QStringLiteral("d%1/f%2.txt").arg(i / 100).arg(i);
        QByteArray content;
        if (i % 7 == 0)
            content = ArchiveFixture::randomBytes(i % 50);
        else if (i % 7 == 1)
            content = ArchiveFixture::randomBytes(3000 + i);
        else
            content = ArchiveFixture::text(1 + i % 90);
        QVERIFY(fixture.addFile(name, content));
        listed << name;
        stored << name;
        contents.insert(name, content);
        // Missing names come at i = 5, 102, 199, 296, 393, 490, 587 and 684, eight in all; they go
        // into listed only.
        if (withGaps && i % 97 == 5)
            listed << QStringLiteral("d%1/gone%2.txt").arg(i / 100).arg(i);
        // Large files come at i = 10, 260 and 510, each 1100000 + i random bytes, placed between
        // small files in both lists.
        if (withGaps && i % 250 == 10) {
            const QString large = QStringLiteral("large%1.bin").arg(i);
            const QByteArray bytes = ArchiveFixture::randomBytes(1100000 + i);
            QVERIFY(fixture.addFile(large, bytes));
            listed << large;
            stored << large;
            contents.insert(large, bytes);
        }
    }
    QVERIFY(fixture.writeList(listed, false));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QString report;
    QString options;
    if (!password.isEmpty())
        options = ArchiveFixture::passwordOption(password) + QStringLiteral(" -mem=ZipCrypto");
    const int code = m_library.run(fixture.commandLine(kZip, archive, options).toUtf8(), &report);
    // Only the gap rows skip inputs, so only they return the warning.
    QCOMPARE(code, withGaps ? SEVENZIP_WARNING_INPUT_SKIPPED : SEVENZIP_OK);
    // Each of the eight missing names must appear in the report once, and none when there are no
    // gaps.
    QCOMPARE(int(report.count(QStringLiteral("gone"))), withGaps ? 8 : 0);
    const QString failure = ArchiveCheck::testAll(archive, password);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Compared unsorted: names must come out in stored order, with the large files in their places
    // between the batched small ones.
    QCOMPARE(ArchiveCheck::names(archive), stored);
    const QString extracted = fixture.root() + QStringLiteral("/extracted");
    const QString extractFailure = ArchiveCheck::extract(archive, password, extracted);
    QVERIFY2(extractFailure.isEmpty(), qPrintable(extractFailure));
    // Each file's name is printed on failure to show which one came back wrong.
    for (const QString &name : std::as_const(stored))
        QVERIFY2(readFile(extracted + QLatin1Char('/') + name) == contents.value(name),
                 qPrintable(name));
}

void ArchiveWritingTest::unwritableTargetIsAnError_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing folder")
        << QStringLiteral("missing/B.zip") << SEVENZIP_ERROR_CANNOT_WRITE;
    QTest::newRow("below a regular file")
        << QStringLiteral("plain.txt/B.zip") << SEVENZIP_ERROR_CANNOT_WRITE;
    // Whatever holds the name, it is never replaced.
    QTest::newRow("name taken by a folder")
        << QStringLiteral("taken") << SEVENZIP_ERROR_ARCHIVE_EXISTS;
    QTest::newRow("name taken by a file")
        << QStringLiteral("plain.txt") << SEVENZIP_ERROR_ARCHIVE_EXISTS;
}

void ArchiveWritingTest::unwritableTargetIsAnError()
{
    QFETCH(QString, target);
    QFETCH(int, expected);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("a.txt"), "a\n"));
    QVERIFY(fixture.writeList({QStringLiteral("a.txt")}, false));
    // plain.txt and taken are made in the output folder so rows can aim below them or at their
    // names.
    QVERIFY(writeFile(fixture.output() + QStringLiteral("/plain.txt"), "plain"));
    QVERIFY(QDir().mkpath(fixture.output() + QStringLiteral("/taken")));
    // The output folder's listing before the run, which must be the same afterwards.
    const QStringList before = fixture.outputFiles();
    QString report;
    const int code = m_library.run(
        fixture.commandLine(kZip, fixture.output() + QLatin1Char('/') + target).toUtf8(), &report);
    QCOMPARE(code, expected);
    // Every failure row's report starts with Error.
    QVERIFY2(report.startsWith(QStringLiteral("Error")), qPrintable(report));
    QCOMPARE(fixture.outputFiles(), before);
    // The file holding the name keeps its content, and the folder holding it stays empty.
    QCOMPARE(readFile(fixture.output() + QStringLiteral("/plain.txt")), QByteArray("plain"));
    QVERIFY(QDir(fixture.output() + QStringLiteral("/taken")).isEmpty());
}

void ArchiveWritingTest::fullDiskIsAnErrorAndLeavesNothing()
{
    // A file size limit makes writes fail the way a full disk does.
    ArchiveFixture fixture;
    // 2000000 random bytes cannot compress below the 256 KiB limit, so a write must fail.
    QVERIFY(fixture.addFile(QStringLiteral("noise.bin"), ArchiveFixture::randomBytes(2000000)));
    QVERIFY(fixture.writeList({QStringLiteral("noise.bin")}, false));
    QString report;
    int code = 0;
    {
        // The block confines the limit object to the run; the checks come after it is gone.
        FileSizeLimit limit(256 * 1024);
        QVERIFY(limit.isValid());
        code = m_library.run(
            fixture.commandLine(kZip, fixture.output() + QStringLiteral("/B.zip")).toUtf8(),
            &report);
    }
    QCOMPARE(code, SEVENZIP_ERROR_CANNOT_WRITE);
    QVERIFY2(report.startsWith(QStringLiteral("Error")), qPrintable(report));
    // The failed write must leave no partial archive in the output folder.
    QCOMPARE(fixture.outputFiles(), QStringList());
}

void ArchiveWritingTest::missingModuleIsAnError()
{
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("a.txt"), "a\n"));
    QVERIFY(fixture.writeList({QStringLiteral("a.txt")}, false));
    // A module name that does not exist must fail with its own code and leave no output.
    const int code = m_library.run(fixture
                                       .commandLine(QStringLiteral("-sfxmissing.sfx"),
                                                    fixture.output() + QStringLiteral("/B.exe"))
                                       .toUtf8());
    QCOMPARE(code, SEVENZIP_ERROR_SFX_MODULE);
    QCOMPARE(fixture.outputFiles(), QStringList());
}

QTEST_MAIN(ArchiveWritingTest)
#include "tst_archivewriting.moc"
