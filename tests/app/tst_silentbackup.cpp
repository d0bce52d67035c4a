/*
 * Runs the built program with -b<name> as a scheduler would, in a fresh TestHome for each test,
 * with projects written as text into the Projects folder below the data folder. The tests check
 * the archive, the project's counter, the run history, retention, desktop notifications over a
 * private D-Bus session and encryption read back by outside tools. They also check what signals,
 * kills, parallel runs, full disks and a file size limit leave behind. expectNothingLeftBehind
 * confirms after many runs that the Archiver and runtime/vaultwise folders are empty.
 */
#include "engine/projectbackup.h"
#include "platform/linuxplatform.h"
#include "project/vproject.h"
#include "settings/inistore.h"
#include "testsupport.h"
#include "winerun.h"

#include <QDBusConnection>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/mount.h>

// A stand-in for the desktop's notification service on a private bus.
class NotificationRecorder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Filled in call order by Notify, and read by the test after the run.
    QStringList summaries;
    QStringList bodies;
public slots:
    // Keeps only the summary and body of each call and ignores the other arguments.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        summaries << summary;
        bodies << body;
        // Returns the count so far as the notification id, so every call gets a new id above zero.
        return uint(summaries.size());
    }
};

// A small tmpfs over a folder for as long as the object lives (tests run as
// root; elsewhere mounting fails and the test is skipped with the reason).
class SmallFileSystem final
{
public:
    // The folder name in the file system's encoding, kept for the unmount.
    SmallFileSystem(const QString &folder, const char *options) : m_path(QFile::encodeName(folder))
    {
        // options sets the tmpfs size, as in "size=64k". On failure errno's text is kept and
        // nothing is mounted.
        if (::mount("tmpfs", m_path.constData(), "tmpfs", 0, options) != 0)
            m_error = qt_error_string(errno);
    }
    ~SmallFileSystem()
    {
        // Unmounts only after a successful mount. MNT_DETACH detaches the file system even while
        // files on it are still open.
        if (m_error.isEmpty())
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    // Empty once mounted.
    QString error() const { return m_error; }

private:
    QByteArray m_path;
    QString m_error;
};

// Skips the test with the mount error before anything is written into the folder the tmpfs would
// cover.
#define MOUNT_OR_SKIP(fileSystem)                                                                  \
    if (!(fileSystem).error().isEmpty())                                                           \
    QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here: ") + (fileSystem).error()))

// Runs the real program with -b<name> in a private home, as a scheduler would.
class TestSilentBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backsUpAndAdvancesTheCounter();
    void failures_data();
    void failures();
    void quotedNameWithBlanks();
    void historyOfSilentRuns();
    void retentionKeepsTheNewest();
    void failedRunNotifiesTheDesktop();
    void encryptedArchive_data();
    void encryptedArchive();
    void interruptedRunsLeaveNothing_data();
    void interruptedRunsLeaveNothing();
    void killedRunsAreClearedAwayLater();
    void twoRunsAtOnce();
    void fullDiskKeepsTheProject();
    void fileSizeLimitIsReported();
    void lowSpaceRetentionNeedsVerification_data();
    void lowSpaceRetentionNeedsVerification();

private:
    // Passes the argument as one command-line argument, so in -b"My Daily" the quotes and the
    // blank stay inside it.
    ProgramRun runProgram(const QByteArray &argument);
    // Starts -b<name> on a root with a large file, and returns once the
    // archive is being written.
    void startLongRun(QProcess &process, const QString &name);
    // Writes a project titled Daily with pattern Daily<%n> and counter 5, so its first archive is
    // Daily05.zip. extra is appended after the Rule group.
    void writeProject(const QString &name, const QByteArray &extra = QByteArray());
    QString projects() const { return m_home->dataFolder() + QStringLiteral("/Projects"); }
    void expectNothingLeftBehind();

    // Owned here: made in init and deleted in cleanup.
    TestHome *m_home = nullptr;
    QString m_root;
    QString m_backup;
};

