// Self-extracting archives for Linux run for real: the module (7zlinux.sfx)
// needs nothing but the C library, extracts into -d or the current folder,
// takes the password from standard input and writes nothing with a wrong
// one. The switches both stubs share (-y -o -p) are tested in tst_sfxstubs.

#include "archivefixture.h"
#include "externaltool.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

namespace {

// The Linux module in the build's binary folder; initTestCase fails the case when it is not
// executable.
const QString kModule = QStringLiteral(VW_BIN_DIR "/7zlinux.sfx");

} // namespace

// Each slot builds its archive with makeArchive through m_library and then runs the result as a
// program through ExternalTool.
class SelfExtractorTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void moduleNeedsOnlyTheCLibrary();
    void extracts_data();
    void extracts();
    void damagedEntryIsNotWritten();
    void wrongPasswordExtractsNothing();

private:
    // Writes B.exe from a small tree into the fixture's output folder.
    QString makeArchive(ArchiveFixture &fixture, const QString &password);

    SevenZipLibrary m_library;
};

void SelfExtractorTest::initTestCase()
{
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
    QVERIFY(QFileInfo(kModule).isExecutable());
}

void SelfExtractorTest::moduleNeedsOnlyTheCLibrary()
{
#ifdef VW_SANITIZED_BUILD
    QSKIP("The sanitizer build's module links the sanitizer runtimes; the normal build checks");
#endif
    // ldd prints one line per shared library; the first word of each trimmed line is the library's
    // name, e.g. "libc.so.6" from "libc.so.6 => /lib/...".
    const ExternalTool::Result ldd = ExternalTool::run(QStringLiteral("ldd"), {kModule});
    QCOMPARE(ldd.exitCode, 0);
    const QStringList lines =
        QString::fromUtf8(ldd.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString library = line.trimmed().section(QLatin1Char(' '), 0, 0);
        // The vDSO and the dynamic loader appear for any dynamically linked program, so they are
        // allowed next to libc.
        QVERIFY2(library.startsWith(QLatin1String("linux-vdso")) ||
                     library.startsWith(QLatin1String("libc.so")) ||
                     library.contains(QLatin1String("ld-linux")),
                 qPrintable(line));
    }
}

// Returns an empty string when the library does not return SEVENZIP_OK; callers check for that
// with QVERIFY.
QString SelfExtractorTest::makeArchive(ArchiveFixture &fixture, const QString &password)
{
    const QStringList names{QStringLiteral("readme.txt"), QStringLiteral("sub/データ.bin"),
                            QStringLiteral("empty")};
    fixture.addFile(names.at(0), "read me\n");
    // 70000 random bytes followed by 70000 'x's: one half that barely compresses and one that
    // compresses well, in a single entry.
    fixture.addFile(names.at(1), ArchiveFixture::randomBytes(70000) + QByteArray(70000, 'x'));
    fixture.addFile(names.at(2), QByteArray());
    fixture.writeList(names, false);
    const QString archive = fixture.output() + QStringLiteral("/B.exe");
    const QString options =
        password.isEmpty() ? QString() : ArchiveFixture::passwordOption(password);
    // -sfx7zlinux.sfx takes the place of the archive type switch, so the archive is written after
    // the module as B.exe.
    if (m_library.run(
            fixture.commandLine(QStringLiteral("-sfx7zlinux.sfx"), archive, options).toUtf8()) !=
        SEVENZIP_OK)
        return QString();
    return archive;
}

void SelfExtractorTest::extracts_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("intoFolder");
    QTest::newRow("plain, -d folder") << QString() << true;
    QTest::newRow("plain, current folder") << QString() << false;
    // A password with spaces, double quotes and a non-ASCII letter, sent as UTF-8 on standard
    // input.
    QTest::newRow("password, -d folder") << QStringLiteral("open \"sesame\" é") << true;
    QTest::newRow("password, current folder") << QStringLiteral("x") << false;
}

void SelfExtractorTest::extracts()
{
    QFETCH(QString, password);
    QFETCH(bool, intoFolder);
    ArchiveFixture fixture;
    const QString archive = makeArchive(fixture, password);
    QVERIFY(!archive.isEmpty());

    // Two levels that do not exist yet; in the -d rows the module has to create them.
    const QString folder = fixture.root() + QStringLiteral("/restored/deep");
    QStringList arguments;
    if (intoFolder)
        arguments << QStringLiteral("-d") << folder;
    else
        QVERIFY(QDir().mkpath(folder));
    // The password goes to standard input with a line end; plain archives get no input at all.
    const QByteArray input = password.isEmpty() ? QByteArray() : password.toUtf8() + '\n';
    const ExternalTool::Result result =
        ExternalTool::run(archive, arguments, input, intoFolder ? fixture.root() : folder);
    QVERIFY2(result.exitCode == 0, result.output.constData());
    for (const QString &name : {QStringLiteral("readme.txt"), QStringLiteral("sub/データ.bin"),
                                QStringLiteral("empty")}) {
        const QString copy = folder + QLatin1Char('/') + name;
        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        QVERIFY(readFile(copy) == fixture.content(name));
        // Modification times must match the source files to the second.
        QCOMPARE(QFileInfo(copy).lastModified().toSecsSinceEpoch(),
                 QFileInfo(fixture.source() + QLatin1Char('/') + name)
                     .lastModified()
                     .toSecsSinceEpoch());
    }
    // Nothing but the extracted files is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("empty"), QStringLiteral("readme.txt"),
                          QStringLiteral("sub")}));
}

void SelfExtractorTest::wrongPasswordExtractsNothing()
{
    ArchiveFixture fixture;
    const QString archive = makeArchive(fixture, QStringLiteral("right"));
    QVERIFY(!archive.isEmpty());
    const QString folder = fixture.root() + QStringLiteral("/restored");
    // Two wrong lines on standard input; the module must end with 2 and never create the -d
    // folder.
    const ExternalTool::Result result = ExternalTool::run(archive, {QStringLiteral("-d"), folder},
                                                          "wrong\nalso wrong\n", fixture.root());
    QCOMPARE(result.exitCode, 2);
    QVERIFY(!QFileInfo::exists(folder));
}

void SelfExtractorTest::damagedEntryIsNotWritten()
{
    ArchiveFixture fixture;
    const QString archive = makeArchive(fixture, QString());
    QVERIFY(!archive.isEmpty());
    // One flipped byte in the stored data of readme.txt.
    QByteArray bytes = readFile(archive);
    // The text of readme.txt appears verbatim in the archive; changing its first byte keeps the
    // size but no longer matches the entry's stored check.
    const qsizetype at = bytes.lastIndexOf("read me\n");
    QVERIFY(at > 0);
    bytes[at] = 'R';
    QVERIFY(writeFile(archive, bytes));
    const QString folder = fixture.root() + QStringLiteral("/restored");
    const ExternalTool::Result result =
        ExternalTool::run(archive, {QStringLiteral("-d"), folder}, QByteArray(), fixture.root());
    // Exit code 1 with the other entries written: damage in one entry does not stop the rest.
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/readme.txt")));
    QCOMPARE(readFile(folder + QStringLiteral("/empty")), QByteArray());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/sub/データ.bin")));
    // No temporary file of the damaged entry either.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("empty"), QStringLiteral("sub")}));
}

QTEST_MAIN(SelfExtractorTest)
#include "tst_selfextractor.moc"
