/*
 * Tests VBackupper on Linux: the archiver command line it builds, the scan and its rules, links
 * and special files, the list file's encodings, the progress values and results of a run,
 * read-back verification, and the cleanup after each outcome, plus VProject's status texts. Each
 * test gets a new ProjectFixture in init and, through makeProject, a project whose root is an
 * empty folder in it. The archiver library named by FAKE_ARCHIVER_COMPLETE or
 * FAKE_ARCHIVER_NORUNNING writes to the log that FAKE_SEVENZIP_LOG names, and the tests read that
 * log as the command, a "--" line, then the list bytes.
 */
#include "engine/vbackupper.h"
#include "platform/linuxplatform.h"
#include "project/vproject.h"
#include "projectfixture.h"
#include "settings/vsettings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

// Lets QList<int> be held in a QVariant, as the step lists compared below are.
Q_DECLARE_METATYPE(QList<int>)

namespace {
// The files a scan of `root` lists, in the scan's order; `found` tells
// whether the root could be walked.
QList<QByteArray> scanned(VBackupper &backupper, const QString &root, bool *found = nullptr)
{
    PathList list;
    const bool walked = backupper.scan(list, root);
    if (found != nullptr)
        *found = walked;
    QList<QByteArray> names;
    // Names are kept as bytes so that entries which are not valid text still compare exactly.
    for (qsizetype i = 0; i < list.size(); ++i)
        names.append(list.at(i).toByteArray());
    return names;
}
} // namespace

// Each private slot is one test; QTest runs init before and cleanup after each, so no project,
// fixture or environment value set by one test reaches the next.
class TestVBackupper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void sfxModuleFollowsThePlatform_data();
    void sfxModuleFollowsThePlatform();
    void scanListsFilesTheRulesKeep();
    void scanHiddenOnlyWithIncludeSystems();
    void scanFollowsLinksButNotLoops();
    void scanSkipsSpecialFiles();
    void runResults_data();
    void runResults();
    void listFileFormat();
    void namesOutsideShiftJisUseUtf8();
    void namesTextCannotCarryUseTheByteList();
    void commandOutsideShiftJisUsesUtf8_data();
    void commandOutsideShiftJisUsesUtf8();
    void verification_data();
    void verification();
    void incompleteLibraryWritesNoListFile();
    void missingLibrary();
    void emptyProjectNeverLoadsTheLibrary();
    void missingRootFolder();
    void noArchiveName();
    void projectBackupAnnouncesSteps();

private:
    VProject *makeProject(bool folderNest = true);
    QList<int> runAndRecord(VBackupper &backupper);
    QByteArray fakeLog() const { return readFile(m_log); }
    // Backs `project` up into /b/B.zip with the stand-in archiver; true when
    // the run succeeded.
    bool backUpWithFakeArchiver(VProject *project);
    void expectNothingLeftBehind();

    // Owns the temporary folder, the settings and the paths every test builds on; recreated per
    // test.
    ProjectFixture *m_fixture = nullptr;
    // The one project alive in a test; makeProject replaces it and cleanup deletes it.
    VProject *m_project = nullptr;
    // Root folder the project backs up; created empty in init.
    QString m_root;
    // Path of the archiver library's log; a test that expects the archiver never to run checks
    // that this file does not exist.
    QString m_log;
};

void TestVBackupper::init()
{
    m_fixture = new ProjectFixture;
    m_root = m_fixture->path(QStringLiteral("root"));
    QDir().mkpath(m_root);
    m_log = m_fixture->path(QStringLiteral("fake.log"));
    // The archiver library reads this variable to know where to write its log.
    qputenv("FAKE_SEVENZIP_LOG", QFile::encodeName(m_log));
    // runResults sets a return code for the archiver; clearing it here keeps each test on the
    // default code.
    qunsetenv("FAKE_SEVENZIP_CODE");
}

