#include "engine/retention.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>
#include <utime.h>

// Which archives retention removes: only this project's verified archives as
// they were written, never the newest, never anything else in the folder.
class TestRetention : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void removesOnlyWhatTheLimitsSay_data();
    void removesOnlyWhatTheLimitsSay();

private:
    // An archive written `daysAgo` days ago and the run that wrote it.
    BackupRun archive(const QString &name, int daysAgo, bool verified = true);

    TestHome *m_home = nullptr;
    QString m_folder;
    QDateTime m_now;
};

void TestRetention::init()
{
    m_home = new TestHome;
    m_folder = m_home->path() + QStringLiteral("/backup");
    QVERIFY(QDir().mkpath(m_folder));
    m_now = QDateTime::currentDateTimeUtc();
}

void TestRetention::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

BackupRun TestRetention::archive(const QString &name, int daysAgo, bool verified)
{
    BackupRun run;
    run.projectFile = QStringLiteral("/p/daily.vwp");
    run.outcome = RunOutcome::Success;
    run.exitCode = 0;
    run.verified = verified;
    run.archivePath = m_folder + QLatin1Char('/') + name;
    const QByteArray content = "archive " + name.toUtf8();
    writeFile(run.archivePath, content);
    run.archiveBytes = content.size();
    const QDateTime when = m_now.addDays(-daysAgo);
    run.started = when.addSecs(-5);
    run.ended = when;
    const struct utimbuf times = {time_t(when.toSecsSinceEpoch() - 1),
                                  time_t(when.toSecsSinceEpoch() - 1)};
    ::utime(QFile::encodeName(run.archivePath).constData(), &times);
    return run;
}

void TestRetention::removesOnlyWhatTheLimitsSay_data()
{
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<QStringList>("removed");
    QTest::newRow("no limits") << 0 << 0 << QStringList();
    QTest::newRow("keep the last two") << 2 << 0 << QStringList({"d03.zip", "d10.zip"});
    QTest::newRow("keep a week") << 0 << 7 << QStringList({"d10.zip"});
    QTest::newRow("keep one, but a week at least") << 1 << 7 << QStringList({"d10.zip"});
    QTest::newRow("keep the last one") << 1 << 0 << QStringList({"d01.zip", "d03.zip", "d10.zip"});
    // However old, the newest verified archive stays.
    QTest::newRow("keep nothing older than a day")
        << 0 << 1 << QStringList({"d01.zip", "d03.zip", "d10.zip"});
}

void TestRetention::removesOnlyWhatTheLimitsSay()
{
    QFETCH(int, keepLast);
    QFETCH(int, keepDays);
    QFETCH(QStringList, removed);
    // The project's runs, newest first.
    QList<BackupRun> runs = {archive(QStringLiteral("d00.zip"), 2), // newest, but 2 days old
                             archive(QStringLiteral("d01.zip"), 3),
                             archive(QStringLiteral("d03.zip"), 5),
                             archive(QStringLiteral("d10.zip"), 10)};
    runs.first().ended = m_now.addDays(-2); // the newest is older than a day too
    // Never candidates: an unverified archive, one rewritten since, one that
    // failed, and whatever the history does not name.
    runs.append(archive(QStringLiteral("unverified.zip"), 20, false));
    BackupRun changed = archive(QStringLiteral("changed.zip"), 30);
    QVERIFY(writeFile(changed.archivePath, "a user's own file under that name"));
    runs.append(changed);
    BackupRun failed = archive(QStringLiteral("failed.zip"), 40);
    failed.outcome = RunOutcome::Failed;
    failed.exitCode = 4;
    runs.append(failed);
    QVERIFY(writeFile(m_folder + QStringLiteral("/d99.zip"), "another project's archive"));
    QVERIFY(writeFile(m_folder + QStringLiteral("/d00.zip.bak"), "a look-alike"));
    const QStringList before = QDir(m_folder).entryList(QDir::Files);

    RetentionRecord limits;
    limits.KeepLast = keepLast;
    limits.KeepDays = keepDays;
    QStringList failures;
    const QStringList gone =
        Retention::remove(Retention::removable(runs, limits, m_now), &failures);
    QCOMPARE(failures, QStringList());
    QStringList names;
    for (const QString &path : gone)
        names << QFileInfo(path).fileName();
    names.sort();
    QCOMPARE(names, removed);
    QStringList expected = before;
    for (const QString &name : removed)
        expected.removeOne(name);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), expected);
}

QTEST_GUILESS_MAIN(TestRetention)
#include "tst_retention.moc"