void TestSilentBackup::init()
{
    m_home = new TestHome;
    m_root = m_home->path() + QStringLiteral("/data");
    m_backup = m_home->path() + QStringLiteral("/backup");
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "alpha"));
    QVERIFY(writeFile(m_root + QStringLiteral("/sub/b.txt"), "beta"));
    // skip.bak matches the project's Excludes=*.bak, so archives hold only a.txt and sub/b.txt.
    QVERIFY(writeFile(m_root + QStringLiteral("/sub/skip.bak"), "no"));
    QVERIFY(QDir().mkpath(m_backup));
    QVERIFY(QDir().mkpath(projects()));
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=1\nLoadPrevProject=false\n"));
}

void TestSilentBackup::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

ProgramRun TestSilentBackup::runProgram(const QByteArray &argument)
{
    return runProgramWithoutDisplay({QString::fromLocal8Bit(argument)});
}

void TestSilentBackup::writeProject(const QString &name, const QByteArray &extra)
{
    QByteArray text = "[Project]\nTitle=Daily\n[Root]\nRootFolder=" + QFile::encodeName(m_root) +
                      "\n[Write]\nBackupFolder=" + QFile::encodeName(m_backup) +
                      "\n[Naming]\nPattern=Daily<%n>\nCounter=5\n[Rule]\nFolderNest=true\n"
                      "Excludes=*.bak\n" +
                      extra;
    QVERIFY(writeFile(projects() + QLatin1Char('/') + name, text));
}

