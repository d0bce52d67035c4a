// The names archive entries get: from a list entry (".." and "." parts,
// absolute names, empty parts), through the list file's encodings (a
// backslash is a separator in a text list and a name byte in a byte list),
// to the bytes and the UTF-8 flag the ZIP writer records. Names hold any
// byte Linux allows.

#include "archivecheck.h"
#include "archiveplan.h"
#include "deflater.h"
#include "jobprogress.h"
#include "listfile.h"
#include "testsupport.h"
#include "zipwriter.h"

#include <QBuffer>
#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <fcntl.h>
#include <unistd.h>

using NameList = QList<QByteArray>;
// Checks archive naming in four stages, one data-driven slot pair each: ArchivePlan normalising a
// single list entry, ListFile::parse turning a list file in one of three encodings into entries,
// ArchivePlan::build resolving entries against real files under a temporary base folder, and
// ZipWriter recording a name in both ZIP headers. Each _data slot adds rows of inputs and expected
// results, and QTest runs the matching slot once per row. The metatype declaration lets the list
// encoding enum serve as a QTest column.
Q_DECLARE_METATYPE(ArchiveRequest::ListEncoding)

class TestArchiveName final : public QObject
{
    Q_OBJECT

private slots:
    void fromListEntry_data();
    void fromListEntry();
    void listFileNames_data();
    void listFileNames();
    void plannedNames_data();
    void plannedNames();
    void writtenNames_data();
    void writtenNames();
};

void TestArchiveName::fromListEntry_data()
{
    // asItStands says whether the entry already is an archive name, which archiveName must then
    // hand back unchanged; every true row has name equal to entry.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("asItStands");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("a.txt") << true << QByteArray("a.txt");
    QTest::newRow("in a folder") << QByteArray("sub/a.txt") << true << QByteArray("sub/a.txt");
    QTest::newRow("dots that are names")
        << QByteArray("...a/a../.b") << true << QByteArray("...a/a../.b");
    QTest::newRow("three dots") << QByteArray(".../x") << true << QByteArray(".../x");
    QTest::newRow("backslash is a name byte") << QByteArray("a\\b") << true << QByteArray("a\\b");
    QTest::newRow("bytes that are no UTF-8, control characters")
        << QByteArray("\xff\xfe/\x01\n\r\t") << true << QByteArray("\xff\xfe/\x01\n\r\t");
    QTest::newRow("blank") << QByteArray(" / ") << true << QByteArray(" / ");
    // From here on normalising changes the entry: dot parts and empty parts go, a leading slash
    // goes, and each .. removes the part before it or, with none left, is dropped, so
    // a/b/../../../c keeps only c.
    QTest::newRow("dot part") << QByteArray("./sub/./a.txt") << false << QByteArray("sub/a.txt");
    QTest::newRow("empty parts") << QByteArray("sub//a.txt") << false << QByteArray("sub/a.txt");
    QTest::newRow("trailing slash") << QByteArray("sub/a/") << false << QByteArray("sub/a");
    QTest::newRow("absolute") << QByteArray("/etc/hosts") << false << QByteArray("etc/hosts");
    QTest::newRow("absolute, doubled slashes")
        << QByteArray("//etc//hosts") << false << QByteArray("etc/hosts");
    QTest::newRow("inner .. takes back a part")
        << QByteArray("sub/../a.txt") << false << QByteArray("a.txt");
    QTest::newRow("leading .. is dropped")
        << QByteArray("../a.txt") << false << QByteArray("a.txt");
    QTest::newRow(".. beyond the start is dropped")
        << QByteArray("a/b/../../../c") << false << QByteArray("c");
    QTest::newRow("absolute with ..") << QByteArray("/../etc/../x") << false << QByteArray("x");
    // These rows normalise to nothing, which archiveName returns as an empty array.
    QTest::newRow("only ..") << QByteArray("..") << false << QByteArray();
    QTest::newRow("only .") << QByteArray(".") << false << QByteArray();
    QTest::newRow("only /") << QByteArray("/") << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    QTest::newRow("a folder and its ..") << QByteArray("a/..") << false << QByteArray();
}

