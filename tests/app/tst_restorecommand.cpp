/*
 * Tests the restore command of the built program, run without a display in a fresh TestHome for
 * each test. roundTrip makes files below m_root, saves a project through TestHome::saveProject and
 * backs it up with -bp. It then restores with --to and compares collectTree of the target with the
 * expected Tree of content, mode and time. Other tests use archives made by the zip tool, check
 * exit codes and error text, and signal a running restore to see what the target keeps. init
 * prepares the folders before each test, and cleanup deletes the home after it.
 */
#include "filetree.h"
#include "project/vproject.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

// "vaultwise --restore" of the real program without a display: archives made
// by the program's own backup (-b) come back exactly, and every failure ends
// with its exit code and names what was not restored.
class TestRestoreCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void failures_data();
    void failures();
    void existingFilesAreSkippedAndNamed();
    void restoresIntoTheCurrentFolder();
    void interruptedRestoreLeavesNoPartialFile();
    void killedRestoreLeavesNothing();

private:
    // Backs up the tree below m_root with the program; the archive's name.
    QString backup(bool selfExtract, const QString &password);
    // An archive made with zip from two small files.
    QString zipArchive(const QString &password);
    // Runs "--restore" followed by arguments without a display, for 120 seconds at most. input
    // goes to standard input, and the run starts in workingFolder when one is given.
    ProgramRun restore(const QStringList &arguments, const QByteArray &input = QByteArray(),
                       const QString &workingFolder = QString());
    // Starts "--restore <archive> --to <target>" without a display.
    void startRestore(QProcess *process, const QString &archive) const;

    // Owned here: made in init and deleted in cleanup, so every test starts with an empty home.
    TestHome *m_home = nullptr;
    // m_root holds the tree to back up. init creates it and m_backup, but never m_target, so a
    // failed restore can be checked for not having made the target.
    QString m_root;
    QString m_backup;
    QString m_target;
};

void TestRestoreCommand::initTestCase()
{
    // The program restores permission bits as the umask allows them.
    ::umask(022);
}

void TestRestoreCommand::init()
{
    m_home = new TestHome;
    m_root = m_home->path() + QStringLiteral("/R");
    m_backup = m_home->path() + QStringLiteral("/backup");
    m_target = m_home->path() + QStringLiteral("/restored");
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(QDir().mkpath(m_backup));
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=1\nLoadPrevProject=false\n"));
}

void TestRestoreCommand::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

// Returns an empty string on any failure and callers check it with QVERIFY, since QVERIFY can only
// be used in functions returning void. The pattern B<%n> with counter 5 makes the first archive
// B05.
QString TestRestoreCommand::backup(bool selfExtract, const QString &password)
{
    const bool saved = m_home->saveProject(QStringLiteral("p.vwp"), [&](ProjectRecord &record) {
        record.RootFolder = m_root;
        record.BackupFolder = m_backup;
        record.naming.Pattern = QStringLiteral("B<%n>");
        record.naming.Counter = 5;
        record.rule.FolderNest = true;
        record.archive.SelfExtract = selfExtract;
        // Encryption follows from the password: an empty password means a plain archive.
        record.archive.Encryption = !password.isEmpty();
        record.archive.Password = password;
    });
    if (!saved)
        return QString();
    // -bp runs the project p.vwp saved just above.
    const ProgramRun run = runProgramWithoutDisplay({QStringLiteral("-bp")});
    if (run.exitCode != 0) {
        // The program's standard error goes to the log, because the empty return alone would not
        // say why the backup failed.
        qWarning("backup failed: %s", run.errors.constData());
        return QString();
    }
    // The name is built from the pattern and counter instead of being read from the backup folder:
    // B05.exe when self-extracting, B05.zip otherwise.
    return m_backup + (selfExtract ? QStringLiteral("/B05.exe") : QStringLiteral("/B05.zip"));
}

