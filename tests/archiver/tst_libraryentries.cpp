// The library's entries and its command line: what it refuses (and then
// writes nothing), the list file, the report in the output buffer.

#include "archivecheck.h"
#include "archivefixture.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"
#include "testsupport.h"

#include <QStringEncoder>
#include <QTest>
#include <cstring>
#include <vector>

// Each slot calls into one shared library object; the slots cover refused lines, list-file
// reading, the error report written into a caller's buffer, and the extra entry added after the
// list.
class CommandLineTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionAndIdleState();
    void malformedCommandWritesNothing_data();
    void malformedCommandWritesNothing();
    void missingListFile();
    void listFileForms_data();
    void listFileForms();
    void reportFitsTheBuffer_data();
    void reportFitsTheBuffer();
    void nullOutputIsAllowed();
    void extraEntryAfterTheList_data();
    void extraEntryAfterTheList();

private:
    // Loaded once for the whole case; initTestCase fails everything when loading failed, since
    // every other slot calls run or runInto on it.
    SevenZipLibrary m_library;
};

void CommandLineTest::initTestCase()
{
    // errorString goes into the failure message, so a library that cannot be found or loaded shows
    // why, not just a false result.
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
}

void CommandLineTest::versionAndIdleState()
{
    // The cast gives both sides of QCOMPARE the same type, whatever type version() returns.
    QCOMPARE(int(m_library.version()), 0x0203);
    // Before any slot starts a run, running() must report 0.
    QCOMPARE(m_library.running(), 0);
}

// Every row is a line that must be refused before anything is written. Rows hold placeholders
// rather than paths, so one table serves the fresh fixture folders of each run.
void CommandLineTest::malformedCommandWritesNothing_data()
{
    // %1 stands for the archive, %2 for the base folder, %3 for the list.
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ");
    // Apart from the command letter this line matches an accepted one, so only "x" makes the
    // difference.
    QTest::newRow("unknown command") << QStringLiteral("x -tzip \"%1\" -r- \"%2\\\" @\"%3\"");
    QTest::newRow("other archive type") << QStringLiteral("a -t7z \"%1\" -r- \"%2\\\" @\"%3\"");
    QTest::newRow("other encryption")
        << QStringLiteral("a -tzip \"%1\" -r- -pabc -mem=AES128 \"%2\\\" @\"%3\"");
    QTest::newRow("empty password") << QStringLiteral("a -tzip \"%1\" -r- -p \"%2\\\" @\"%3\"");
    QTest::newRow("unknown switch") << QStringLiteral("a -tzip \"%1\" -r- -mx9 \"%2\\\" @\"%3\"");
    // Other rows use -r-; plain -r is refused.
    QTest::newRow("recursion") << QStringLiteral("a -tzip \"%1\" -r \"%2\\\" @\"%3\"");
    // The quote opened before %1 is not closed before -r-, so the parts of the line are not
    // separated as in the other rows.
    QTest::newRow("unclosed quote") << QStringLiteral("a -tzip \"%1 -r- \"%2\\\" @\"%3\"");
    QTest::newRow("no archive") << QStringLiteral("a -tzip -r- \"%2\\\" @\"%3\"");
    QTest::newRow("no list") << QStringLiteral("a -tzip \"%1\" -r- \"%2\\\"");
    // @"" names no file at all and is refused as a command-line error, not as a list-file error as
    // in missingListFile.
    QTest::newRow("empty list name") << QStringLiteral("a -tzip \"%1\" -r- \"%2\\\" @\"\"");
    QTest::newRow("two lists") << QStringLiteral("a -tzip \"%1\" -r- \"%2\\\" @\"%3\" @\"%3\"");
    // A path after the base folder without @ is refused: files are named only through a list.
    QTest::newRow("a file named instead of a list")
        << QStringLiteral("a -tzip \"%1\" -r- \"%2\\\" \"%2\\a.txt\"");
    QTest::newRow("test without an archive") << QStringLiteral("t -pX");
    QTest::newRow("test with a list") << QStringLiteral("t \"%1\" @\"%3\"");
    QTest::newRow("test with a base folder") << QStringLiteral("t \"%1\" \"%2\\\"");
    // -sfx belongs to writing an archive; together with t it is a command-line error.
    QTest::newRow("test of a self-extractor module") << QStringLiteral("t -sfx7z.sfx \"%1\"");
    QTest::newRow("test with an empty password") << QStringLiteral("t \"%1\" -p");
    QTest::newRow("extra entry without a file")
        << QStringLiteral("a -tzip \"%1\" -r- -aex \"%2\\\" @\"%3\"");
    QTest::newRow("extra entry without a name")
        << QStringLiteral("a -tzip \"%1\" -r- \"-ae=%3\" \"%2\\\" @\"%3\"");
    // Only one -ae switch per line is accepted.
    QTest::newRow("two extra entries")
        << QStringLiteral("a -tzip \"%1\" -r- \"-aex=%3\" \"-aey=%3\" \"%2\\\" @\"%3\"");
}