void TestSilentBackup::expectNothingLeftBehind()
{
    QDir archiver(m_home->dataFolder() + QStringLiteral("/Archiver"));
    QCOMPARE(archiver.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QDir drives(m_home->path() + QStringLiteral("/runtime/vaultwise"));
    // A missing folder lists as empty too. QDir::System also lists sockets, pipes and broken links
    // left in the runtime folder.
    QCOMPARE(drives.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList());
}

void TestSilentBackup::backsUpAndAdvancesTheCounter()
{
    writeProject(QStringLiteral("Daily.vwp"));
    // Read before the run, to show that a silent run leaves the settings file byte for byte.
    const QByteArray settingsBefore =
        readFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"));
    const ProgramRun run = runProgram("-bDaily");
    QCOMPARE(run.exitCode, 0);
    const QString archive = m_backup + QStringLiteral("/Daily05.zip");
    QVERIFY(QFileInfo::exists(archive));
    QProcess unzip;
    // unzip -Z1 lists only the entry names, one per line.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    QVERIFY(unzip.waitForFinished());
    QStringList names = QString::fromUtf8(unzip.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    QCOMPARE(names, QStringList({"a.txt", "sub/b.txt"}));
    // After a success the counter in the project file goes from 5 to 6.
    QCOMPARE(IniStore(projects() + QStringLiteral("/Daily.vwp"))
                 .intValue(QStringLiteral("Naming"), QStringLiteral("Counter"), -1),
             6);
    QCOMPARE(readFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini")), settingsBefore);
    expectNothingLeftBehind();

    // The next run names the next archive.
    QCOMPARE(runProgram("-bDaily.vwp").exitCode, 0);
    // -bDaily.vwp names the same project with its extension, and the counter of 6 gives
    // Daily06.zip.
    QVERIFY(QFileInfo::exists(m_backup + QStringLiteral("/Daily06.zip")));
}

void TestSilentBackup::failures_data()
{
    QTest::addColumn<QByteArray>("project");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    // Each row gives a project setup, the argument, the exit code and a piece of standard error.
    // The project column is a keyword that failures prepares (exists, folder, locked, readonly),
    // text after "replace:" that becomes the whole file, or text appended to the default project.
    // An empty value means no project file.
    QTest::newRow("no such project")
        << QByteArray() << QByteArray("-bNowhere") << 3 << QByteArray("Backup file is not ready");
    QTest::newRow("archive exists") << QByteArray("exists") << QByteArray("-bDaily") << 2
                                    << QByteArray("Backup file is already exists");
    QTest::newRow("no backup folder")
        << QByteArray("[Write]\nBackupFolder=\n") << QByteArray("-bDaily") << 3
        << QByteArray("Backup file is not ready");
    QTest::newRow("pattern does not expand")
        << QByteArray("[Naming]\nPattern=Daily<%Q>\n") << QByteArray("-bDaily") << 3
        << QByteArray("Backup file is not ready");
    // A missing root folder and a missing backup folder both end with 4; only the second row
    // checks the detail of the message.
    QTest::newRow("root folder missing")
        << QByteArray("[Root]\nRootFolder=/no/such/root\n") << QByteArray("-bDaily") << 4
        << QByteArray("Failed to backup silent");
    QTest::newRow("backup folder missing")
        << QByteArray("[Write]\nBackupFolder=/no/such/backup\n") << QByteArray("-bDaily") << 4
        << QByteArray("Failed to backup silent\nThe backup folder /no/such/backup does not exist");
    // The replacement file has no Root group at all.
    QTest::newRow("cut short: no root folder")
        << QByteArray("replace:[Project]\nTitle=Daily\n[Write]\nBackupFolder=/tmp\n")
        << QByteArray("-bDaily") << 1 << QByteArray("lacks the key RootFolder of the group [Root]");
    // A Password value the program cannot decipher ends the run with 1.
    QTest::newRow("password does not decipher")
        << QByteArray("[Archive]\nEncryption=true\nPassword=bm67UYTuQ8jjoBXf\n")
        << QByteArray("-bDaily") << 1 << QByteArray("cannot be deciphered");
    QTest::newRow("project is a folder") << QByteArray("folder") << QByteArray("-bDaily") << 1
                                         << QByteArray("is a folder, not a project file");
    // The ../ in the pattern would place the archive outside the backup folder, and the run ends
    // with 3.
    QTest::newRow("pattern leaves the backup folder")
        << QByteArray("[Naming]\nPattern=../x<%n>\n") << QByteArray("-bDaily") << 3
        << QByteArray("gives no file name");
    QTest::newRow("project locked by another process")
        << QByteArray("locked") << QByteArray("-bDaily") << 2
        << QByteArray("Another backup of this project is running");
    // Exit code 6 means the archive is written, but saving the project fails.
    QTest::newRow("read-only project file: archive kept, project not saved")
        << QByteArray("readonly") << QByteArray("-bDaily") << 6
        << QByteArray("the project could not be saved: The file is read-only");
}

void TestSilentBackup::failures()
{
    QFETCH(QByteArray, project);
    QFETCH(QByteArray, argument);
    const QString file = projects() + QStringLiteral("/Daily.vwp");
    // Held until the row ends, so the lock stays taken for the program's whole run.
    std::unique_ptr<QLockFile> lock;
    if (project.startsWith("replace:")) {
        // mid(8) drops the 8 bytes of "replace:".
        QVERIFY(writeFile(file, project.mid(8)));
    } else if (project == "folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (project == "locked") {
        writeProject(QStringLiteral("Daily.vwp"));
        // Another process holds the project: this test.
        static LinuxPlatform platform;
        Platform::setInstance(&platform);
        // lockPath() gives the lock file the program takes for this project, so taking it here
        // with tryLock(0) makes the program's attempt end with 2.
        const QString lockFile = ProjectBackup::lockPath(file);
        QVERIFY(QDir().mkpath(QFileInfo(lockFile).absolutePath()));
        lock = std::make_unique<QLockFile>(lockFile);
        QVERIFY(lock->tryLock(0));
    } else if (project == "readonly") {
        writeProject(QStringLiteral("Daily.vwp"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (project == "exists") {
        writeProject(QStringLiteral("Daily.vwp"));
        // A file already holds the name Daily05.zip, and the run must leave it as it is.
        QVERIFY(writeFile(m_backup + QStringLiteral("/Daily05.zip"), "older archive"));
    } else if (!project.isEmpty()) {
        writeProject(QStringLiteral("Daily.vwp"));
        // Later groups of the same name add to and override the first.
        QVERIFY(writeFile(projects() + QStringLiteral("/Daily.vwp"),
                          readFile(projects() + QStringLiteral("/Daily.vwp")) + project));
    }
    const QByteArray before = readFile(file);
    const ProgramRun run = runProgram(argument);
    QTEST(run.exitCode, "exitCode");
    QFETCH(QByteArray, message);
    QVERIFY2(run.errors.contains(message), run.errors.constData());
    // Nothing changed: no project file made or saved, no new archive.
    QCOMPARE(readFile(file), before);
    QVERIFY(!QFileInfo::exists(projects() + QStringLiteral("/Nowhere.vwp")));
    const QStringList archives = QDir(m_backup).entryList(QDir::Files | QDir::Hidden);
    // Only the exists and readonly rows leave Daily05.zip in the backup folder: the older file in
    // the first, the new archive in the second.
    const bool kept = project == "exists" || project == "readonly";
    QCOMPARE(archives, kept ? QStringList({"Daily05.zip"}) : QStringList());
    if (project == "exists")
        QCOMPARE(readFile(m_backup + QStringLiteral("/Daily05.zip")), QByteArray("older archive"));
    expectNothingLeftBehind();
}

void TestSilentBackup::historyOfSilentRuns()
{
    writeProject(QStringLiteral("Daily.vwp"));
    QCOMPARE(runProgram("-bDaily").exitCode, 0);
    // The next run finds its backup folder gone (an unplugged disk).
    QVERIFY(QDir(m_backup).removeRecursively());
    QCOMPARE(runProgram("-bDaily").exitCode, 4);
    // --history --json prints one JSON object per line, newest first: here the failed run, then
    // the success.
    const ProgramRun history = runProgramWithoutDisplay(
        {QStringLiteral("--history"), QStringLiteral("--json"), QStringLiteral("Daily")});
    QCOMPARE(history.exitCode, 0);
    const QList<QByteArray> lines = history.output.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QJsonObject failed = QJsonDocument::fromJson(lines.at(0)).object();
    const QJsonObject done = QJsonDocument::fromJson(lines.at(1)).object();
    QCOMPARE(failed.value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
    QCOMPARE(failed.value(QStringLiteral("exitCode")).toInt(), 4);
    QVERIFY(failed.value(QStringLiteral("cause"))
                .toString()
                .contains(QStringLiteral("does not exist")));
    // A failed run has no archive: its planned name goes to the next run.
    QCOMPARE(failed.value(QStringLiteral("archive")).toString(), QString());
    QCOMPARE(done.value(QStringLiteral("outcome")).toString(), QStringLiteral("success"));
    QCOMPARE(done.value(QStringLiteral("verified")).toBool(), true);
    QCOMPARE(done.value(QStringLiteral("files")).toInt(), 2);
    QCOMPARE(done.value(QStringLiteral("bytes")).toInt(), 9); // "alpha" and "beta"
    QCOMPARE(done.value(QStringLiteral("archive")).toString(),
             m_backup + QStringLiteral("/Daily05.zip"));
    QVERIFY(done.value(QStringLiteral("archiveBytes")).toInt() > 0);
    // The archiver's report names the archive by the name it was given after
    // the read-back, not the work name it was written under.
    const QString report = done.value(QStringLiteral("report")).toString();
    QVERIFY2(
        report.contains(QStringLiteral("Archive: ") + m_backup + QStringLiteral("/Daily05.zip\n")),
        qPrintable(report));
    // The report must not mention a temporary name with ".vw-", of the kind
    // killedRunsAreClearedAwayLater shows.
    QVERIFY2(!report.contains(QStringLiteral(".vw-")), qPrintable(report));
}

void TestSilentBackup::retentionKeepsTheNewest()
{
    // KeepLast=2 with three runs: Daily05, Daily06 and Daily07 are made, and Daily05 is removed.
    writeProject(QStringLiteral("Daily.vwp"), "[Retention]\nKeepLast=2\n");
    // Not this project's archives: never touched.
    QVERIFY(writeFile(m_backup + QStringLiteral("/Daily01.zip"), "another project's"));
    // Starts like one of this project's archives but has another ending.
    QVERIFY(writeFile(m_backup + QStringLiteral("/Daily05.zip.old"), "a look-alike"));
    for (int run = 0; run < 3; ++run)
        QCOMPARE(runProgram("-bDaily").exitCode, 0);
    QCOMPARE(QDir(m_backup).entryList(QDir::Files),
             QStringList({"Daily01.zip", "Daily05.zip.old", "Daily06.zip", "Daily07.zip"}));
    const ProgramRun history = runProgramWithoutDisplay(
        {QStringLiteral("--history"), QStringLiteral("--json"), QStringLiteral("Daily")});
    // The first line is the newest run.
    const QJsonObject newest =
        QJsonDocument::fromJson(history.output.trimmed().split('\n').first()).object();
    QCOMPARE(newest.value(QStringLiteral("archive")).toString(),
             m_backup + QStringLiteral("/Daily07.zip"));
}

void TestSilentBackup::failedRunNotifiesTheDesktop()
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--print-address"),
                  QStringLiteral("--nofork")});
    // --print-address writes the bus address as the first line. If it does not arrive within ten
    // seconds, the test is skipped.
    if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000))
        QSKIP("dbus-daemon could not start a private session bus here");
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Stop kills the daemon on every way out of the test, QVERIFY failures included.
    struct Stop
    {
        QProcess &process;
        ~Stop()
        {
            process.kill();
            process.waitForFinished();
        }
    } stop{daemon};
    // A named connection to the private bus, separate from any session bus in the test's own
    // environment.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("recorder"));
    QVERIFY(bus.isConnected());
    NotificationRecorder recorder;
    // ExportAllSlots makes Notify callable over the bus.
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                               QDBusConnection::ExportAllSlots));
    // Owning the service name routes the program's notification call to recorder.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    // The backup folder is gone: the run fails and says so on the desktop.
    writeProject(QStringLiteral("Daily.vwp"), "[Write]\nBackupFolder=/no/such/backup\n");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The run knows only the private bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    run.setProcessEnvironment(env);
    QSignalSpy finished(&run, &QProcess::finished);
    run.start(QStringLiteral(VW_BIN_DIR "/vaultwise"), {QStringLiteral("-bDaily")});
    // The event loop turns meanwhile, so the stand-in service answers.
    QVERIFY(finished.wait(60000));
    QCOMPARE(run.exitCode(), 4);
    // Exactly one notification, with the project title in its summary.
    QCOMPARE(recorder.summaries, QStringList({"Backup of Daily: Backup error"}));
    QVERIFY2(recorder.bodies.first().contains(QStringLiteral("/no/such/backup does not exist")),
             qPrintable(recorder.bodies.first()));
}