// Builds the archive with the system zip tool, so the restore is tested on an archive the program
// did not write. It holds a.txt ("alpha") and sub/b.txt ("beta") and returns an empty string on
// failure.
QString TestRestoreCommand::zipArchive(const QString &password)
{
    const QString source = m_home->path() + QStringLiteral("/zipped");
    const QString archive = m_home->path() + QStringLiteral("/made-by-zip.zip");
    if (!QDir().mkpath(source) || !makeFile(source, "a.txt", "alpha") ||
        !makeFile(source, "sub/b.txt", "beta"))
        return QString();
    QStringList arguments{QStringLiteral("-qr")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-P") << password;
    // zip runs in the source folder on ".", so the entry names are relative: a.txt and sub/b.txt.
    arguments << archive << QStringLiteral(".");
    QProcess zip;
    zip.setWorkingDirectory(source);
    zip.start(QStringLiteral("zip"), arguments);
    // waitForFinished() uses Qt's default limit of thirty seconds.
    if (!zip.waitForFinished() || zip.exitCode() != 0)
        return QString();
    return archive;
}

ProgramRun TestRestoreCommand::restore(const QStringList &arguments, const QByteArray &input,
                                       const QString &workingFolder)
{
    return runProgramWithoutDisplay(QStringList{QStringLiteral("--restore")} + arguments, 120000,
                                    input, workingFolder);
}

void TestRestoreCommand::startRestore(QProcess *process, const QString &archive) const
{
    // Unlike restore(), this returns as soon as the process starts, so the caller can signal it
    // while it writes. Removing DISPLAY and QT_QPA_PLATFORM leaves the program no display to open
    // a window on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(VW_BIN_DIR "/vaultwise"),
                   {QStringLiteral("--restore"), archive, QStringLiteral("--to"), m_target});
}

void TestRestoreCommand::roundTrip_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<bool>("selfExtract");
    QTest::addColumn<QString>("password");
    const QList<QByteArray> plain{"a.txt", "sub/b.txt", "sub/deeper/c.bin"};
    QByteArray longPath;
    // Each folder name is 246 'd' bytes plus ".dir" and a digit, 251 bytes in all, under the usual
    // 255-byte limit for one name. With its slash each level takes 252 bytes, so the path is 18 ×
    // 252 + 7 = 4543 bytes, beyond 4096.
    for (int i = 0; i < 18; ++i)
        longPath += QByteArray(246, 'd') + ".dir" + QByteArray::number(i % 10) + '/';
    longPath += "end.txt";
    QTest::newRow("plain") << plain << false << QString();
    // The password holds non-ASCII letters, a blank and double quotes, and reaches the program as
    // UTF-8 on standard input.
    QTest::newRow("encrypted") << plain << false << QStringLiteral("caf\u00e9 \u2713 \"x\"");
    QTest::newRow("self-extracting and encrypted") << plain << true << QStringLiteral("a b");
    // Backslashes are ordinary bytes in Linux names, so x/y.txt and x\y.txt are distinct entries
    // that must both come back.
    QTest::newRow("backslashes") << QList<QByteArray>(
                                        {"x/y.txt", "x\\y.txt", "\\lead", "a\\b\\c/d\\e.txt"})
                                 << false << QString();
    QTest::newRow("control characters")
        << QList<QByteArray>({"new\nline.txt", "carriage\r.txt", "tab\there", "bell\a/x.txt"})
        << false << QString();
    // Tree keys are QByteArray, so names that are not valid UTF-8 must come back byte for byte.
    QTest::newRow("bytes that are not UTF-8")
        << QList<QByteArray>(
               {"r\xe9sum\xe9.txt", "Fotos_\xe9t\xe9/\xff\xfe.bin", "half\xe3\x81.txt"})
        << false << QString();
    // 251 'n' bytes plus ".txt" make a name of exactly 255 bytes. The other names begin with
    // dashes, are a bare "--", have blanks at both ends or use Japanese script.
    QTest::newRow("long names, dashes, blanks")
        << QList<QByteArray>(
               {QByteArray(251, 'n') + ".txt", "-rf.txt", "--", " both ends ", "日本/ファイル.txt"})
        << false << QString();
    QTest::newRow("path beyond 4096 bytes")
        << QList<QByteArray>({longPath, "short.txt"}) << false << QString();
}

