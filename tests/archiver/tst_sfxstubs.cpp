// Both self-extractor stubs run for real with the switches scripts use
// (-y -o<folder> -p<password>): the Linux one directly, the Windows one under
// wine with a private prefix in the build folder. Archives are written by our
// archiver (plain, ZipCrypto, AES-256; Japanese and emoji names) or byte by
// byte (hostile names), and what comes out is compared byte for byte with
// the sources.

#include "archivecheck.h"
#include "archivefixture.h"
#include "externaltool.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"
#include "testsupport.h"
#include "winerun.h"
#include "zipbytes.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

// Which module goes in front of the archive; rows store it as int and cast it back with
// Stub(stub).
enum Stub
{
    LinuxStub,
    WindowsStub
};

// How writeArchive encrypts: no password, or kPassword with -mem=ZipCrypto or -mem=AES256.
enum Encryption
{
    Plain,
    ZipCrypto,
    Aes256
};

// Shared by writer and extractors; the space, the non-ASCII letter and the double quotes have to
// survive -p, wine and the archiver's command line.
const QString kPassword = QStringLiteral("pass wörd \"x\"");

// The switch used when writing, naming the same module file that modulePath returns.
QString moduleSwitch(Stub stub)
{
    return stub == WindowsStub ? QStringLiteral("-sfx7z.sfx") : QStringLiteral("-sfx7zlinux.sfx");
}

// Full path of the module, used to read its bytes and to check that it exists.
QString modulePath(Stub stub)
{
    return QStringLiteral(VW_BIN_DIR "/") +
           (stub == WindowsStub ? QStringLiteral("7z.sfx") : QStringLiteral("7zlinux.sfx"));
}

// The names of the written tree: nested, Japanese, emoji, empty.
const QStringList &treeNames()
{
    // Static, so writing, listing and checking all use one list; addTree indexes into it, so the
    // order matters.
    static const QStringList names{
        QStringLiteral("readme.txt"), QString::fromUtf8("sub/データ.bin"),
        QString::fromUtf8("emoji 😀/🎉 party.txt"), QStringLiteral("empty")};
    return names;
}

// Writes the files of treeNames() into the fixture's source folder.
bool addTree(ArchiveFixture &fixture)
{
    // Stops at the first file that cannot be written; the second entry joins 70000 random bytes
    // with 3000 bytes of text.
    return fixture.addFile(treeNames().at(0), "read me\n") &&
           fixture.addFile(treeNames().at(1),
                           ArchiveFixture::randomBytes(70000) + ArchiveFixture::text(3000)) &&
           fixture.addFile(treeNames().at(2), "🎉\n") &&
           fixture.addFile(treeNames().at(3), QByteArray());
}

// Writes the stub with the ZIP archive `zip` appended, as a program.
bool writeSelfExtractor(Stub stub, const QString &archive, const QByteArray &zip)
{
    // The stub's bytes come first and the ZIP follows, as in the archiver's own output; ExeOwner
    // lets the Linux stub be started directly.
    return writeFile(archive, readFile(modulePath(stub)) + zip) &&
           QFile::setPermissions(archive, QFile::permissions(archive) | QFile::ExeOwner);
}

// Lists every entry below folder as a sorted path relative to it, e.g. "sub" and "sub/データ.bin".
// Hidden entries are included so leftover temporary files show; links to folders are listed but
// not entered.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    const QDir root(folder);
    const QFileInfoList infos =
        root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        entries << info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &inner : entriesBelow(info.filePath()))
                entries << info.fileName() + QLatin1Char('/') + inner;
        }
    }
    entries.sort();
    return entries;
}

} // namespace

// Windows rows are skipped when wine cannot run. Archives come either from writeArchive through
// the library, or from ZipBytes built by hand and joined to a stub with writeSelfExtractor.
class SfxStubTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsStubIsAStaticWindowsProgram();
    void extracts_data();
    void extracts();
    void wrongOrMissingPasswordExtractsNothing_data();
    void wrongOrMissingPasswordExtractsNothing();
    void refusesHostileNames_data();
    void refusesHostileNames();
    void extractsZipsOfInfoZip_data();
    void extractsZipsOfInfoZip();
    void badCrcLeavesNoFile_data();
    void badCrcLeavesNoFile();
    void yesReplacesExistingFiles_data();
    void yesReplacesExistingFiles();
    void windowsArchiveOpensInOtherTools();
    void leavesManifestsOut_data();
    void leavesManifestsOut();
    void linuxStubStopsOnSignal_data();
    void linuxStubStopsOnSignal();