void TestSilentBackup::quotedNameWithBlanks()
{
    writeProject(QStringLiteral("My Daily.vwp"));
    // The quotes arrive inside the argument and the program finds "My Daily.vwp". That project's
    // pattern and counter still give Daily05.zip.
    QCOMPARE(runProgram("-b\"My Daily\"").exitCode, 0);
    QVERIFY(QFileInfo::exists(m_backup + QStringLiteral("/Daily05.zip")));
}

void TestSilentBackup::encryptedArchive_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("selfExtract");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<bool>("aes");
    // The password holds a blank, a double quote and a literal %1, all to be kept as typed.
    QTest::newRow("self-extracting, password with a blank and a quote")
        << QStringLiteral("a b\"c %1") << true << QString() << false;
    // Shift-JIS cannot hold these: the command line must go in UTF-8.
    QTest::newRow("password and root folder outside Shift-JIS")
        << QStringLiteral("caf\u00e9 \u2713") << false << QStringLiteral("r\u00e9pertoire \u2713")
        << false;
    // The run reads the archive back before naming it, so these also show
    // that verification decrypts AES-256.
    QTest::newRow("AES-256") << QStringLiteral("a b\"c %1") << false << QString() << true;
    QTest::newRow("AES-256, self-extracting, password outside Shift-JIS")
        << QStringLiteral("caf\u00e9 \u2713") << true << QString() << true;
}