void TestRestoreCommand::roundTrip()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(bool, selfExtract);
    QFETCH(QString, password);
    Tree expected;
    for (const QByteArray &name : names) {
        // The content comes from the percent-encoded name, so every file's bytes differ and stay
        // ASCII even when the name is not. The same encoding labels a failed makeFile.
        const QByteArray content = "content of " + name.toPercentEncoding();
        QVERIFY2(makeFile(m_root, name, content), name.toPercentEncoding().constData());
        // Each expected entry pairs the content with kFileMode and kFileTime, so the restore must
        // also bring back the mode and the time.
        expected.insert(name, Extracted{content, kFileMode, kFileTime});
    }
    const QString archive = backup(selfExtract, password);
    QVERIFY(!archive.isEmpty());
    QStringList arguments{archive, QStringLiteral("--to"), m_target};
    if (!password.isEmpty())
        arguments << QStringLiteral("--password-stdin");
    // Every row sends the password and a newline on standard input, but only rows with a password
    // pass --password-stdin.
    const ProgramRun run = restore(arguments, password.toUtf8() + '\n');
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const Tree got = collectTree(m_target);
    // Both trees are described in the message, which QVERIFY2 prints only when the comparison
    // fails.
    const QByteArray message = "gave:\n" + describe(got) + "expected:\n" + describe(expected);
    QVERIFY2(got == expected, message.constData());
}

void TestRestoreCommand::failures_data()
{
    QTest::addColumn<QString>("archive"); // "zip", "encrypted", "missing" or "garbage"
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    const QStringList none;
    const QStringList password{QStringLiteral("--password-stdin")};
    // Each row gives the archive to prepare, the arguments after it, the standard input, the exit
    // code and a piece of the error text. The codes seen here are 1 for an unreadable archive, 2
    // for password trouble, 4 when some entries are not restored and 64 for bad usage.
    QTest::newRow("no such archive")
        << "missing" << none << QByteArray() << 1 << QByteArray("cannot be read");
    QTest::newRow("not an archive")
        << "garbage" << none << QByteArray() << 1 << QByteArray("cannot be read");
    QTest::newRow("wrong password") << "encrypted" << password << QByteArray("wrong\n") << 2
                                    << QByteArray("password does not open");
    QTest::newRow("no password given")
        << "encrypted" << none << QByteArray() << 2 << QByteArray("--password-stdin");
    QTest::newRow("no password on the input")
        << "encrypted" << password << QByteArray() << 2 << QByteArray("No password");
    // a.txt is in the zip archive and nothing/here is not. a.txt is restored and the run still
    // ends with 4, which failures checks by listing the target.
    QTest::newRow("no such entry")
        << "zip" << QStringList({QStringLiteral("a.txt"), QStringLiteral("nothing/here")})
        << QByteArray() << 4 << QByteArray("not restored: nothing/here: the archive holds no such");
    QTest::newRow("unknown policy")
        << "zip" << QStringList({QStringLiteral("--existing"), QStringLiteral("always")})
        << QByteArray() << 64 << QByteArray("--existing needs");
    QTest::newRow("unknown option") << "zip" << QStringList({QStringLiteral("--force")})
                                    << QByteArray() << 64 << QByteArray("unknown option --force");
    // An empty archive column passes neither an archive path nor --to, so nothing follows
    // --restore.
    QTest::newRow("no archive") << QString() << none << QByteArray() << 64
                                << QByteArray("--restore needs an archive");
}

void TestRestoreCommand::failures()
{
    QFETCH(QString, archive);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QString file;
    if (archive == QLatin1String("zip") || archive == QLatin1String("encrypted")) {
        // The encrypted archive takes the password "right", so the "wrong" input of its row does
        // not open it.
        file =
            zipArchive(archive == QLatin1String("encrypted") ? QStringLiteral("right") : QString());
        QVERIFY(!file.isEmpty());
    } else if (archive == QLatin1String("garbage")) {
        file = m_home->path() + QStringLiteral("/garbage.zip");
        // 4096 'g' bytes under a .zip name: the file exists but is no archive.
        QVERIFY(writeFile(file, QByteArray(4096, 'g')));
    } else if (archive == QLatin1String("missing")) {
        // none.zip is only named here, never written.
        file = m_home->path() + QStringLiteral("/none.zip");
    }
    QStringList all;
    // The archive and --to come first and the row's arguments after them, so options such as
    // --force or --existing are read after the target.
    if (!file.isEmpty())
        all << file << QStringLiteral("--to") << m_target;
    const ProgramRun run = restore(all + arguments, input);
    QVERIFY2(run.exitCode == exitCode, run.errors.constData());
    QVERIFY2(run.errors.contains(message), run.errors.constData());
    // Only the run that restores what it can writes anything.
    if (exitCode != 4)
        QVERIFY(!QFileInfo::exists(m_target));
    else
        QCOMPARE(collectTree(m_target).keys(), QList<QByteArray>({"a.txt"}));
}