private:
    // Exit code and output of one stub run, whichever runner ran it; the exit code is -1 until
    // set.
    struct Run
    {
        int exitCode = -1;
        QByteArray output;
    };
    // Runs the self-extracting `program` with `arguments`; the folder of -o
    // is given as a Linux path and handed to wine as its Z: drive path.
    Run run(Stub stub, const QString &program, const QStringList &arguments,
            const QString &workingFolder);
    // Writes the tree and its list, then archives them after the chosen stub as B.exe; returns an
    // empty string on any failure, which callers turn into a failed QVERIFY.
    QString writeArchive(ArchiveFixture &fixture, Stub stub, Encryption encryption);
    // Whether a Windows row is skipped: wine cannot run here.
    bool wineMissing(Stub stub) const { return stub == WindowsStub && !m_wineProblem.isEmpty(); }

    SevenZipLibrary m_library;
    // Empty when wine works, otherwise the reason, which is used as the skip message.
    QString m_wineProblem;
};

void SfxStubTest::initTestCase()
{
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
    QVERIFY(QFileInfo(modulePath(LinuxStub)).isExecutable());
    QVERIFY(QFileInfo::exists(modulePath(WindowsStub)));
    // Asked once before any row, so every Windows row skips with the same reason instead of
    // failing.
    m_wineProblem = WineRun::problem();
}

SfxStubTest::Run SfxStubTest::run(Stub stub, const QString &program, const QStringList &arguments,
                                  const QString &workingFolder)
{
    // The Windows stub runs under WineRun; the Linux stub runs directly with no standard input.
    if (stub == WindowsStub) {
        const WineRun::Result result = WineRun::run(program, arguments, workingFolder);
        return Run{result.exitCode, result.output};
    }
    const ExternalTool::Result result =
        ExternalTool::run(program, arguments, QByteArray(), workingFolder);
    return Run{result.exitCode, result.output};
}

QString SfxStubTest::writeArchive(ArchiveFixture &fixture, Stub stub, Encryption encryption)
{
    if (!addTree(fixture) || !fixture.writeList(treeNames(), true))
        return QString();
    const QString archive = fixture.output() + QStringLiteral("/B.exe");
    // -scsUTF-8 has the list read as UTF-8, which the Japanese and emoji names in the tree need.
    QString options = QStringLiteral("-scsUTF-8");
    if (encryption != Plain)
        options += QLatin1Char(' ') + ArchiveFixture::passwordOption(kPassword) +
                   (encryption == Aes256 ? QStringLiteral(" -mem=AES256")
                                         : QStringLiteral(" -mem=ZipCrypto"));
    if (m_library.run(fixture.commandLine(moduleSwitch(stub), archive, options).toUtf8()) !=
        SEVENZIP_OK)
        return QString();
    return archive;
}

void SfxStubTest::windowsStubIsAStaticWindowsProgram()
{
    const QByteArray stub = readFile(modulePath(WindowsStub));
    // A Windows executable starts with "MZ"; anything else means the wrong file was built.
    QCOMPARE(stub.left(2), QByteArray("MZ"));
    // The only libraries it imports are Windows' own: no zlib, C runtime or
    // thread library DLL that the recipient would lack.
    const ExternalTool::Result imports =
        ExternalTool::run(QStringLiteral("x86_64-w64-mingw32-objdump"),
                          {QStringLiteral("-p"), modulePath(WindowsStub)});
    QCOMPARE(imports.exitCode, 0);
    QStringList dlls;
    // objdump -p prints one "DLL Name: <name>" line per imported library; mid(9) drops the nine
    // characters of "DLL Name:". Names are lowered because Windows compares DLL names without
    // case.
    for (const QByteArray &line : imports.output.split('\n')) {
        if (line.trimmed().startsWith("DLL Name:"))
            dlls << QString::fromLatin1(line.trimmed().mid(9).trimmed()).toLower();
    }
    // bcrypt.dll is Windows' cryptography library. Its presence is checked on its own, because the
    // loop below only rejects DLLs outside the set.
    QVERIFY2(dlls.contains(QStringLiteral("bcrypt.dll")), qPrintable(dlls.join(u' ')));
    const QStringList system{QStringLiteral("kernel32.dll"), QStringLiteral("user32.dll"),
                             QStringLiteral("bcrypt.dll"),   QStringLiteral("comctl32.dll"),
                             QStringLiteral("shell32.dll"),  QStringLiteral("ole32.dll"),
                             QStringLiteral("msvcrt.dll"),   QStringLiteral("gdi32.dll"),
                             QStringLiteral("advapi32.dll")};
    // Every imported DLL must be in the set; one that is not names itself in the failure.
    for (const QString &dll : dlls)
        QVERIFY2(system.contains(dll), qPrintable(dll));
}

