#include "project/vproject.h"
#include "settings/inistore.h"
#include "settings/vsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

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
    void encryptedSelfExtractingArchive();

private:
    ProgramRun runProgram(const QByteArray &argument);
    void writeProject(const QString &name, const QByteArray &extra = QByteArray());
    QString projects() const { return m_home->dataFolder() + QStringLiteral("/Projects"); }
    void expectNothingLeftBehind();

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
    QCOMPARE(drives.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList());
}

void TestSilentBackup::backsUpAndAdvancesTheCounter()
{
    writeProject(QStringLiteral("Daily.vwp"));
    const QByteArray settingsBefore =
        readFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"));
    const ProgramRun run = runProgram("-bDaily");
    QCOMPARE(run.exitCode, 0);
    const QString archive = m_backup + QStringLiteral("/Daily05.zip");
    QVERIFY(QFileInfo::exists(archive));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    QVERIFY(unzip.waitForFinished());
    QStringList names = QString::fromUtf8(unzip.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    QCOMPARE(names, QStringList({"a.txt", "sub/b.txt"}));
    QCOMPARE(IniStore(projects() + QStringLiteral("/Daily.vwp"))
                 .intValue(QStringLiteral("Naming"), QStringLiteral("Counter"), -1),
             6);
    QCOMPARE(readFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini")), settingsBefore);
    expectNothingLeftBehind();

    // The next run names the next archive.
    QCOMPARE(runProgram("-bDaily.vwp").exitCode, 0);
    QVERIFY(QFileInfo::exists(m_backup + QStringLiteral("/Daily06.zip")));
}

void TestSilentBackup::failures_data()
{
    QTest::addColumn<QByteArray>("project");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no such project") << QByteArray() << QByteArray("-bNowhere") << 3
                                     << QByteArray("Backup file is not ready");
    QTest::newRow("archive exists") << QByteArray("exists") << QByteArray("-bDaily") << 2
                                    << QByteArray("Backup file is already exists");
    QTest::newRow("no backup folder")
        << QByteArray("[Write]\nBackupFolder=\n") << QByteArray("-bDaily") << 3
        << QByteArray("Backup file is not ready");
    QTest::newRow("pattern does not expand")
        << QByteArray("[Naming]\nPattern=Daily<%Q>\n") << QByteArray("-bDaily") << 3
        << QByteArray("Backup file is not ready");
    QTest::newRow("root folder missing")
        << QByteArray("[Root]\nRootFolder=/no/such/root\n") << QByteArray("-bDaily") << 4
        << QByteArray("Failed to backup silent");
    QTest::newRow("backup folder missing")
        << QByteArray("[Write]\nBackupFolder=/no/such/backup\n") << QByteArray("-bDaily") << 4
        << QByteArray("Failed to backup silent");
}

void TestSilentBackup::failures()
{
    QFETCH(QByteArray, project);
    QFETCH(QByteArray, argument);
    if (project == "exists") {
        writeProject(QStringLiteral("Daily.vwp"));
        QVERIFY(writeFile(m_backup + QStringLiteral("/Daily05.zip"), "older archive"));
    } else if (!project.isEmpty()) {
        writeProject(QStringLiteral("Daily.vwp"));
        // Later groups of the same name add to and override the first.
        QVERIFY(writeFile(projects() + QStringLiteral("/Daily.vwp"),
                          readFile(projects() + QStringLiteral("/Daily.vwp")) + project));
    }
    const QByteArray before = readFile(projects() + QStringLiteral("/Daily.vwp"));
    const ProgramRun run = runProgram(argument);
    QTEST(run.exitCode, "exitCode");
    QFETCH(QByteArray, message);
    QVERIFY2(run.errors.contains(message), run.errors.constData());
    // Nothing changed: no project file made or saved, no new archive.
    QCOMPARE(readFile(projects() + QStringLiteral("/Daily.vwp")), before);
    QVERIFY(!QFileInfo::exists(projects() + QStringLiteral("/Nowhere.vwp")));
    const QStringList archives = QDir(m_backup).entryList(QDir::Files);
    QCOMPARE(archives, project == "exists" ? QStringList({"Daily05.zip"}) : QStringList());
    if (project == "exists")
        QCOMPARE(readFile(m_backup + QStringLiteral("/Daily05.zip")), QByteArray("older archive"));
    expectNothingLeftBehind();
}

void TestSilentBackup::quotedNameWithBlanks()
{
    writeProject(QStringLiteral("My Daily.vwp"));
    QCOMPARE(runProgram("-b\"My Daily\"").exitCode, 0);
    QVERIFY(QFileInfo::exists(m_backup + QStringLiteral("/Daily05.zip")));
}

void TestSilentBackup::encryptedSelfExtractingArchive()
{
    // A project saved by the program itself, with a password holding a blank
    // and a quote, which must reach the archive exactly.
    const QString password = QStringLiteral("a b\"c %1");
    {
        VSettings *settings =
            VSettings::instance(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"));
        settings->load();
        VProject project(QString(), settings);
        ProjectRecord record = project.record();
        record.RootFolder = m_root;
        record.BackupFolder = m_backup;
        record.naming.Pattern = QStringLiteral("Daily<%n>");
        record.naming.Counter = 5;
        record.rule.FolderNest = true;
        record.archive.SelfExtract = true;
        record.archive.Encryption = true;
        record.archive.Password = password;
        project.setRecord(record);
        QVERIFY(project.saveAs(projects() + QStringLiteral("/Secret.vwp")));
        delete settings;
    }
    QCOMPARE(runProgram("-bSecret").exitCode, 0);
    const QString archive = m_backup + QStringLiteral("/Daily05.exe");
    QVERIFY(QFileInfo(archive).isExecutable());
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-t"), QStringLiteral("-P"), password, archive});
    QVERIFY(unzip.waitForFinished());
    QCOMPARE(unzip.exitCode(), 0);
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-t"), QStringLiteral("-P"), QStringLiteral("wrong"), archive});
    QVERIFY(unzip.waitForFinished());
    QVERIFY(unzip.exitCode() != 0);
}

QTEST_GUILESS_MAIN(TestSilentBackup)
#include "tst_silentbackup.moc"