void TestVBackupper::cleanup()
{
    // The project is deleted before the fixture because it was built on the fixture's settings.
    delete m_project;
    m_project = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

VProject *TestVBackupper::makeProject(bool folderNest)
{
    // Only one project lives at a time, so a second call frees the first.
    delete m_project;
    m_project = new VProject(QString(), m_fixture->settings());
    ProjectRecord record = m_project->record();
    record.RootFolder = m_root;
    record.BackupFolder = m_fixture->path(QStringLiteral("backup"));
    // With FolderNest off the scan leaves sub-folders out, as emptyProjectNeverLoadsTheLibrary
    // relies on.
    record.rule.FolderNest = folderNest;
    // The stand-in archiver writes no archive that could be read back.
    record.archive.Verify = false;
    m_project->setRecord(record);
    return m_project;
}

QList<int> TestVBackupper::runAndRecord(VBackupper &backupper)
{
    QList<int> values;
    // The lambda holds a reference to the local list, so the connection must not outlive this
    // call.
    const auto connection = connect(&backupper, &VBackupper::onProgress, this,
                                    [&values](EBackupProgress v) { values << v; });
    // run returns only after every progress value has been emitted, so the list is complete here.
    backupper.run();
    disconnect(connection);
    return values;
}

void TestVBackupper::expectNothingLeftBehind()
{
    // The run's working folder sits beside the template folder; a leftover file there, hidden ones
    // included, fails the test.
    const QString work =
        m_fixture->settings()->data().templateFolder + QStringLiteral("/../Archiver");
    QDir archiver(QDir::cleanPath(work));
    QCOMPARE(archiver.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    LinuxPlatform platform;
    QDir drives(platform.drivesFolder());
    // QDir::System also lists broken links and other special entries, so a drive entry left by the
    // run shows up even if its target is gone.
    QCOMPARE(drives.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList());
}

bool TestVBackupper::backUpWithFakeArchiver(VProject *project)
{
    VBackupper backupper(project, 0, QStringLiteral("/b/B.zip"));
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    backupper.run();
    return backupper.result() == BackupSucceeded;
}

void TestVBackupper::commandLine_data()
{
    // encoding is VBackupper::ListEncoding as an int: rows with 0 add no charset switch, 1 adds
    // -scsUTF-8 and 2 adds -scsBYTES.
    QTest::addColumn<bool>("selfExtract");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("aes");
    QTest::addColumn<QString>("expected");
    // Paths come back with backslashes, the folder with a trailing one, as in "C:\Data\"; the
    // empty password slot still leaves its blank, hence the double space after -r-.
    QTest::newRow("zip") << false << false << "" << 0 << false
                         << R"(a -tzip "D:\Backup\B.zip" -r-  "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("zip encrypted")
        << false << true << "secret" << 0 << false
        << R"(a -tzip "D:\Backup\B.zip" -r- -psecret -mem=ZipCrypto "C:\Data\" @"Y:\ziplist.lst")";
    // A self-extractor row uses the sfx module instead of -tzip; without AES, an encrypted sfx row
    // gets no -mem switch.
    QTest::newRow("sfx") << true << false << "" << 0 << false
                         << R"(a -sfx7z.sfx "D:\Backup\B.zip" -r-  "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("sfx encrypted")
        << true << true << "secret" << 0 << false
        << R"(a -sfx7z.sfx "D:\Backup\B.zip" -r- -psecret "C:\Data\" @"Y:\ziplist.lst")";
    // "%1%2" reaches the line unchanged, so the password is not put through any placeholder
    // substitution.
    QTest::newRow("password kept literally")
        << false << true << "%1%2" << 0 << false
        << R"(a -tzip "D:\Backup\B.zip" -r- -p%1%2 -mem=ZipCrypto "C:\Data\" @"Y:\ziplist.lst")";
    // A password with a blank or quote has the whole switch quoted and each inner quote doubled:
    // my "pw" becomes "-pmy ""pw""".
    QTest::newRow("password with blank and quote quoted")
        << false << true << "my \"pw\"" << 0 << false
        << R"(a -tzip "D:\Backup\B.zip" -r- "-pmy ""pw""" -mem=ZipCrypto "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("password ignored without encryption")
        << false << false << "secret" << 0 << false
        << R"(a -tzip "D:\Backup\B.zip" -r-  "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("utf8 list")
        << false << false << "" << 1 << false
        << R"(a -tzip "D:\Backup\B.zip" -r-  -scsUTF-8 "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("byte list")
        << false << true << "pw" << 2 << false
        << R"(a -tzip "D:\Backup\B.zip" -r- -ppw -mem=ZipCrypto -scsBYTES "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("zip AES-256")
        << false << true << "secret" << 0 << true
        << R"(a -tzip "D:\Backup\B.zip" -r- -psecret -mem=AES256 "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("sfx AES-256")
        << true << true << "secret" << 0 << true
        << R"(a -sfx7z.sfx "D:\Backup\B.zip" -r- -psecret -mem=AES256 "C:\Data\" @"Y:\ziplist.lst")";
    // Without Encryption neither password nor method appears, whatever the cipher choice.
    QTest::newRow("AES-256 without encryption")
        << false << false << "secret" << 0 << true
        << R"(a -tzip "D:\Backup\B.zip" -r-  "C:\Data\" @"Y:\ziplist.lst")";
    QTest::newRow("AES-256 byte list")
        << false << true << "pw" << 2 << true
        << R"(a -tzip "D:\Backup\B.zip" -r- -ppw -mem=AES256 -scsBYTES "C:\Data\" @"Y:\ziplist.lst")";
}

void TestVBackupper::commandLine()
{
    QFETCH(bool, selfExtract);
    QFETCH(bool, encryption);
    QFETCH(QString, password);
    QFETCH(int, encoding);
    QFETCH(bool, aes);
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    record.archive.SelfExtract = selfExtract;
    record.archive.Encryption = encryption;
    record.archive.EncryptionMethod =
        aes ? ArchiveRecord::Cipher::Aes256 : ArchiveRecord::Cipher::ZipCrypto;
    record.archive.Password = password;
    // Windows is fixed here so that every sfx row expects 7z.sfx; sfxModuleFollowsThePlatform
    // covers Linux.
    record.archive.Platform = ArchiveRecord::SfxPlatform::Windows;
    project->setRecord(record);
    VBackupper backupper(project, 0, QString());
    // QTEST compares the result with the row's "expected" column.
    QTEST(backupper.commandLine(QStringLiteral("D:/Backup/B.zip"), QStringLiteral("C:/Data"),
                                QStringLiteral("Y:/ziplist.lst"),
                                VBackupper::ListEncoding(encoding)),
          "expected");
}

void TestVBackupper::sfxModuleFollowsThePlatform_data()
{
    QTest::addColumn<bool>("selfExtract");
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Windows") << true << int(ArchiveRecord::SfxPlatform::Windows)
                             << QStringLiteral("a -sfx7z.sfx ");
    QTest::newRow("Linux") << true << int(ArchiveRecord::SfxPlatform::Linux)
                           << QStringLiteral("a -sfx7zlinux.sfx ");
    // Without SelfExtract the platform has no effect and the line starts with -tzip.
    QTest::newRow("no self-extractor, Linux")
        << false << int(ArchiveRecord::SfxPlatform::Linux) << QStringLiteral("a -tzip ");
}

void TestVBackupper::sfxModuleFollowsThePlatform()
{
    QFETCH(bool, selfExtract);
    QFETCH(int, platform);
    QFETCH(QString, kind);
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    record.archive.SelfExtract = selfExtract;
    record.archive.Platform = ArchiveRecord::SfxPlatform(platform);
    project->setRecord(record);
    VBackupper backupper(project, 0, QString());
    const QString line =
        backupper.commandLine(QStringLiteral("D:/Backup/B.zip"), QStringLiteral("C:/Data"),
                              QStringLiteral("Y:/ziplist.lst"), VBackupper::ListEncoding(0));
    // Only the start of the line is checked; the whole line is printed when it fails.
    QVERIFY2(line.startsWith(kind), qPrintable(line));
}

void TestVBackupper::scanListsFilesTheRulesKeep()
{
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    // a.bak falls to Excludes; temp/x.txt falls to ExcludeFolders, while the Includes entry brings
    // temp/keep.txt back.
    record.rule.Excludes = QStringLiteral("*.bak");
    record.rule.ExcludeFolders = QStringLiteral("temp");
    record.rule.Includes = QStringLiteral("temp/keep.txt");
    project->setRecord(record);
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    QVERIFY(writeFile(m_root + QStringLiteral("/a.bak"), "b"));
    QVERIFY(writeFile(m_root + QStringLiteral("/s/b.txt"), "b"));
    QVERIFY(writeFile(m_root + QStringLiteral("/s/deep/c.txt"), "c"));
    QVERIFY(writeFile(m_root + QStringLiteral("/temp/x.txt"), "x"));
    QVERIFY(writeFile(m_root + QStringLiteral("/temp/keep.txt"), "k"));
    // A folder tree with no files adds no entry, since only files are listed.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/empty/inner")));
    VBackupper backupper(project, 0, QString());
    bool found = false;
    const QList<QByteArray> list = scanned(backupper, m_root, &found);
    QVERIFY(found);
    // The comparison is done on a sorted copy because the scan's order is not alphabetical; the
    // order itself is checked below.
    QList<QByteArray> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, QList<QByteArray>({"a.txt", "s/b.txt", "s/deep/c.txt", "temp/keep.txt"}));
    // Depth first: a folder's files follow it directly.
    const int b = int(list.indexOf("s/b.txt"));
    const int c = int(list.indexOf("s/deep/c.txt"));
    // s holds only b.txt and the folder deep, so under a depth-first walk the two files sit next
    // to each other whichever comes first.
    QVERIFY(qAbs(b - c) == 1);
}

void TestVBackupper::scanHiddenOnlyWithIncludeSystems()
{
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/.hidden"), "h"));
    QVERIFY(writeFile(m_root + QStringLiteral("/.config/inner.txt"), "i"));
    QVERIFY(writeFile(m_root + QStringLiteral("/shown.txt"), "s"));
    VBackupper hiding(project, 0, QString());
    QList<QByteArray> list = scanned(hiding, m_root);
    // Without IncludeSystems both the dot file and everything inside the dot folder are left out.
    QCOMPARE(list, QList<QByteArray>({"shown.txt"}));

    ProjectRecord record = project->record();
    record.rule.IncludeSystems = true;
    project->setRecord(record);
    VBackupper showing(project, 0, QString());
    list = scanned(showing, m_root);
    std::sort(list.begin(), list.end());
    QCOMPARE(list, QList<QByteArray>({".config/inner.txt", ".hidden", "shown.txt"}));
}

void TestVBackupper::scanFollowsLinksButNotLoops()
{
    VProject *project = makeProject();
    const QString outside = m_fixture->path(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/o.txt"), "o"));
    QVERIFY(writeFile(m_root + QStringLiteral("/sub/f.txt"), "f"));
    // A link to a folder outside the root is followed, so its file is listed under the link's
    // name.
    QVERIFY(QFile::link(outside, m_root + QStringLiteral("/linked")));
    QVERIFY(QFile::link(m_root, m_root + QStringLiteral("/sub/up"))); // back to the root
    // up and self each lead back to a folder already being walked; neither is entered, so the walk
    // ends.
    QVERIFY(QFile::link(m_root + QStringLiteral("/sub"), m_root + QStringLiteral("/sub/self")));
    VBackupper backupper(project, 0, QString());
    bool found = false;
    QList<QByteArray> list = scanned(backupper, m_root, &found);
    QVERIFY(found);
    std::sort(list.begin(), list.end());
    QCOMPARE(list, QList<QByteArray>({"linked/o.txt", "sub/f.txt"}));
    // The links back into the walk are named, and the archive stays complete.
    QCOMPARE(backupper.report().noteCount(), 2);
    QVERIFY(!backupper.report().isIncomplete());
}

void TestVBackupper::scanSkipsSpecialFiles()
{
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    // IncludeSystems lets every name through, so only the kind of file decides what is left out.
    record.rule.IncludeSystems = true;
    project->setRecord(record);
    QVERIFY(writeFile(m_root + QStringLiteral("/plain.txt"), "p"));
    // mkfifo returns 0 on success; the FIFO is made with mode 0600.
    QCOMPARE(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/pipe")).constData(), 0600), 0);
    // The link's target is never created, so the link is dangling.
    QVERIFY(QFile::link(m_root + QStringLiteral("/nowhere"), m_root + QStringLiteral("/dangling")));
    VBackupper backupper(project, 0, QString());
    bool found = false;
    const QList<QByteArray> list = scanned(backupper, m_root, &found);
    QVERIFY(found);
    QCOMPARE(list, QList<QByteArray>({"plain.txt"}));
    // Each is named as a note; none makes the archive incomplete.
    const QString notes = backupper.report().notes().join(QLatin1Char('\n'));
    QVERIFY2(notes.contains(QStringLiteral("pipe: a FIFO")), qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("dangling: a link that leads nowhere")),
             qPrintable(notes));
    QVERIFY(!backupper.report().isIncomplete());
}

void TestVBackupper::runResults_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("result");
    QTest::newRow("success") << QByteArray("0") << int(BackupSucceeded);
    // Row names give the meaning of each code; the code reaches the archiver through
    // FAKE_SEVENZIP_CODE.
    QTest::newRow("success with warnings") << QByteArray("0x8101") << int(BackupSucceeded);
    QTest::newRow("cancelled") << QByteArray("0x8020") << int(ArchiveCanceled);
    QTest::newRow("archive kept, files left out") << QByteArray("0x801A") << int(BackupIncomplete);
    QTest::newRow("error") << QByteArray("0x8002") << int(ArchiverError);
    // A negative code counts as an archiver error, like the other failure code.
    QTest::newRow("negative") << QByteArray("-1") << int(ArchiverError);
}

void TestVBackupper::runResults()
{
    QFETCH(QByteArray, code);
    QFETCH(int, result);
    // init clears this variable again before the next test.
    qputenv("FAKE_SEVENZIP_CODE", code);
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    VBackupper backupper(project, 0, QStringLiteral("/b/B.zip"));
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    const QList<int> steps = runAndRecord(backupper);
    // The five step values come first in every case; only the last value, the result, changes with
    // the code.
    QCOMPARE(steps, QList<int>({7, 8, 9, 10, 11, result}));
    QCOMPARE(backupper.result(), result);
    // /b/B.zip reaches the command as \b\B.zip; a.txt fits Shift-JIS, so no charset switch follows
    // -r- and its two blanks.
    QVERIFY(fakeLog().startsWith("a -tzip \"\\b\\B.zip\" -r-  \""));
    expectNothingLeftBehind();
}

void TestVBackupper::listFileFormat()
{
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/readme.txt"), "r"));
    QVERIFY(writeFile(m_root + QStringLiteral("/src/main.c"), "m"));
    // Japanese names fit Shift-JIS, so the list stays in that encoding and the command carries no
    // -scsUTF-8.
    QVERIFY(writeFile(m_root + QStringLiteral("/日本/ファイル.txt"), "j"));
    QVERIFY(backUpWithFakeArchiver(project));
    const QByteArray log = fakeLog();
    // The log holds the command, then a "--" line, then the list bytes as written.
    const QByteArray command = log.left(log.indexOf("\n--\n"));
    QVERIFY(!command.contains("-scsUTF-8"));
    // The list names the working drive's list file, relative entries follow.
    QVERIFY(command.contains("@\""));
    // The list is passed as @"<drive>:\ziplist.lst", a file on the working drive.
    QVERIFY(command.endsWith(":\\ziplist.lst\""));
    // The root in backslash form plus a trailing backslash and closing quote, e.g. /tmp/f/root
    // gives \tmp\f\root\"; entries in the list are relative to it.
    const QByteArray base = QFile::encodeName(m_root).replace('/', '\\') + QByteArray("\\\"");
    QVERIFY(command.contains(base));
    const QByteArray list = log.mid(log.indexOf("\n--\n") + 4);
    QStringDecoder shiftJis("Shift-JIS");
    const QString text = shiftJis.decode(list);
    // Splitting on CR LF leaves an empty last part when the list ends with CR LF.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString()); // every line, the last too, ends with CR LF
    lines.sort();
    QCOMPARE(lines, QStringList({"\"readme.txt\"", "\"src\\main.c\"",
                                 QStringLiteral("\"日本\\ファイル.txt\"")}));
    // Each LF is part of a CR LF, so there is no bare line feed.
    QCOMPARE(list.count(QByteArray("\n")), list.count(QByteArray("\r\n")));
}

void TestVBackupper::namesOutsideShiftJisUseUtf8()
{
    VProject *project = makeProject();
    // é and the emoji are outside Shift-JIS, so the whole list switches to UTF-8.
    QVERIFY(writeFile(m_root + QStringLiteral("/caf\u00e9 \U0001F600.txt"), "e"));
    QVERIFY(backUpWithFakeArchiver(project));
    const QByteArray log = fakeLog();
    QVERIFY(log.left(log.indexOf("\n--\n")).contains(" -r-  -scsUTF-8 \""));
    // The list is exactly one quoted line, UTF-8 encoded, ending in CR LF.
    QCOMPARE(log.mid(log.indexOf("\n--\n") + 4),
             QStringLiteral("\"caf\u00e9 \U0001F600.txt\"\r\n").toUtf8());
}

void TestVBackupper::namesTextCannotCarryUseTheByteList()
{
    // A backslash, a line feed, a percent sign and bytes that are not UTF-8.
    VProject *project = makeProject();
    const QByteArray root = QFile::encodeName(m_root);
    QVERIFY(writeFile(m_root + QStringLiteral("/x/y.txt"), "real"));
    // A file whose name holds a backslash, next to the folder x with y.txt: in the text list both
    // would read x\y.txt.
    QVERIFY(writeFile(QFile::decodeName(root + "/x\\y.txt"), "other"));
    QVERIFY(writeFile(QFile::decodeName(root + "/a\nb%.txt"), "n"));
    // Latin-1 é bytes, which are not valid UTF-8.
    const QByteArray rawName = root + "/r\xe9sum\xe9.txt";
    // The raw bytes are opened through the C library so that no text decoding changes the name.
    FILE *file = std::fopen(rawName.constData(), "w");
    QVERIFY(file != nullptr);
    std::fclose(file);
    QVERIFY(backUpWithFakeArchiver(project));
    const QByteArray log = fakeLog();
    QVERIFY(log.left(log.indexOf("\n--\n")).contains(" -scsBYTES \""));
    // Splitting on LF leaves CR at the end of each line and an empty last part.
    QList<QByteArray> lines = log.mid(log.indexOf("\n--\n") + 4).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    std::sort(lines.begin(), lines.end());
    // In the byte list the separator stays "/", a line feed becomes %0A and a percent sign %25, so
    // x/y.txt and x\y.txt stay apart and the raw bytes pass unchanged.
    QCOMPARE(lines, QList<QByteArray>({"\"a%0Ab%25.txt\"\r", "\"r\xe9sum\xe9.txt\"\r",
                                       "\"x/y.txt\"\r", "\"x\\y.txt\"\r"}));
}

void TestVBackupper::commandOutsideShiftJisUsesUtf8_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("rootName");
    QTest::newRow("password") << QStringLiteral("caf\u00e9") << QStringLiteral("root");
    QTest::newRow("root folder") << QString() << QStringLiteral("r\u00e9pertoire");
}

void TestVBackupper::commandOutsideShiftJisUsesUtf8()
{
    // The names fit Shift-JIS; the rest of the command line does not.
    QFETCH(QString, password);
    QFETCH(QString, rootName);
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    // The root is a new folder in the fixture named by the row; only the row "root folder" gives
    // it a name outside Shift-JIS.
    record.RootFolder = m_fixture->path(rootName);
    // Encryption is on only when the row gives a password, so the row "root folder" adds no
    // password switch.
    record.archive.Encryption = !password.isEmpty();
    record.archive.Password = password;
    project->setRecord(record);
    QVERIFY(writeFile(record.RootFolder + QStringLiteral("/a.txt"), "a"));
    QVERIFY(backUpWithFakeArchiver(project));
    const QByteArray log = fakeLog();
    const QByteArray command = log.left(log.indexOf("\n--\n"));
    QVERIFY2(command.contains(" -scsUTF-8 \""), command.constData());
    // The root's last folder name appears in the command as UTF-8 bytes.
    QVERIFY(command.contains(record.RootFolder.section(QLatin1Char('/'), -1).toUtf8()));
    // The list itself is plain ASCII, so its bytes are the same in either encoding.
    QCOMPARE(log.mid(log.indexOf("\n--\n") + 4), QByteArray("\"a.txt\"\r\n"));
}

void TestVBackupper::verification_data()
{
    QTest::addColumn<QByteArray>("testCode");
    QTest::addColumn<int>("result");
    QTest::newRow("read back right") << QByteArray("0") << int(BackupSucceeded);
    QTest::newRow("damaged data") << QByteArray("0x800C") << int(ArchiverError);
    QTest::newRow("wrong password") << QByteArray("0x800A") << int(ArchiverError);
}

void TestVBackupper::verification()
{
    // The archive goes to a name of its own, is read back, and takes its name
    // only when that succeeds.
    QFETCH(QByteArray, testCode);
    QFETCH(int, result);
    // Both variables hold only for this test and are cleared right after the run.
    qputenv("FAKE_SEVENZIP_WRITE", "1");
    qputenv("FAKE_SEVENZIP_TEST_CODE", testCode);
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    record.archive.Verify = true;
    project->setRecord(record);
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    const QString backup = m_fixture->path(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(backup));
    const QString archive = backup + QStringLiteral("/B.zip");
    VBackupper backupper(project, 0, archive);
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    const QList<int> steps = runAndRecord(backupper);
    qunsetenv("FAKE_SEVENZIP_WRITE");
    qunsetenv("FAKE_SEVENZIP_TEST_CODE");
    // Verifying comes between the last step and the result.
    QCOMPARE(steps, QList<int>({7, 8, 9, 10, 11, int(Verifying), result}));
    const bool kept = result == BackupSucceeded;
    // The archive exists under its final name only when the read-back succeeded.
    QCOMPARE(QFileInfo::exists(archive), kept);
    QCOMPARE(backupper.report().isVerified(), kept);
    // Nothing else stays in the backup folder: no unverified archive.
    QCOMPARE(QDir(backup).entryList(QDir::Files | QDir::Hidden),
             kept ? QStringList({"B.zip"}) : QStringList());
    if (!kept)
        QVERIFY2(backupper.report().cause().contains(QStringLiteral("could not be read back")),
                 qPrintable(backupper.report().cause()));
    // The read-back names the written file, with the password when there is one.
    const QByteArray test =
        "\nt \"" + QFile::encodeName(backup).replace('/', '\\') + "\\.B.zip.vw-";
    QVERIFY(fakeLog().contains(test));
    expectNothingLeftBehind();
}

void TestVBackupper::incompleteLibraryWritesNoListFile()
{
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    VBackupper backupper(project, 0, QStringLiteral("/b/B.zip"));
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_NORUNNING));
    // The run stops after step 9 with ArchiverCreateFailed, so step 10 never comes.
    QCOMPARE(runAndRecord(backupper), QList<int>({7, 8, 9, int(ArchiverCreateFailed)}));
    // No log means the archiver never ran.
    QVERIFY(!QFile::exists(m_log));
    expectNothingLeftBehind();
}

void TestVBackupper::missingLibrary()
{
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    VBackupper backupper(project, 0, QStringLiteral("/b/B.zip"));
    backupper.setArchiverLibrary(m_fixture->path(QStringLiteral("no-such-library.so")));
    // A library path that does not exist ends the run at the same step as an incomplete library.
    QCOMPARE(runAndRecord(backupper), QList<int>({7, 8, 9, int(ArchiverCreateFailed)}));
    expectNothingLeftBehind();
}

void TestVBackupper::emptyProjectNeverLoadsTheLibrary()
{
    // With sub-folders left out, s/b.txt is not listed and the root holds no file of its own.
    VProject *project = makeProject(false); // sub-folders out by default
    QVERIFY(writeFile(m_root + QStringLiteral("/s/b.txt"), "b"));
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/empty")));
    VBackupper backupper(project, 0, QStringLiteral("/b/B.zip"));
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    // The run ends after step 8 with NoEntryFile; step 9 never comes and the log stays absent.
    QCOMPARE(runAndRecord(backupper), QList<int>({7, 8, int(NoEntryFile)}));
    QVERIFY(!QFile::exists(m_log));
    expectNothingLeftBehind();
}

void TestVBackupper::missingRootFolder()
{
    VProject *project = makeProject();
    ProjectRecord record = project->record();
    record.RootFolder = m_fixture->path(QStringLiteral("gone"));
    project->setRecord(record);
    VBackupper backupper(project, 0, QStringLiteral("/b/B.zip"));
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    // A root that does not exist gives NoEntryFile, not an error about the archiver.
    QCOMPARE(runAndRecord(backupper), QList<int>({7, 8, int(NoEntryFile)}));
    // A root that is a file holds no entries either.
    QVERIFY(writeFile(m_fixture->path(QStringLiteral("gone")), "file"));
    // The same backupper is run a second time, now with a file where the root folder should be.
    backupper.run();
    QCOMPARE(backupper.result(), int(NoEntryFile));
    expectNothingLeftBehind();
}

void TestVBackupper::noArchiveName()
{
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    VBackupper backupper(project, 0, QString());
    backupper.setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    // With no archive name the run fails after step 9 with ArchiverError before the archiver
    // writes anything.
    QCOMPARE(runAndRecord(backupper), QList<int>({7, 8, 9, int(ArchiverError)}));
    QVERIFY(!QFile::exists(m_log));
    expectNothingLeftBehind();
}

void TestVBackupper::projectBackupAnnouncesSteps()
{
    VProject *project = makeProject();
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "a"));
    // Set on the project, which passes the library on to the backupper it makes for backup.
    project->setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER_COMPLETE));
    QSignalSpy spy(project, &VProject::statusChanged);
    // backup returns the run's result as an int.
    QCOMPARE(project->backup(QStringLiteral("/b/B.zip")), int(BackupSucceeded));
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.at(0).toString();
    // One status text for each progress value the run emits, the result's text last.
    QCOMPARE(texts,
             QStringList({"Creating working drive space", "Creating file list", "Opninng archiver",
                          "Creating list file for archive", "Archiving", "Successfully backuped"}));
    // progressText also covers values this run never emits; 15 has no text and gives an empty
    // string.
    QCOMPARE(VProject::progressText(12), QStringLiteral("Cleanupping"));
    QCOMPARE(VProject::progressText(5), QStringLiteral("Codec doesn't installed"));
    QCOMPARE(VProject::progressText(13),
             QStringLiteral("Backuped, but some files could not be saved"));
    QCOMPARE(VProject::progressText(14), QStringLiteral("Verifying the archive"));
    QCOMPARE(VProject::progressText(15), QString());
    spy.clear();
    // A value with no text changes no status, so no signal is emitted.
    project->onProgress(EBackupProgress(-1));
    QCOMPARE(spy.count(), 0);
    // After backup returns, the project holds no VBackupper among its children.
    QCOMPARE(project->findChildren<VBackupper *>().size(), 0);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestVBackupper)
#include "tst_vbackupper.moc"