void SfxStubTest::extracts_data()
{
    QTest::addColumn<int>("stub");
    QTest::addColumn<int>("encryption");
    // Six rows: each stub with each of the three encryptions.
    for (const Stub stub : {LinuxStub, WindowsStub}) {
        const char *system = stub == WindowsStub ? "Windows" : "Linux";
        QTest::addRow("%s, plain", system) << int(stub) << int(Plain);
        QTest::addRow("%s, ZipCrypto", system) << int(stub) << int(ZipCrypto);
        QTest::addRow("%s, AES-256", system) << int(stub) << int(Aes256);
    }
}

void SfxStubTest::extracts()
{
    QFETCH(int, stub);
    QFETCH(int, encryption);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    ArchiveFixture fixture;
    const QString archive = writeArchive(fixture, Stub(stub), Encryption(encryption));
    QVERIFY(!archive.isEmpty());
    // The archive must start with the exact bytes of the module, so the program that runs is the
    // module built next to the tests.
    QCOMPARE(readFile(archive).left(readFile(modulePath(Stub(stub))).size()),
             readFile(modulePath(Stub(stub))));

    const QString folder = fixture.root() + QStringLiteral("/restored/deep");
    // -y answers yes to every question, and the folder is joined to -o as scripts write it; the
    // folder does not exist yet.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-o") + folder};
    if (encryption != Plain)
        arguments << QStringLiteral("-p") + kPassword;
    // The working folder is the fixture root, so -o gives the only target path.
    const Run result = run(Stub(stub), archive, arguments, fixture.root());
    QVERIFY2(result.exitCode == 0, result.output.constData());
    for (const QString &name : treeNames()) {
        const QString copy = folder + QLatin1Char('/') + name;
        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        QVERIFY2(readFile(copy) == fixture.content(name), qPrintable(name));
        QCOMPARE(QFileInfo(copy).lastModified().toSecsSinceEpoch(),
                 QFileInfo(fixture.source() + QLatin1Char('/') + name)
                     .lastModified()
                     .toSecsSinceEpoch());
    }
    // Nothing but the extracted files: no temporary file is left.
    QCOMPARE(entriesBelow(folder),
             (QStringList{QStringLiteral("emoji 😀"), QString::fromUtf8("emoji 😀/🎉 party.txt"),
                          QStringLiteral("empty"), QStringLiteral("readme.txt"),
                          QStringLiteral("sub"), QString::fromUtf8("sub/データ.bin")}));
}

void SfxStubTest::wrongOrMissingPasswordExtractsNothing_data()
{
    QTest::addColumn<int>("stub");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<QString>("password");
    for (const Stub stub : {LinuxStub, WindowsStub}) {
        const char *system = stub == WindowsStub ? "Windows" : "Linux";
        QTest::addRow("%s, ZipCrypto, wrong", system)
            << int(stub) << int(ZipCrypto) << QStringLiteral("wrong");
        QTest::addRow("%s, AES-256, wrong", system)
            << int(stub) << int(Aes256) << QStringLiteral("wrong");
        // No -p at all on an AES-256 archive.
        QTest::addRow("%s, AES-256, none", system) << int(stub) << int(Aes256) << QString();
    }
}