void TestArchiveName::fromListEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, asItStands);
    QFETCH(QByteArray, name);
    // isArchiveName only tests the entry, while archiveName returns its normalised form; both are
    // checked on each row.
    QCOMPARE(ArchivePlan::isArchiveName(entry), asItStands);
    QCOMPARE(ArchivePlan::archiveName(entry), name);
    // Whatever comes out is an archive name as it stands, or nothing.
    QVERIFY(name.isEmpty() || ArchivePlan::isArchiveName(name));
}

void TestArchiveName::listFileNames_data()
{
    // error holds the exact message parse must report; an empty one means parsing succeeds and
    // names is the expected result.
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<ArchiveRequest::ListEncoding>("encoding");
    QTest::addColumn<NameList>("names");
    QTest::addColumn<QString>("error");
    using Encoding = ArchiveRequest::ListEncoding;
    // Produces Shift-JIS bytes from a QString for the row that needs a multibyte character.
    QStringEncoder shiftJis("Shift-JIS");
    // In the Shift-JIS and UTF-8 encodings a backslash becomes a slash, surrounding quotes are
    // taken off, and the CR before the LF is not part of the name.
    QTest::newRow("Shift-JIS: backslash separates, quotes and CR go")
        << QByteArray("\"sub\\a b.txt\"\r\nsub/c\r\n") << Encoding::ShiftJis
        << NameList{"sub/a b.txt", "sub/c"} << QString();
    // The first character's encoded second byte equals a backslash, as the row name says; only the
    // backslash after it separates, so the name keeps exactly one slash.
    QTest::newRow("Shift-JIS: a trail byte 0x5C is no separator")
        << QByteArray(shiftJis.encode(QStringLiteral("ソ\\表.txt\n"))) << Encoding::ShiftJis
        << NameList{QStringLiteral("ソ/表.txt").toUtf8()} << QString();
    // A failing name is quoted in the message with its bad bytes written as \xHH; the good line
    // before it does not save the parse, and no names are compared.
    QTest::newRow("Shift-JIS: a lone lead byte is refused")
        << QByteArray("ok\n\x81\n") << Encoding::ShiftJis << NameList()
        << QStringLiteral("A name in the list file is not Shift-JIS: \\x81");
    // A byte-order mark at the start is skipped rather than kept in the first name.
    QTest::newRow("UTF-8: byte-order mark, backslash separates")
        << QByteArray("\xEF\xBB\xBF\xE6\x97\xA5\\a\n") << Encoding::Utf8
        << NameList{"\xE6\x97\xA5/a"} << QString();
    // The message shows the name after its quotes are taken off, so b and its bad byte but not the
    // quotes.
    QTest::newRow("UTF-8: bytes that are no UTF-8 are refused")
        << QByteArray("a\n\"b\xff\"\n") << Encoding::Utf8 << NameList()
        << QStringLiteral("A name in the list file is not UTF-8: b\\xFF");
    QTest::newRow("bytes: backslash and odd bytes stay")
        << QByteArray("a\\b\n\xff\x01/\t\n") << Encoding::Bytes << NameList{"a\\b", "\xff\x01/\t"}
        << QString();
    // In a byte list %25, %0a and %0D stand for percent, LF and CR, with hex digits in either
    // case, so a name can hold line-ending bytes; the trailing CRLF still ends the line.
    QTest::newRow("bytes: escapes of %, LF and CR")
        << QByteArray("%25%0a%0D\r\n") << Encoding::Bytes << NameList{"%\n\r"} << QString();
    // Parsing does not normalise; .. parts and absolute names are left for ArchivePlan to deal
    // with.
    QTest::newRow("bytes: .. and / reach the plan as they are")
        << QByteArray("../x\n/abs\n") << Encoding::Bytes << NameList{"../x", "/abs"} << QString();
    // A percent not followed by two hex digits fails the whole parse, and the message shows the
    // whole line it came from.
    QTest::newRow("bytes: malformed escape")
        << QByteArray("a\n%G1\n") << Encoding::Bytes << NameList()
        << QStringLiteral("Malformed escape in the list file: %G1");
    QTest::newRow("bytes: escape cut short")
        << QByteArray("x%2") << Encoding::Bytes << NameList()
        << QStringLiteral("Malformed escape in the list file: x%2");
    QTest::newRow("empty lines and empty quotes are skipped")
        << QByteArray("\n\r\n\"\"\na\n") << Encoding::ShiftJis << NameList{"a"} << QString();
    // Only the outermost pair is stripped from a quoted line, and a quote without its partner
    // stays in the name.
    QTest::newRow("one pair of quotes is taken off")
        << QByteArray("\"\"a\"\"\n\"b\n") << Encoding::Bytes << NameList{"\"a\"", "\"b"}
        << QString();
}