void TestRestoreCommand::existingFilesAreSkippedAndNamed()
{
    const QString archive = zipArchive(QString());
    QVERIFY(!archive.isEmpty());
    // This file belongs to the user and sits where the archive's sub/b.txt would go.
    QVERIFY(writeFile(m_target + QStringLiteral("/sub/b.txt"), "mine"));
    // The default policy skips the existing file: exit 4, sub/b.txt named as not restored, and
    // a.txt restored and not named.
    ProgramRun run = restore({archive, QStringLiteral("--to"), m_target});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.errors.contains("not restored: sub/b.txt: the file exists"),
             run.errors.constData());
    QVERIFY2(!run.errors.contains("a.txt"), run.errors.constData());
    QCOMPARE(readFile(m_target + QStringLiteral("/sub/b.txt")), QByteArray("mine"));
    QCOMPARE(readFile(m_target + QStringLiteral("/a.txt")), QByteArray("alpha"));

    // Now both entries exist in the target, so with rename each one is written beside the original
    // as "name (1).ext". For example, a.txt becomes "a (1).txt". The run ends with 0, and b.txt
    // still holds "mine".
    run = restore({archive, QStringLiteral("--to"), m_target, QStringLiteral("--existing"),
                   QStringLiteral("rename")});
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QCOMPARE(readFile(m_target + QStringLiteral("/sub/b (1).txt")), QByteArray("beta"));
    QCOMPARE(readFile(m_target + QStringLiteral("/a (1).txt")), QByteArray("alpha"));
    QCOMPARE(readFile(m_target + QStringLiteral("/sub/b.txt")), QByteArray("mine"));
}

void TestRestoreCommand::restoresIntoTheCurrentFolder()
{
    const QString archive = zipArchive(QString());
    QVERIFY(!archive.isEmpty());
    QVERIFY(QDir().mkpath(m_target));
    // Without --to the target is the working folder, here m_target. From there ../made-by-zip.zip
    // leads to the home, and "sub" after the archive restores only sub/b.txt.
    const ProgramRun run = restore({QStringLiteral("../made-by-zip.zip"), QStringLiteral("sub")},
                                   QByteArray(), m_target);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QCOMPARE(collectTree(m_target).keys(), QList<QByteArray>({"sub/b.txt"}));
}

namespace {
// Waits until the running `process` has written data into a file below
// `folder` that has no name yet (an unnamed file shows in /proc as
// "<folder>/#<inode> (deleted)") or into one there by any name.
bool waitForDataBeingWritten(const QString &folder, const QProcess &process)
{
    // Each entry of /proc/<pid>/fd is a link to the file that descriptor has open.
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // The canonical path with a trailing slash matches only files below the folder, never a
    // sibling whose name starts the same. canonicalPath() is empty for a folder that does not
    // exist, so the folder must exist first.
    const QString below = QDir(folder).canonicalPath() + QLatin1Char('/');
    // Polls at most 120000 times, about 500 µs apart, and gives up as soon as the process stops
    // running.
    for (int i = 0; i < 120000 && process.state() == QProcess::Running; ++i) {
        const QFileInfoList open = QDir(descriptors).entryInfoList(QDir::System | QDir::Files);
        for (const QFileInfo &descriptor : open) {
            // size() follows the descriptor's link, so an unnamed file's size is read through the
            // process's own descriptor.
            if (descriptor.symLinkTarget().startsWith(below) &&
                QFileInfo(descriptor.filePath()).size() > 0)
                return true;
        }
        // Named files count too, hidden ones included, in case the data is written under a name.
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (file.size() > 0)
                return true;
        }
        QThread::usleep(500);
    }
    return false;
}
} // namespace