void SfxStubTest::wrongOrMissingPasswordExtractsNothing()
{
    QFETCH(int, stub);
    QFETCH(int, encryption);
    QFETCH(QString, password);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    ArchiveFixture fixture;
    const QString archive = writeArchive(fixture, Stub(stub), Encryption(encryption));
    QVERIFY(!archive.isEmpty());
    const QString folder = fixture.root() + QStringLiteral("/restored");
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-o") + folder};
    if (!password.isEmpty())
        arguments << QStringLiteral("-p") + password;
    const Run result = run(Stub(stub), archive, arguments, fixture.root());
    // Exit code 2 and a message about the password; the target folder is not even created.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.output.contains("password"), result.output.constData());
    QVERIFY(!QFileInfo::exists(folder));
}

void SfxStubTest::refusesHostileNames_data()
{
    QTest::addColumn<int>("stub");
    QTest::addColumn<QByteArray>("name");
    // Refused by both stubs.
    const QList<QByteArray> everywhere{"../escaped.txt", "a/../../escaped.txt", "/tmp/escaped.txt"};
    // What Windows would take as a way out of the folder, or as a device.
    const QList<QByteArray> windowsOnly{"..\\escaped.txt",
                                        "a\\..\\..\\escaped.txt",
                                        "C:/escaped.txt",
                                        "c:escaped.txt",
                                        "\\escaped.txt",
                                        "\\\\server\\share\\escaped.txt",
                                        "//server/share/escaped.txt",
                                        "CON",
                                        "sub/aux.txt",
                                        "nul",
                                        "COM1.log",
                                        "lpt9",
                                        "prn .txt",
                                        "good.txt:stream",
                                        ".. /escaped.txt",
                                        "sub/trailing dot."};
    // These three names leave the target folder on Linux as well, so both stubs get a row; the
    // rest get Windows rows only.
    for (const QByteArray &name : everywhere) {
        QTest::addRow("Linux, %s", name.constData()) << int(LinuxStub) << name;
        QTest::addRow("Windows, %s", name.constData()) << int(WindowsStub) << name;
    }
    for (const QByteArray &name : windowsOnly)
        QTest::addRow("Windows, %s", name.constData()) << int(WindowsStub) << name;
}

void SfxStubTest::refusesHostileNames()
{
    QFETCH(int, stub);
    QFETCH(QByteArray, name);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // ZipBytes writes each name byte for byte: the hostile entry first, then good.txt.
    ZipBytes zip;
    zip.add({name, "hostile"});
    zip.add({"good.txt", "good"});
    const QString archive = dir.path() + QStringLiteral("/B.exe");
    QVERIFY(writeSelfExtractor(Stub(stub), archive, zip.bytes()));
    // The target sits two levels down, so an escape through ".." lands inside dir, where the last
    // check looks.
    const QString folder = dir.path() + QStringLiteral("/a/b/target");
    const Run result =
        run(Stub(stub), archive, {QStringLiteral("-y"), QStringLiteral("-o") + folder}, dir.path());
    // Exit code 1 with "unsafe name" in the output: the hostile entry is skipped but extraction
    // goes on with good.txt.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.output.contains("unsafe name"), result.output.constData());
    // Only the good entry, and nothing outside the target.
    QCOMPARE(entriesBelow(folder), QStringList{QStringLiteral("good.txt")});
    QCOMPARE(readFile(folder + QStringLiteral("/good.txt")), QByteArray("good"));
    // The whole temporary folder is compared; "../escaped.txt", for example, would show up as
    // "a/b/escaped.txt".
    QCOMPARE(entriesBelow(dir.path()),
             (QStringList{QStringLiteral("B.exe"), QStringLiteral("a"), QStringLiteral("a/b"),
                          QStringLiteral("a/b/target"), QStringLiteral("a/b/target/good.txt")}));
}

void SfxStubTest::leavesManifestsOut_data()
{
    QTest::addColumn<int>("stub");
    QTest::newRow("Linux") << int(LinuxStub);
    QTest::newRow("Windows") << int(WindowsStub);
}