// Each row must give three results: the command-line error code, a report starting with "Error: ",
// and an empty output folder, so a refused line never leaves a partial archive.
void CommandLineTest::malformedCommandWritesNothing()
{
    QFETCH(QString, line);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("a.txt"), "a\n"));
    // The list names a file that exists, so a refused row fails because of its line, not because
    // of its list.
    QVERIFY(fixture.writeList({QStringLiteral("a.txt")}, false));
    // Rows without placeholders, such as "empty" and "blanks only", pass through the replacements
    // unchanged.
    const QString command =
        QString(line)
            .replace(QStringLiteral("%1"), fixture.output() + QStringLiteral("/B.zip"))
            .replace(QStringLiteral("%2"), fixture.source())
            .replace(QStringLiteral("%3"), fixture.listPath());
    QString report;
    QCOMPARE(m_library.run(command.toUtf8(), &report), SEVENZIP_ERROR_COMMAND_LINE);
    QVERIFY2(report.startsWith(QStringLiteral("Error: ")), qPrintable(report));
    QCOMPARE(fixture.outputFiles(), QStringList());
}

// No writeList here: the fixture's list file does not exist, so the run must stop with the
// list-file code.
void CommandLineTest::missingListFile()
{
    ArchiveFixture fixture;
    QString report;
    const int code = m_library.run(
        fixture.commandLine(QStringLiteral("-tzip"), fixture.output() + QStringLiteral("/B.zip"))
            .toUtf8(),
        &report);
    QCOMPARE(code, SEVENZIP_ERROR_LIST_FILE);
    // The report must name the missing list file.
    QVERIFY2(report.contains(QStringLiteral("ziplist.lst")), qPrintable(report));
    QCOMPARE(fixture.outputFiles(), QStringList());
}

// Each row holds the raw bytes of a list file, extra options, and the entry names expected in the
// archive, in order, always with '/' whatever separator the list used.
void CommandLineTest::listFileForms_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("names");

    const QStringList both{QStringLiteral("a.txt"), QStringLiteral("sub/日本.txt")};
    // This row passes no -scs option, so the library must decode the Shift-JIS bytes without being
    // told their encoding.
    QStringEncoder shiftJis("Shift-JIS");
    QTest::newRow("Shift-JIS, quoted, CR LF")
        << QByteArray(shiftJis.encode(QStringLiteral("\"a.txt\"\r\n\"sub\\日本.txt\"\r\n")))
        << QString() << both;
    // The byte-order mark must be skipped and -scsUTF-8 selects UTF-8 for the rest; the expected
    // names are the same as in the Shift-JIS row.
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF\"a.txt\"\r\n\"sub\\\xE6\x97\xA5\xE6\x9C\xAC.txt\"\r\n")
        << QStringLiteral("-scsUTF-8") << both;
    // The blank line and the quoted empty name "" are both skipped, and the last line counts
    // without a line end, so two names result.
    QTest::newRow("unquoted, LF, blank lines, no last line end")
        << QByteArray("a.txt\n\n\"\"\r\nsub/b.txt") << QString()
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")};
    // Dot parts are resolved before storing: ".\a.txt" becomes "a.txt" and "sub\..\sub\b.txt"
    // becomes "sub/b.txt".
    QTest::newRow("dot parts resolved in names")
        << QByteArray("\".\\a.txt\"\r\n\"sub\\..\\sub\\b.txt\"\r\n") << QString()
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")};
    // An empty list still succeeds and gives an archive with no entries.
    QTest::newRow("empty list") << QByteArray() << QString() << QStringList();
}

void CommandLineTest::listFileForms()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, options);
    QFETCH(QStringList, names);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("a.txt"), "a\n"));
    QVERIFY(fixture.addFile(QStringLiteral("sub/日本.txt"), "jp\n"));
    QVERIFY(fixture.addFile(QStringLiteral("sub/b.txt"), "b\n"));
    // The row's bytes are written unchanged over the list path, so the encoding and line ends are
    // exactly those of the row.
    QVERIFY(writeFile(fixture.listPath(), list));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QString report;
    QCOMPARE(m_library.run(fixture.commandLine(QStringLiteral("-tzip"), archive, options).toUtf8(),
                           &report),
             SEVENZIP_OK);
    // testAll runs only when there are entries; for the empty list, only the names are compared.
    if (!names.isEmpty())
        QVERIFY(ArchiveCheck::testAll(archive).isEmpty());
    QCOMPARE(ArchiveCheck::names(archive), names);
    // The summary in the report counts the stored files; the empty-list row, for example, looks
    // for "Files: 0,".
    QVERIFY2(report.contains(QStringLiteral("Files: %1,").arg(names.size())), qPrintable(report));
}