void TestArchiveName::listFileNames()
{
    QFETCH(QByteArray, list);
    QFETCH(ArchiveRequest::ListEncoding, encoding);
    QFETCH(NameList, names);
    QFETCH(QString, error);
    PathList entries;
    QString got;
    // parse returns true exactly when no error is expected, and got must then stay empty.
    QCOMPARE(ListFile::parse(list, encoding, &entries, &got), error.isEmpty());
    QCOMPARE(got, error);
    if (!error.isEmpty())
        return;
    NameList read;
    for (qsizetype i = 0; i < entries.size(); ++i)
        read << entries.at(i).toByteArray();
    QCOMPARE(read, names);
}

void TestArchiveName::plannedNames_data()
{
    // "%BASE%" stands for the base folder's absolute path, "%BASE-RELATIVE%"
    // for the same without its leading "/".
    QTest::addColumn<QByteArray>("entry");
    // skipReason is the text plan.skipReason must give; empty means the entry is archived.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("skipReason");
    QTest::newRow("plain") << QByteArray("a.txt") << QByteArray("a.txt") << QString();
    QTest::newRow("odd bytes") << QByteArray("sub/\xff\x01\n") << QByteArray("sub/\xff\x01\n")
                               << QString();
    QTest::newRow("backslash in the name")
        << QByteArray("back\\slash") << QByteArray("back\\slash") << QString();
    // The .. cannot climb above the base folder, so this reads base/a.txt and not the outside
    // a.txt the test also creates.
    QTest::newRow("leading .. is read below the base folder")
        << QByteArray("../a.txt") << QByteArray("a.txt") << QString();
    QTest::newRow("inner ..") << QByteArray("sub/../a.txt") << QByteArray("a.txt") << QString();
    // An absolute entry is read from the root, and its archive name drops the leading slash.
    QTest::newRow("absolute, read from /")
        << QByteArray("%BASE%/sub/b.txt") << QByteArray("%BASE-RELATIVE%/sub/b.txt") << QString();
    // When normalising leaves nothing, the entry keeps its raw name and is skipped.
    QTest::newRow("no name left") << QByteArray("sub/../..") << QByteArray("sub/../..")
                                  << QStringLiteral("Not a file name");
    // The trailing slash is dropped from the name; the entry is still skipped because it names a
    // folder.
    QTest::newRow("a folder") << QByteArray("sub/") << QByteArray("sub")
                              << QStringLiteral("Is a folder");
    QTest::newRow("missing") << QByteArray("missing") << QByteArray("missing")
                             << QStringLiteral("No such file or directory");
}