// A backup's manifest is no file of the tree: the last entry with a
// manifest's name and first line is left out. A file of the tree at that
// name (here a copy of an older manifest, which comes before the backup's
// own) and a manifest's text under another name come out as usual.
void SfxStubTest::leavesManifestsOut()
{
    QFETCH(int, stub);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both manifest-2 and manifest-02 hold this text; only manifest-02 comes out below, so
    // manifest-2 is the entry left out.
    const QByteArray manifest = "Vaultwise manifest 1\nid 00\ntype I\nbase 01\n";
    // Longer than what is read to recognise a manifest, so that the file is
    // read a second time after the look.
    const QByteArray userFile =
        "Vaultwise manifest 1\nid 01\ntype F\nbase -\n" + QByteArray(200, 'x') + '\n';
    ZipBytes zip;
    // The first entry already has the manifest's own name and a manifest's first line, yet it
    // comes out whole, because a later entry is the one left out.
    zip.add({".vaultwise/manifest", userFile});
    zip.add({".vaultwise/manifest-2", manifest});
    zip.add({".vaultwise/manifest-02", manifest});
    // Outside .vaultwise, a manifest's text is an ordinary file.
    zip.add({"notes/manifest", manifest});
    zip.add({"good.txt", "good"});
    const QString archive = dir.path() + QStringLiteral("/B.exe");
    QVERIFY(writeSelfExtractor(Stub(stub), archive, zip.bytes()));
    const QString folder = dir.path() + QStringLiteral("/target");
    const Run result =
        run(Stub(stub), archive, {QStringLiteral("-y"), QStringLiteral("-o") + folder}, dir.path());
    // Exit code 0: leaving the manifest out is no error, only a line in the output.
    QVERIFY2(result.exitCode == 0, result.output.constData());
    QVERIFY2(result.output.contains("left out the backup's manifest"), result.output.constData());
    QCOMPARE(entriesBelow(folder),
             (QStringList{QStringLiteral(".vaultwise"), QStringLiteral(".vaultwise/manifest"),
                          QStringLiteral(".vaultwise/manifest-02"), QStringLiteral("good.txt"),
                          QStringLiteral("notes"), QStringLiteral("notes/manifest")}));
    // userFile comes out whole, including the 200 'x's past the part read to recognise a manifest.
    QCOMPARE(readFile(folder + QStringLiteral("/.vaultwise/manifest")), userFile);
    QCOMPARE(readFile(folder + QStringLiteral("/.vaultwise/manifest-02")), manifest);
    QCOMPARE(readFile(folder + QStringLiteral("/notes/manifest")), manifest);
}

void SfxStubTest::linuxStubStopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// Ctrl+C (or a stop from a service manager) while a large entry is written:
// the Linux stub removes the file it was writing, keeps what it finished,
// and ends with the "cancelled" code instead of dying by the signal. Killed
// outright it leaves nothing either: the file is unnamed until complete.
void SfxStubTest::linuxStubStopsOnSignal()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ZipBytes zip;
    zip.add({"first.txt", "first"});
    ZipBytes::Entry large;
    large.name = "large.bin";
    // qint64(2) << 30 is 2147483648 bytes (2 GiB) of zeros, so writing lasts long enough for the
    // signal to arrive.
    large.zeros = qint64(2) << 30;
    zip.add(large);
    zip.add({"last.txt", "last"});
    const QString archive = dir.path() + QStringLiteral("/B.exe");
    QVERIFY(writeSelfExtractor(LinuxStub, archive, zip.bytes()));
    const QString folder = dir.path() + QStringLiteral("/target");

    QProcess stub;
    // Merged channels, so "Cancelled." is found on whichever stream it is printed.
    stub.setProcessChannelMode(QProcess::MergedChannels);
    stub.start(archive, {QStringLiteral("-y"), QStringLiteral("-o") + folder});
    QVERIFY(stub.waitForStarted());
    // Stopped while the large entry is written: a file of the target folder
    // is open (unnamed files show as "#<inode> (deleted)" there).
    const QString fds = QStringLiteral("/proc/%1/fd").arg(stub.processId());
    // The trailing '/' keeps the target folder itself from matching; only files inside it do.
    const QByteArray inside = QFile::encodeName(folder) + '/';
    const auto writing = [&] {
        for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System)) {
            // readlink does not add a terminator; the count it returns sets the length of the
            // QByteArray.
            char target[4096];
            const ssize_t size = ::readlink(
                QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target, sizeof target);
            // size > 0 passes over descriptors that closed between listing and reading, where
            // readlink returns -1.
            if (size > 0 && QByteArray(target, size).startsWith(inside))
                return true;
        }
        return false;
    };
    // Polls for up to 20 s until some file inside the target is open, then waits 200 ms more
    // before the signal.
    QTRY_VERIFY_WITH_TIMEOUT(writing(), 20000);
    QTest::qWait(200);
    // The row's signal goes straight to the stub's process id.
    QCOMPARE(::kill(pid_t(stub.processId()), signal), 0);
    QVERIFY(stub.waitForFinished(20000));
    const QByteArray output = stub.readAll();
    // SIGKILL cannot be caught, so QProcess reports a crash; SIGINT and SIGTERM must end normally
    // with code 3 and "Cancelled.".
    if (signal == SIGKILL) {
        QCOMPARE(stub.exitStatus(), QProcess::CrashExit);
    } else {
        QCOMPARE(stub.exitStatus(), QProcess::NormalExit);
        QVERIFY2(stub.exitCode() == 3, output.constData());
        QVERIFY2(output.contains("Cancelled."), output.constData());
    }
    // In every row only first.txt remains: neither large.bin nor last.txt appears.
    QCOMPARE(entriesBelow(folder), QStringList{QStringLiteral("first.txt")});
    QCOMPARE(readFile(folder + QStringLiteral("/first.txt")), QByteArray("first"));
}

