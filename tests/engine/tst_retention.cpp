#include "engine/backupchain.h"
#include "engine/retention.h"
#include "testsupport.h"
#include "writtenarchives.h"

#include <QDir>
#include <QtTest>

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
    void keepsWhatKeptArchivesBuildOn_data();
    void keepsWhatKeptArchivesBuildOn();

private:
    // An archive written `daysAgo` days ago and the run that wrote it.
    BackupRun archive(const QString &name, int daysAgo, bool verified = true);
    // Removes what the limits remove; the names of the removed archives,
    // sorted (empty, with a failure, when a removal failed).
    QStringList removeAsTheLimitsSay(const QList<BackupRun> &runs, const RetentionRecord &limits,
                                     QHash<QString, QString> *keptFor = nullptr);

    WrittenArchives *m_archives = nullptr;
    QString m_folder;
    QDateTime m_now;
};

void TestRetention::init()
{
    m_archives = new WrittenArchives;
    QVERIFY(m_archives->isValid());
    m_folder = m_archives->folder();
    m_now = m_archives->now();
}

void TestRetention::cleanup()
{
    delete m_archives;
    m_archives = nullptr;
}

BackupRun TestRetention::archive(const QString &name, int daysAgo, bool verified)
{
    BackupRun run = m_archives->write(name, daysAgo);
    run.verified = verified;
    return run;
}

QStringList TestRetention::removeAsTheLimitsSay(const QList<BackupRun> &runs,
                                                const RetentionRecord &limits,
                                                QHash<QString, QString> *keptFor)
{
    QStringList failures;
    const QStringList gone =
        Retention::remove(Retention::removable(runs, limits, m_now, keptFor), &failures);
    if (!failures.isEmpty()) {
        QTest::qFail(qPrintable(failures.join(QLatin1Char('\n'))), __FILE__, __LINE__);
        return {};
    }
    QStringList names;
    for (const QString &path : gone)
        names << QFileInfo(path).fileName();
    names.sort();
    return names;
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
    QCOMPARE(removeAsTheLimitsSay(runs, limits), removed);
    QStringList expected = before;
    for (const QString &name : removed)
        expected.removeOne(name);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), expected);
}

void TestRetention::keepsWhatKeptArchivesBuildOn_data()
{
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<QStringList>("removed");
    // The kept name maps to the archive that builds on it.
    QTest::addColumn<QStringList>("keptFor");
    // The newest (unverified) incremental keeps its whole chain down to its
    // full one.
    QTest::newRow("keep the last one")
        << 1 << 0 << QStringList({"d1.zip", "d2.zip", "f0.zip", "plain.zip"})
        << QStringList({"f1.zip<u.zip", "i1.zip<u.zip", "i2.zip<u.zip"});
    QTest::newRow("keep the last two")
        << 2 << 0 << QStringList({"d1.zip", "d2.zip", "f0.zip", "plain.zip"})
        << QStringList({"f1.zip<u.zip", "i1.zip<u.zip"});
    // A kept differential keeps its full archive, not its sibling.
    QTest::newRow("keep the last five")
        << 5 << 0 << QStringList({"d1.zip", "plain.zip"}) << QStringList({"f0.zip<d2.zip"});
    QTest::newRow("keep four days")
        << 0 << 4 << QStringList({"d1.zip", "plain.zip"}) << QStringList({"f0.zip<d2.zip"});
    QTest::newRow("keep everything") << 20 << 0 << QStringList() << QStringList();
}

void TestRetention::keepsWhatKeptArchivesBuildOn()
{
    QFETCH(int, keepLast);
    QFETCH(int, keepDays);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, keptFor);
    const auto chained = [this](const QString &name, int daysAgo, const char *type,
                                const QByteArray &base) {
        BackupRun run = archive(name, daysAgo);
        run.backupType = QLatin1String(type);
        run.runId = name.toLatin1();
        run.baseId = base;
        return run;
    };
    // Newest first: an unverified incremental (never removed, so what it
    // builds on stays too), three incrementals on a full one, two
    // differentials on an older full one, and a full backup without a chain.
    BackupRun unverified = chained(QStringLiteral("u.zip"), 0, "I", "i3.zip");
    unverified.verified = false;
    const QList<BackupRun> runs = {unverified,
                                   chained(QStringLiteral("i3.zip"), 1, "I", "i2.zip"),
                                   chained(QStringLiteral("i2.zip"), 2, "I", "i1.zip"),
                                   chained(QStringLiteral("i1.zip"), 3, "I", "f1.zip"),
                                   chained(QStringLiteral("f1.zip"), 3, "F", QByteArray()),
                                   chained(QStringLiteral("d2.zip"), 4, "D", "f0.zip"),
                                   chained(QStringLiteral("d1.zip"), 5, "D", "f0.zip"),
                                   chained(QStringLiteral("f0.zip"), 6, "F", QByteArray()),
                                   archive(QStringLiteral("plain.zip"), 10)};
    RetentionRecord limits;
    limits.KeepLast = keepLast;
    limits.KeepDays = keepDays;
    QHash<QString, QString> kept;
    QCOMPARE(removeAsTheLimitsSay(runs, limits, &kept), removed);
    QStringList reasons;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        reasons << QFileInfo(it.key()).fileName() + QLatin1Char('<') +
                       QFileInfo(it.value()).fileName();
    reasons.sort();
    QCOMPARE(reasons, keptFor);
    // Every archive that stays finds its whole chain on disk.
    for (const BackupRun &run : runs) {
        if (!QFileInfo::exists(run.archivePath))
            continue;
        for (const BackupRun *base = BackupChain::baseOf(run, runs); base != nullptr;
             base = BackupChain::baseOf(*base, runs))
            QVERIFY2(QFileInfo::exists(base->archivePath), qPrintable(base->archivePath));
    }
}

QTEST_GUILESS_MAIN(TestRetention)
#include "tst_retention.moc"