void TestArchiveName::plannedNames()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, name);
    QFETCH(QString, skipReason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray base = QFile::encodeName(dir.path() + QStringLiteral("/base"));
    // Every file written here holds two bytes, which the size check at the end relies on for each
    // row that is not skipped.
    QVERIFY(writeFile(dir.path() + QStringLiteral("/base/a.txt"), "a\n"));
    QVERIFY(writeFile(dir.path() + QStringLiteral("/base/sub/b.txt"), "b\n"));
    QVERIFY(writeFile(dir.path() + QStringLiteral("/base/back\\slash"), "c\n"));
    // Outside the base folder: a leading ".." must not reach it.
    QVERIFY(writeFile(dir.path() + QStringLiteral("/a.txt"), "outside\n"));
    // By its bytes: they are no UTF-8, which a QString would not keep.
    const QByteArray oddPath = base + "/sub/\xff\x01\n";
    // O_EXCL makes creation fail if the name exists; each row gets a fresh temporary folder, so it
    // does not.
    const int odd = ::open(oddPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(odd >= 0);
    QCOMPARE(::write(odd, "d\n", 2), ssize_t(2));
    ::close(odd);

    // Only the absolute row holds these markers; for the others both replacements change nothing.
    entry.replace("%BASE%", base);
    name.replace("%BASE-RELATIVE%", base.mid(1));
    PathList list;
    list.append(entry);
    Deflater deflater;
    JobProgress progress;
    ArchivePlan plan;
    QVERIFY(plan.build(QFile::decodeName(base), list, deflater, progress));
    // Exactly one entry whether archived or skipped: a skipped entry still keeps its place in the
    // plan.
    QCOMPARE(int(plan.entries().size()), 1);
    QCOMPARE(plan.file(0).name, name);
    // skipped and skipReason must agree: a reason exists exactly when the entry is skipped.
    QCOMPARE(plan.entries().front().skipped, !skipReason.isEmpty());
    QCOMPARE(plan.skipReason(0), skipReason);
    if (skipReason.isEmpty())
        QCOMPARE(plan.file(0).size, qint64(2));
}

void TestArchiveName::writtenNames_data()
{
    // utf8Flag is whether the general-purpose flag bit for UTF-8 names must be set; plain ASCII,
    // control bytes and a backslash are valid UTF-8 and so get it.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8Flag");
    QTest::newRow("ASCII") << QByteArray("dir/a.txt") << true;
    QTest::newRow("UTF-8") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.txt") << true;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xE9.txt") << false;
    // Overlong and surrogate forms are invalid UTF-8 even though their bytes have the shape of
    // UTF-8 sequences, so the writer must not flag them.
    QTest::newRow("overlong UTF-8 form") << QByteArray("\xC0\xAF.txt") << false;
    QTest::newRow("surrogate in UTF-8 form") << QByteArray("\xED\xA0\x80.txt") << false;
    QTest::newRow("control characters and a backslash") << QByteArray("a\x01\n\\b.txt") << true;
}

// The writer records a name's bytes exactly, in the local header and the
// central directory, with the UTF-8 flag only when they are UTF-8; readers
// take the archive.
void TestArchiveName::writtenNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8Flag);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/names.zip");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    {
        // The inner block destroys the writer before the file is closed and read back.
        ZipWriter writer(&file);
        QVERIFY(writer.open(QByteArray()));
        EntryHeader header;
        header.file.name = name;
        header.file.size = 2;
        header.file.modified = 1700000000;
        // A Unix mode: regular file with permissions 644.
        header.file.mode = 0100644;
        header.crcKnown = true;
        header.crc = 0x46EA081Fu; // CRC-32 of "x\n"
        // write and endEntry get the two bytes that size and crc describe; close writes the
        // central directory and end record.
        QVERIFY2(writer.beginEntry(header) && writer.write("x\n", 2) &&
                     writer.endEntry(2, header.crc) && writer.close(),
                 qPrintable(writer.errorString()));
    }
    file.close();
    const QByteArray bytes = readFile(path);
    constexpr quint16 kUtf8Flag = 0x0800;
    // Offsets are those of the ZIP local file header, flags at 6, name length at 26 and name at
    // 30, since the only entry starts the file.
    const quint16 localFlags = qFromLittleEndian<quint16>(bytes.constData() + 6);
    const quint16 nameLength = qFromLittleEndian<quint16>(bytes.constData() + 26);
    QCOMPARE(bytes.mid(30, nameLength), name);
    QCOMPARE(bool(localFlags & kUtf8Flag), utf8Flag);
    // The end of central directory record is taken as the last 22 bytes, its size when no comment
    // follows it; the central directory's offset sits at 16 within it.
    const qint64 end = bytes.size() - 22;
    const qint64 directory = qFromLittleEndian<quint32>(bytes.constData() + end + 16);
    // In a central directory header the flags sit at 8, the name length at 28 and the name at 46.
    const quint16 centralFlags = qFromLittleEndian<quint16>(bytes.constData() + directory + 8);
    const quint16 centralLength = qFromLittleEndian<quint16>(bytes.constData() + directory + 28);
    QCOMPARE(bytes.mid(directory + 46, centralLength), name);
    QCOMPARE(bool(centralFlags & kUtf8Flag), utf8Flag);
    // Readers must accept the archive even for names that are not UTF-8.
    QCOMPARE(ArchiveCheck::testAll(path), QString());
}

QTEST_GUILESS_MAIN(TestArchiveName)
#include "tst_archivename.moc"