void SfxStubTest::extractsZipsOfInfoZip_data()
{
    QTest::addColumn<int>("stub");
    QTest::addColumn<QStringList>("zipOptions");
    for (const Stub stub : {LinuxStub, WindowsStub}) {
        const char *system = stub == WindowsStub ? "Windows" : "Linux";
        // Zip64 records in the central directory and the local headers, and
        // offsets counted from the start of the ZIP, not of the file.
        QTest::addRow("%s, Zip64", system) << int(stub) << QStringList{QStringLiteral("-fz")};
        // -0 stores the entries without compression.
        QTest::addRow("%s, stored", system) << int(stub) << QStringList{QStringLiteral("-0")};
        // -P gives Info-ZIP zip a password, so it encrypts each entry with ZipCrypto.
        QTest::addRow("%s, ZipCrypto of zip", system)
            << int(stub) << QStringList{QStringLiteral("-P"), kPassword};
    }
}

// A stub put in front of a ZIP made by Info-ZIP zip extracts it whole.
void SfxStubTest::extractsZipsOfInfoZip()
{
    QFETCH(int, stub);
    QFETCH(QStringList, zipOptions);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    ArchiveFixture fixture;
    QVERIFY(addTree(fixture));
    const QString zip = fixture.root() + QStringLiteral("/made.zip");
    // zip runs in the source folder with ".", so the names are relative; the ZIP goes to the
    // fixture root, outside the tree being zipped.
    const ExternalTool::Result made = ExternalTool::run(
        QStringLiteral("zip"),
        QStringList{QStringLiteral("-qr")} + zipOptions + QStringList{zip, QStringLiteral(".")},
        QByteArray(), fixture.source());
    QVERIFY2(made.exitCode == 0, made.output.constData());
    const QString archive = fixture.root() + QStringLiteral("/B.exe");
    QVERIFY(writeSelfExtractor(Stub(stub), archive, readFile(zip)));
    const QString folder = fixture.root() + QStringLiteral("/restored");
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-o") + folder};
    // The stub gets -p only in the row whose ZIP was encrypted.
    if (zipOptions.contains(QStringLiteral("-P")))
        arguments << QStringLiteral("-p") + kPassword;
    const Run result = run(Stub(stub), archive, arguments, fixture.root());
    QVERIFY2(result.exitCode == 0, result.output.constData());
    for (const QString &name : treeNames())
        QVERIFY2(readFile(folder + QLatin1Char('/') + name) == fixture.content(name),
                 qPrintable(name));
}

void SfxStubTest::badCrcLeavesNoFile_data()
{
    QTest::addColumn<int>("stub");
    QTest::addColumn<bool>("existing");
    QTest::newRow("Linux") << int(LinuxStub) << false;
    QTest::newRow("Windows") << int(WindowsStub) << false;
    QTest::newRow("Linux, over an existing file") << int(LinuxStub) << true;
    QTest::newRow("Windows, over an existing file") << int(WindowsStub) << true;
}