void TestRestoreCommand::interruptedRestoreLeavesNoPartialFile()
{
    // A large entry that takes a while to write, stopped with SIGINT (Ctrl+C)
    // once its temporary file holds data.
    const QString source = m_home->path() + QStringLiteral("/large");
    QVERIFY(QDir().mkpath(source));
    QFile large(source + QStringLiteral("/large.bin"));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // A 1 GiB file of zero bytes is quick to make and compresses small, yet gives the restore a
    // gigabyte to write.
    QVERIFY(large.resize(qint64(1) << 30));
    large.close();
    const QString archive = m_home->path() + QStringLiteral("/large.zip");
    QProcess zip;
    zip.setWorkingDirectory(source);
    // -q1 asks zip for quiet output and its fastest compression.
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q1"), archive, QStringLiteral("large.bin")});
    QVERIFY(zip.waitForFinished(300000));
    QCOMPARE(zip.exitCode(), 0);
    // Once archived, the source is removed, so only the archive holds the data.
    QVERIFY(QFile::remove(source + QStringLiteral("/large.bin")));
    // The target must exist before the poll, because the poll builds its prefix from the target's
    // canonical path.
    QVERIFY(QDir().mkpath(m_target));

    QProcess process;
    startRestore(&process, archive);
    QVERIFY(process.waitForStarted());
    QVERIFY2(waitForDataBeingWritten(m_target, process),
             "the restore ended before it could be stopped");
    // The signal is sent only once data is being written, so the stop lands in the middle of the
    // entry.
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(120000));
    // NormalExit with 4 means the program handles SIGINT and ends by itself, reporting "stopped".
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 4);
    QVERIFY(process.readAllStandardError().contains("stopped"));
    // Nothing may remain in the target, hidden entries included: the partly written entry must be
    // gone.
    QCOMPARE(QDir(m_target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// SIGKILL cannot be handled: whatever was being written when the process
// died must vanish with it, and every file that has its name is whole.
void TestRestoreCommand::killedRestoreLeavesNothing()
{
    constexpr int kFiles = 48;
    // 48 files of 16 MiB, 768 MiB in all. Each file is filled with one letter chosen by its index,
    // 'a' + i % 26.
    constexpr qint64 kSize = 16 << 20;
    const QString source = m_home->path() + QStringLiteral("/many");
    QVERIFY(QDir().mkpath(source));
    const auto content = [](int i) { return QByteArray(kSize, char('a' + i % 26)); };
    const auto name = [](int i) {
        // The index is two digits with zero padding, file00.bin to file47.bin, which the check
        // below reads back with mid(4, 2).
        return QStringLiteral("file%1.bin").arg(i, 2, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < kFiles; ++i)
        QVERIFY(writeFile(source + QLatin1Char('/') + name(i), content(i)));
    const QString archive = m_home->path() + QStringLiteral("/many.zip");
    QProcess zip;
    zip.setWorkingDirectory(source);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q1r"), archive, QStringLiteral(".")});
    QVERIFY(zip.waitForFinished(300000));
    QCOMPARE(zip.exitCode(), 0);
    // The sources are removed once archived, so whatever the target holds came from the restore.
    QVERIFY(QDir(source).removeRecursively());
    QVERIFY(QDir().mkpath(m_target));

    QProcess process;
    startRestore(&process, archive);
    QVERIFY(process.waitForStarted());
    QVERIFY2(waitForFileWithData(m_target, process), "the restore ended before it could be killed");
    QCOMPARE(::kill(pid_t(process.processId()), SIGKILL), 0);
    QVERIFY(process.waitForFinished(120000));
    // CrashExit, since SIGKILL cannot be caught and the program gets no chance to clean up.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    const QStringList left =
        QDir(m_target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // At least one file must be finished and fewer than all, so the kill came in the middle of the
    // restore.
    QVERIFY(!left.isEmpty());
    QVERIFY2(left.size() < kFiles, "the restore had finished when it was killed");
    for (const QString &file : left) {
        // The two digits after "file" give the index, and with it the expected name and content. A
        // leftover under any other name, such as a temporary one, fails the name check.
        const int i = file.mid(4, 2).toInt();
        QVERIFY2(file == name(i), qPrintable(file));
        QVERIFY2(readFile(m_target + QLatin1Char('/') + file) == content(i), qPrintable(file));
    }
}

QTEST_MAIN(TestRestoreCommand)
#include "tst_restorecommand.moc"