void TestSilentBackup::encryptedArchive()
{
    // A project saved by the program itself, with a password that must reach
    // the archive exactly.
    QFETCH(QString, password);
    QFETCH(bool, selfExtract);
    QFETCH(QString, rootName);
    QFETCH(bool, aes);
    // A root folder with a non-ASCII name, holding only a.txt.
    if (!rootName.isEmpty()) {
        m_root = m_home->path() + QLatin1Char('/') + rootName;
        QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "alpha"));
    }
    // saveProject writes the project in the program's own format, the password included.
    QVERIFY(m_home->saveProject(QStringLiteral("Secret.vwp"), [&](ProjectRecord &record) {
        record.RootFolder = m_root;
        record.BackupFolder = m_backup;
        record.naming.Pattern = QStringLiteral("Daily<%n>");
        record.naming.Counter = 5;
        record.rule.FolderNest = true;
        record.archive.SelfExtract = selfExtract;
        record.archive.Encryption = true;
        record.archive.EncryptionMethod =
            aes ? ArchiveRecord::Cipher::Aes256 : ArchiveRecord::Cipher::ZipCrypto;
        record.archive.Password = password;
    }));
    const ProgramRun run = runProgram("-bSecret");
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QString archive =
        m_backup + (selfExtract ? QStringLiteral("/Daily05.exe") : QStringLiteral("/Daily05.zip"));
    // Self-extracting archives must be executable, and zip archives must not.
    QVERIFY(QFileInfo(archive).isExecutable() == selfExtract);
    // Info-ZIP unzip reads ZipCrypto only; 7-Zip reads AES-256 and prints
    // the entry's bytes.
    const auto opens = [&](const QString &tried) {
        QProcess reader;
        if (aes)
            reader.start(QStringLiteral("7zz"),
                         {QStringLiteral("e"), QStringLiteral("-so"), QStringLiteral("-p") + tried,
                          archive, QStringLiteral("a.txt")});
        else
            reader.start(QStringLiteral("unzip"), {QStringLiteral("-p"), QStringLiteral("-P"),
                                                   tried, archive, QStringLiteral("a.txt")});
        // Opens only if the reader exits with 0 and prints exactly "alpha".
        return reader.waitForFinished() && reader.exitCode() == 0 &&
               reader.readAllStandardOutput() == "alpha";
    };
    QVERIFY(opens(password));
    // A wrong password must not open the archive.
    QVERIFY(!opens(QStringLiteral("wrong")));
    const QString method = aes ? QStringLiteral("AES-256") : QStringLiteral("ZipCrypto");
    QProcess listing;
    // The technical listing of 7zz includes each entry's method, which must name the chosen
    // cipher.
    listing.start(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"),
                                          QStringLiteral("-p") + password, archive});
    QVERIFY(listing.waitForFinished());
    QVERIFY2(QString::fromUtf8(listing.readAllStandardOutput()).contains(method),
             qPrintable(method));
    if (!selfExtract)
        return;
    // A new project's self-extractor is the Windows one: it extracts itself
    // with the switches scripts use, the password passed as typed.
    QCOMPARE(readFile(archive).left(2), QByteArray("MZ"));
    // problem() is non-empty when the Windows self-extractor cannot run here, and its text becomes
    // the reason for the skip.
    if (!WineRun::problem().isEmpty())
        QSKIP(qPrintable(WineRun::problem()));
    const QString out = m_home->path() + QStringLiteral("/extracted");
    // -y, -o and -p each form one argument with their value: answer yes, output folder, password.
    const WineRun::Result extracted = WineRun::run(
        archive,
        {QStringLiteral("-y"), QStringLiteral("-o") + out, QStringLiteral("-p") + password},
        m_home->path());
    QVERIFY2(extracted.exitCode == 0, extracted.output.constData());
    QCOMPARE(readFile(out + QStringLiteral("/a.txt")), QByteArray("alpha"));
}