void CommandLineTest::reportFitsTheBuffer_data()
{
    QTest::addColumn<int>("size");
    // Sizes from 1, which holds only the terminator, through small sizes that cut the report at
    // different points, up to one larger than the whole report.
    for (int size : {1, 2, 8, 9, 10, 11, 40, 16384})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void CommandLineTest::reportFitsTheBuffer()
{
    // An unknown switch in Japanese: the report holds multi-byte characters
    // that a short buffer must not cut in half.
    QFETCH(int, size);
    const QByteArray line = QStringLiteral("a -tzip x.zip -日本語 @list").toUtf8();
    QString full;
    // A run into a QString first gets the whole report, the reference that the truncated copies
    // are checked against.
    QCOMPARE(m_library.run(line, &full), SEVENZIP_ERROR_COMMAND_LINE);
    const QByteArray fullBytes = full.toUtf8();
    QVERIFY(fullBytes.contains("日本語"));

    const char guard = '\x55';
    // The 16 bytes past the size handed to runInto must keep the guard value, so a write beyond
    // that size is caught.
    std::vector<char> buffer(size_t(size) + 16, guard);
    QCOMPARE(m_library.runInto(line, buffer.data(), unsigned(size)), SEVENZIP_ERROR_COMMAND_LINE);
    // A terminator must lie within the first `size` bytes; with size 1 it must be byte 0, which
    // leaves the written text empty.
    const char *end = static_cast<const char *>(std::memchr(buffer.data(), '\0', size_t(size)));
    QVERIFY(end != nullptr);
    for (size_t i = size_t(size); i < buffer.size(); ++i)
        QCOMPARE(buffer[i], guard);
    const QByteArray written(buffer.data(), end - buffer.data());
    QVERIFY(fullBytes.startsWith(written));
    // A UTF-8 character takes up to four bytes, so stopping before a cut character loses at most
    // three. Example: size 10 and a 12-byte report leave room for 9 bytes of text, of which at
    // least 6 must be written.
    QVERIFY(written.size() >= qMin<qsizetype>(fullBytes.size(), size - 1) - 3);
    // Decoding and re-encoding gives back the same bytes only when no character was cut in half.
    QCOMPARE(QString::fromUtf8(written).toUtf8(), written);
}

void CommandLineTest::nullOutputIsAllowed()
{
    // With a null output, runInto still parses the line and returns its error, whether the size
    // given is 0 or not.
    QCOMPARE(m_library.runInto(QByteArray("a"), nullptr, 0), SEVENZIP_ERROR_COMMAND_LINE);
    QCOMPARE(m_library.runInto(QByteArray("a"), nullptr, 100), SEVENZIP_ERROR_COMMAND_LINE);
}

// "-ae<name>=<file>" stores a file from outside the base folder under a name
// of the caller's, after the listed files, also when the list is empty; the
// archive is an ordinary one for every reader.
void CommandLineTest::extraEntryAfterTheList_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("options");
    // The listed names use '\' as a list file may; the expected entry names turn it into '/'.
    QTest::newRow("after files") << QStringList({"a.txt", "sub\\b.txt"}) << QString();
    QTest::newRow("empty list") << QStringList() << QString();
    // The password holds '=': options.mid(2) drops "-p" and hands "se=cret" to the readers.
    QTest::newRow("encrypted") << QStringList({"a.txt"}) << QStringLiteral("-pse=cret");
}

void CommandLineTest::extraEntryAfterTheList()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, options);
    ArchiveFixture fixture;
    QVERIFY(fixture.addFile(QStringLiteral("a.txt"), "alpha\n"));
    QVERIFY(fixture.addFile(QStringLiteral("sub/b.txt"), "beta\n"));
    QVERIFY(fixture.writeList(listed, false));
    // The extra file lies outside the base folder, and its name holds a space and '='; the switch
    // below still stores it as ".vaultwise/manifest", so the name ends at the first '='.
    const QString extra = fixture.output() + QStringLiteral("/../extra file=1.txt");
    QVERIFY(writeFile(extra, "Vaultwise manifest 1\n"));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QString report;
    // The whole -ae switch is quoted because the file path contains a space.
    const QString command = fixture.commandLine(
        QStringLiteral("-tzip"), archive,
        options + QStringLiteral(" \"-ae.vaultwise/manifest=") + extra + QLatin1Char('"'));
    QCOMPARE(m_library.run(command.toUtf8(), &report), 0);
    const QString password = options.isEmpty() ? QString() : options.mid(2);
    QCOMPARE(ArchiveCheck::testAll(archive, password), QString());
    QStringList expected;
    // The listed files come first, in list order, and the extra entry comes last.
    for (const QString &name : listed)
        expected << QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    expected << QStringLiteral(".vaultwise/manifest");
    QCOMPARE(ArchiveCheck::names(archive), expected);
    const QString folder = fixture.output() + QStringLiteral("/x");
    // An ordinary reader extracts the archive, and the manifest read back must hold the extra
    // file's bytes.
    QCOMPARE(ArchiveCheck::extract(archive, password, folder), QString());
    QCOMPARE(readFile(folder + QStringLiteral("/.vaultwise/manifest")),
             QByteArray("Vaultwise manifest 1\n"));
}

QTEST_MAIN(CommandLineTest)
#include "tst_libraryentries.moc"