// Each file is written under a temporary name and gets its own only when its
// CRC is right: a damaged entry leaves neither a file nor a temporary one,
// and an existing file of that name stays as it was.
void SfxStubTest::badCrcLeavesNoFile()
{
    QFETCH(int, stub);
    QFETCH(bool, existing);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ZipBytes zip;
    // 0100644 is the mode of a regular file with rw-r--r--; this entry stands in a subfolder, and
    // "sub" is expected below even when the folder did not exist before.
    zip.add({"sub/bad.txt", ArchiveFixture::text(500), 0100644, 1});
    zip.add({"good.txt", "good"});
    const QString archive = dir.path() + QStringLiteral("/B.exe");
    QVERIFY(writeSelfExtractor(Stub(stub), archive, zip.bytes()));
    const QString folder = dir.path() + QStringLiteral("/target");
    // A file with the damaged entry's name already exists and must keep "kept".
    if (existing) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QVERIFY(writeFile(folder + QStringLiteral("/sub/bad.txt"), "kept"));
    }
    const Run result =
        run(Stub(stub), archive, {QStringLiteral("-y"), QStringLiteral("-o") + folder}, dir.path());
    // Exit code 1, but good.txt is still written.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(entriesBelow(folder),
             existing ? (QStringList{QStringLiteral("good.txt"), QStringLiteral("sub"),
                                     QStringLiteral("sub/bad.txt")})
                      : (QStringList{QStringLiteral("good.txt"), QStringLiteral("sub")}));
    if (existing)
        QCOMPARE(readFile(folder + QStringLiteral("/sub/bad.txt")), QByteArray("kept"));
    QCOMPARE(readFile(folder + QStringLiteral("/good.txt")), QByteArray("good"));
}

void SfxStubTest::yesReplacesExistingFiles_data()
{
    QTest::addColumn<int>("stub");
    QTest::newRow("Linux") << int(LinuxStub);
    QTest::newRow("Windows") << int(WindowsStub);
}

void SfxStubTest::yesReplacesExistingFiles()
{
    QFETCH(int, stub);
    if (wineMissing(Stub(stub)))
        QSKIP(qPrintable(m_wineProblem));
    ArchiveFixture fixture;
    const QString archive = writeArchive(fixture, Stub(stub), Plain);
    QVERIFY(!archive.isEmpty());
    const QString folder = fixture.root() + QStringLiteral("/restored");
    QVERIFY(QDir().mkpath(folder));
    // Longer than the new text, so a replace that only overwrote the start would leave a tail,
    // which the full compare catches.
    QVERIFY(writeFile(folder + QStringLiteral("/readme.txt"), "an older, longer text\n"));
    const Run result = run(Stub(stub), archive,
                           {QStringLiteral("-y"), QStringLiteral("-o") + folder}, fixture.root());
    QVERIFY2(result.exitCode == 0, result.output.constData());
    QCOMPARE(readFile(folder + QStringLiteral("/readme.txt")), QByteArray("read me\n"));
}

void SfxStubTest::windowsArchiveOpensInOtherTools()
{
    // A self-extracting ZIP is still a ZIP: unzip and 7-Zip read it whole.
    ArchiveFixture fixture;
    // The Windows stub with ZipCrypto, read back by other tools.
    const QString archive = writeArchive(fixture, WindowsStub, ZipCrypto);
    QVERIFY(!archive.isEmpty());
    const QString tested = ArchiveCheck::testAll(archive, kPassword);
    QVERIFY2(tested.isEmpty(), qPrintable(tested));
    const QString byUnzip = fixture.root() + QStringLiteral("/unzip");
    const QString bySevenZip = fixture.root() + QStringLiteral("/7zz");
    // Extracted once by ArchiveCheck::extract and once by 7-Zip, each into its own folder.
    QString failure = ArchiveCheck::extract(archive, kPassword, byUnzip);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure =
        ArchiveCheck::extractWith(ArchiveCheck::Reader::SevenZip, archive, kPassword, bySevenZip);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Every file of the tree is compared from both folders.
    for (const QString &name : treeNames()) {
        QCOMPARE(readFile(byUnzip + QLatin1Char('/') + name), fixture.content(name));
        QCOMPARE(readFile(bySevenZip + QLatin1Char('/') + name), fixture.content(name));
    }
}

QTEST_MAIN(SfxStubTest)
#include "tst_sfxstubs.moc"