void TestSilentBackup::startLongRun(QProcess &process, const QString &name)
{
    // A 256 MiB incompressible file keeps the run writing long enough to be signalled or to race
    // another run.
    QVERIFY(writeIncompressibleFile(m_root + QStringLiteral("/big.bin"), 256ll * 1024 * 1024));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VW_BIN_DIR "/vaultwise"), {QStringLiteral("-b") + name});
    QVERIFY(process.waitForStarted());
    QVERIFY2(waitForFileWithData(m_backup, process), "the run ended before it could be stopped");
}

void TestSilentBackup::interruptedRunsLeaveNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSilentBackup::interruptedRunsLeaveNothing()
{
    QFETCH(int, signal);
    writeProject(QStringLiteral("Daily.vwp"));
    const QByteArray before = readFile(projects() + QStringLiteral("/Daily.vwp"));
    QProcess process;
    startLongRun(process, QStringLiteral("Daily"));
    // The signal arrives while the archive is being written.
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The program catches the signal and exits with 128 plus the signal's number, as a shell
    // reports such a death: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
    QCOMPARE(process.exitCode(), 128 + signal);
    // No archive or temporary file is left, and the project file, counter included, is unchanged.
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(readFile(projects() + QStringLiteral("/Daily.vwp")), before);
    expectNothingLeftBehind();
}

