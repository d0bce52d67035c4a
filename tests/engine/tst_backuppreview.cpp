/*
 * Tests a background count of what a backup would hold: each test builds a ProjectRecord, starts a
 * BackupPreview on it and reads the BackupScan::Totals carried by its totalsReady signal. init
 * lays out a fixed six-file tree under a fresh TestHome, which cleanup deletes, so every test
 * starts from the same files. The tests check the totals for several rule sets, that a second
 * start leaves only one emission, and that the event loop keeps turning during a large count.
 */
#include "engine/backuppreview.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The count of what a backup would hold: the totals the rules give, a new
// count replacing the one before, and the GUI thread free meanwhile.
class TestBackupPreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void totalsFollowTheRules_data();
    void totalsFollowTheRules();
    void aNewCountReplacesTheOneBefore();
    void countsWithoutBlockingTheGuiThread();

private:
    ProjectRecord record(bool folderNest, const QString &excludes,
                         const QString &excludeFolders) const;
    BackupScan::Totals count(const ProjectRecord &record);

    TestHome *m_home = nullptr;
    QString m_root;
};

void TestBackupPreview::init()
{
    m_home = new TestHome;
    m_root = m_home->path() + QStringLiteral("/root");
    // The six file sizes are 5, 3, 7, 2, 1 and 2 bytes, 20 in all; the expected rows below are
    // sums over these.
    QVERIFY(writeFile(m_root + QStringLiteral("/a.txt"), "12345"));
    QVERIFY(writeFile(m_root + QStringLiteral("/b.bak"), "123"));
    QVERIFY(writeFile(m_root + QStringLiteral("/docs/c.txt"), "1234567"));
    QVERIFY(writeFile(m_root + QStringLiteral("/docs/d.bak"), "12"));
    QVERIFY(writeFile(m_root + QStringLiteral("/cache/e.txt"), "1"));
    QVERIFY(writeFile(m_root + QStringLiteral("/cache/deep/f.txt"), "11"));
}

void TestBackupPreview::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

ProjectRecord TestBackupPreview::record(bool folderNest, const QString &excludes,
                                        const QString &excludeFolders) const
{
    ProjectRecord r;
    r.RootFolder = m_root;
    r.rule.FolderNest = folderNest;
    r.rule.Excludes = excludes;
    r.rule.ExcludeFolders = excludeFolders;
    r.rebuildLists();
    return r;
}

BackupScan::Totals TestBackupPreview::count(const ProjectRecord &r)
{
    BackupPreview preview;
    QSignalSpy spy(&preview, &BackupPreview::totalsReady);
    preview.start(r);
    // A timeout yields all -1 so the comparison fails, instead of reading the first emission of an
    // empty spy.
    if (!spy.wait(60000))
        return {-1, -1, -1, -1};
    // The totals are the first argument of the first emission.
    return spy.first().first().value<BackupScan::Totals>();
}

void TestBackupPreview::totalsFollowTheRules_data()
{
    QTest::addColumn<bool>("folderNest");
    QTest::addColumn<QString>("excludes");
    QTest::addColumn<QString>("excludeFolders");
    QTest::addColumn<QList<qint64>>("expected"); // files, bytes, folders out, files out
    QTest::newRow("everything") << true << ""
                                << "" << QList<qint64>({6, 20, 0, 0});
    // Dropping b.bak (3) and docs/d.bak (2) leaves 6 - 2 = 4 files and 20 - 5 = 15 bytes.
    QTest::newRow("no backup copies") << true << "*.bak"
                                      << "" << QList<qint64>({4, 15, 0, 2});
    // Besides the two .bak files, cache/e.txt and cache/deep/f.txt go, leaving a.txt and
    // docs/c.txt (5 + 7 = 12 bytes), with cache and cache/deep as the two folders out.
    QTest::newRow("no cache folder") << true << "*.bak"
                                     << "cache" << QList<qint64>({2, 12, 2, 4});
    // Only a.txt and b.bak are kept (5 + 3 = 8 bytes); docs, cache and cache/deep are the three
    // folders out, holding four files.
    QTest::newRow("root files only") << false << ""
                                     << "" << QList<qint64>({2, 8, 3, 4});
}

void TestBackupPreview::totalsFollowTheRules()
{
    QFETCH(bool, folderNest);
    QFETCH(QString, excludes);
    QFETCH(QString, excludeFolders);
    QFETCH(QList<qint64>, expected);
    const BackupScan::Totals totals = count(record(folderNest, excludes, excludeFolders));
    QCOMPARE(
        QList<qint64>({totals.files, totals.bytes, totals.excludedFolders, totals.excludedFiles}),
        expected);
}

void TestBackupPreview::aNewCountReplacesTheOneBefore()
{
    BackupPreview preview;
    QSignalSpy spy(&preview, &BackupPreview::totalsReady);
    // The second start follows at once, before the first count can report.
    preview.start(record(true, QString(), QString()));
    preview.start(record(true, QStringLiteral("*.bak"), QStringLiteral("cache")));
    QVERIFY(spy.wait(60000));
    // Only the totals of the rules in force arrive.
    QTest::qWait(50);
    QCOMPARE(spy.size(), 1);
    // Two files is the result of the second rule set, the same as the "no cache folder" row.
    QCOMPARE(spy.first().first().value<BackupScan::Totals>().files, 2);
    QVERIFY(!preview.isRunning());
}

void TestBackupPreview::countsWithoutBlockingTheGuiThread()
{
    // 100,000 files in 1,000 folders.
    const QString big = m_home->path() + QStringLiteral("/big");
    for (int folder = 0; folder < 1000; ++folder) {
        const QString path = big + QStringLiteral("/f%1").arg(folder);
        QVERIFY(QDir().mkpath(path));
        for (int file = 0; file < 100; ++file) {
            // The files stay empty; only their number is checked.
            QFile f(path + QStringLiteral("/%1.txt").arg(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    ProjectRecord r = record(true, QString(), QString());
    r.RootFolder = big;
    BackupPreview preview;
    QSignalSpy spy(&preview, &BackupPreview::totalsReady);
    int ticks = 0;
    int ticksBeforeTotals = -1;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // Records how many timer ticks the GUI thread ran before the totals arrived.
    connect(&preview, &BackupPreview::totalsReady, this, [&] { ticksBeforeTotals = ticks; });
    // A zero-interval timer fires whenever the event loop is idle, so ticks rise only while the
    // loop is not blocked.
    timer.start(0);
    preview.start(r);
    QVERIFY(spy.wait(120000));
    // The GUI thread's event loop turned while the files were counted.
    QVERIFY2(ticksBeforeTotals > 0, qPrintable(QString::number(ticksBeforeTotals)));
    QCOMPARE(spy.first().first().value<BackupScan::Totals>().files, 100000);
}

QTEST_GUILESS_MAIN(TestBackupPreview)
#include "tst_backuppreview.moc"