void TestSilentBackup::killedRunsAreClearedAwayLater()
{
    writeProject(QStringLiteral("Daily.vwp"));
    QProcess process;
    startLongRun(process, QStringLiteral("Daily"));
    // QProcess::kill sends SIGKILL, so the run leaves its temporary archive behind.
    process.kill();
    QVERIFY(process.waitForFinished());
    // Another host's temporary archive in a shared backup folder is not ours.
    const QString foreign = m_backup + QStringLiteral("/.Daily05.zip.vw-otherhost-1.tmp");
    QVERIFY(writeFile(foreign, "another machine's run"));
    // A killed run cannot clean up: its files stay until the next run.
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // Removing the large file makes the next run quick.
    QVERIFY(QFile::remove(m_root + QStringLiteral("/big.bin")));
    const ProgramRun run = runProgram("-bDaily");
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // The next run removes its own leftover but keeps the foreign file. It names its archive
    // Daily05.zip, because the killed run never advanced the counter.
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden),
             QStringList({".Daily05.zip.vw-otherhost-1.tmp", "Daily05.zip"}));
    expectNothingLeftBehind();
}

void TestSilentBackup::twoRunsAtOnce()
{
    // Two projects, one backup folder, one pattern and counter: both name
    // their archive Daily05.zip. The same project started twice is locked.
    writeProject(QStringLiteral("Photos.vwp"));
    const QString docsRoot = m_home->path() + QStringLiteral("/docs");
    QVERIFY(writeFile(docsRoot + QStringLiteral("/letter.txt"), "docs"));
    // Docs differs from Photos only in its root folder: same title, pattern, counter and backup
    // folder.
    writeProject(QStringLiteral("Docs.vwp"),
                 "[Root]\nRootFolder=" + QFile::encodeName(docsRoot) + "\n");
    QProcess photos;
    startLongRun(photos, QStringLiteral("Photos"));
    // While Photos is still writing, a second run of the same project ends with 2.
    const ProgramRun again = runProgram("-bPhotos");
    QCOMPARE(again.exitCode, 2);
    QVERIFY2(again.errors.contains("Another backup of this project is running"),
             again.errors.constData());
    // Docs is small, finishes first and takes Daily05.zip.
    const ProgramRun docs = runProgram("-bDocs");
    QVERIFY2(docs.exitCode == 0, docs.errors.constData());
    QVERIFY(photos.waitForFinished(120000));
    const QByteArray errors = photos.readAllStandardError();
    // The slower run finds the name taken and keeps nothing: never two
    // successes for one archive.
    QCOMPARE(photos.exitCode(), 2);
    QVERIFY2(errors.contains("took the name"), errors.constData());
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden), QStringList({"Daily05.zip"}));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), m_backup + "/Daily05.zip"});
    QVERIFY(unzip.waitForFinished());
    // The kept archive belongs to Docs and holds only letter.txt.
    QCOMPARE(unzip.readAllStandardOutput(), QByteArray("letter.txt\n"));
    // Photos failed, so its counter stays at 5.
    QCOMPARE(IniStore(projects() + QStringLiteral("/Photos.vwp"))
                 .intValue(QStringLiteral("Naming"), QStringLiteral("Counter"), -1),
             5);
    expectNothingLeftBehind();
}

void TestSilentBackup::fullDiskKeepsTheProject()
{
    // The projects folder on a small file system that is full.
    const SmallFileSystem fileSystem(projects(), "size=64k");
    MOUNT_OR_SKIP(fileSystem);
    // The project is written before filling, so it fits on the tmpfs.
    writeProject(QStringLiteral("Daily.vwp"));
    const QByteArray before = readFile(projects() + QStringLiteral("/Daily.vwp"));
    QFile filler(projects() + QStringLiteral("/filler"));
    // Unbuffered, so every write reaches the file system and a short write shows that the disk is
    // full.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'x');
    // Writes 1 KiB blocks until one is not written whole.
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    const ProgramRun run = runProgram("-bDaily");
    // The backup folder lies outside the tmpfs, so the archive is written. Only the project's new
    // counter cannot be saved, hence 6.
    QCOMPARE(run.exitCode, 6);
    QVERIFY2(run.errors.contains("the project could not be saved"), run.errors.constData());
    // The old file whole, the archive kept under its name.
    QCOMPARE(readFile(projects() + QStringLiteral("/Daily.vwp")), before);
    QVERIFY(QFileInfo::exists(m_backup + QStringLiteral("/Daily05.zip")));
    expectNothingLeftBehind();
}

void TestSilentBackup::lowSpaceRetentionNeedsVerification_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("archives");
    QTest::newRow("verification on: room made") << true << 0 << QStringList({"Daily07.zip"});
    QTest::newRow("verification off: nothing removed, no room")
        << false << 4 << QStringList({"Daily05.zip", "Daily06.zip"});
}

// Two verified archives on a 1 MiB file system with less room left than the
// last archive took, and KeepLast=1: retention makes room before the run,
// unless verification is off, when no archive counts as verified and none
// is removed (the run then fails for space).
void TestSilentBackup::lowSpaceRetentionNeedsVerification()
{
    QFETCH(bool, verify);
    QFETCH(int, exitCode);
    QFETCH(QStringList, archives);
    // A 1 MiB tmpfs over the backup folder.
    const SmallFileSystem fileSystem(m_backup, "size=1024k");
    MOUNT_OR_SKIP(fileSystem);
    // 300 KiB of incompressible data, so each archive takes about that much and two take about 600
    // KiB.
    QVERIFY(writeIncompressibleFile(m_root + QStringLiteral("/big.bin"), 300 * 1024));
    writeProject(QStringLiteral("Daily.vwp"));
    QCOMPARE(runProgram("-bDaily").exitCode, 0);
    QCOMPARE(runProgram("-bDaily").exitCode, 0);
    // Less room left than an archive takes.
    QVERIFY(writeIncompressibleFile(m_backup + QStringLiteral("/filler"), 250 * 1024));
    // Verify and KeepLast change only after the two runs, so both earlier archives were made under
    // the project's first settings.
    IniStore project(projects() + QStringLiteral("/Daily.vwp"));
    project.setBool(QStringLiteral("Archive"), QStringLiteral("Verify"), verify);
    project.setInt(QStringLiteral("Retention"), QStringLiteral("KeepLast"), 1);
    QVERIFY(project.save());

    const ProgramRun run = runProgram("-bDaily");
    // 1024 KiB minus about 600 KiB of archives and 250 KiB of filler leaves less than the 300 KiB
    // a third archive needs. The run can succeed only if retention first removes Daily05 and
    // Daily06.
    QVERIFY2(run.exitCode == exitCode, run.errors.constData());
    // Room made, or the warning that there is too little.
    QCOMPARE(run.errors.contains("Low space"), !verify);
    // Only *.zip names, sorted, so the filler is left out of the comparison.
    QCOMPARE(QDir(m_backup).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name),
             archives);
}

void TestSilentBackup::fileSizeLimitIsReported()
{
    writeProject(QStringLiteral("Daily.vwp"));
    QVERIFY(writeIncompressibleFile(m_root + QStringLiteral("/big.bin"), 1024 * 1024));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    // ulimit -f 256 caps the size of files written by the exec'd program at 256 blocks. After the
    // -c script, $0 is the program's path. The 1 MiB file gives an archive above that cap.
    process.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -f 256 && exec \"$0\" -bDaily"),
                   QStringLiteral(VW_BIN_DIR "/vaultwise")});
    QVERIFY(process.waitForFinished(120000));
    const QByteArray errors = process.readAllStandardError();
    // NormalExit with 4: the program reports "File too large" itself instead of dying of SIGXFSZ.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 4);
    QVERIFY2(errors.contains("File too large"), errors.constData());
    // The archive cut short by the limit is removed, and no temporary file remains.
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden), QStringList());
    expectNothingLeftBehind();
}

QTEST_GUILESS_MAIN(TestSilentBackup)
#include "tst_silentbackup.moc"
