/*
 * Drives BackupChain::next with a history built from compact row strings and checks which step it
 * picks. Each row becomes a BackupRun that WrittenArchives backs with a real archive file dated
 * some days before its clock. The run is then marked unverified or failed, or its file is removed
 * or overwritten, so that the chain check meets a real fault on disk. init makes a fresh
 * WrittenArchives for every data row and cleanup deletes it, so one row's archives never reach
 * another. The outcome is checked as not chained, as a full step with a reason, or as a type
 * letter and base whose archive file matches the base id.
 */
#include "engine/backupchain.h"
#include "testsupport.h"
#include "writtenarchives.h"

#include <QDir>
#include <QtTest>

// What the next backup stores: full when there is nothing sound to build
// on or the limits call for it, else differential on the last full backup
// or incremental on the last backup of any type.
class TestBackupChain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextStep_data();
    void nextStep();

private:
    // A run that wrote `name` `daysAgo` days ago; "-" as base for none.
    BackupRun run(const QString &name, int daysAgo, const char *type, const char *base);

    // Owned by the test: created in init and deleted in cleanup for each data row; run() writes
    // every archive through it.
    WrittenArchives *m_archives = nullptr;
    // Taken from m_archives so that run ages given in days and the day limits in next() count from
    // the same moment.
    QDateTime m_now;
};

void TestBackupChain::init()
{
    m_archives = new WrittenArchives;
    QVERIFY(m_archives->isValid());
    m_now = m_archives->now();
}

void TestBackupChain::cleanup()
{
    delete m_archives;
    m_archives = nullptr;
}

BackupRun TestBackupChain::run(const QString &name, int daysAgo, const char *type, const char *base)
{
    // The archive is written first, so archivePath names an existing file before any flag removes
    // or rewrites it.
    BackupRun run = m_archives->write(name, daysAgo);
    // Only a run given a type gets a manifest identity. Its runId is the archive name itself, so
    // bases must carry the same ".zip" suffix that nextStep adds.
    if (*type != '\0') {
        run.backupType = QLatin1String(type);
        run.runId = name.toLatin1();
        run.baseId = QByteArray(base) == "-" ? QByteArray() : QByteArray(base);
    }
    return run;
}

// Rows name the history newest first as "name:type:base:days[:flag]"; a
// type "-" is a run without a manifest, flag "u" unverified, "x" its
// archive removed, "f" failed, "c" its archive rewritten since.
void TestBackupChain::nextStep_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("fullEvery");
    QTest::addColumn<int>("fullEveryDays");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("expected"); // "F", or "I:base" / "D:base"

    // Newest first: i2 is incremental on i1 and one day old, i1 is incremental on f, and f is a
    // full backup three days old. For example, "i2:I:i1:1" splits into the name i2, type I, base
    // i1 and 1 day.
    const QStringList chain = {"i2:I:i1:1", "i1:I:f:2", "f:F:-:3"};
    // A project set to Full expects no chained step at all, hence "-" rather than "F".
    QTest::newRow("full project") << "Full" << 0 << 0 << chain << "-";
    QTest::newRow("first backup") << "Incremental" << 0 << 0 << QStringList() << "F";
    QTest::newRow("incremental on the last") << "Incremental" << 0 << 0 << chain << "I:i2";
    QTest::newRow("differential on the full") << "Differential" << 0 << 0 << chain << "D:f";
    QTest::newRow("differential after differentials")
        << "Differential" << 0 << 0 << QStringList({"d2:D:f:1", "d1:D:f:2", "f:F:-:3"}) << "D:f";
    QTest::newRow("incremental after a differential")
        << "Incremental" << 0 << 0 << QStringList({"d1:D:f:1", "f:F:-:3"}) << "I:d1";
    // The failed run on top is passed over, so the incremental still builds on i2 and not on bad.
    QTest::newRow("failed runs do not count")
        << "Incremental" << 0 << 0 << QStringList({"bad:I:i2:0:f"}) + chain << "I:i2";
    QTest::newRow("last backup unverified")
        << "Incremental" << 0 << 0 << QStringList({"u:I:i2:0:u"}) + chain << "F";
    QTest::newRow("base archive gone")
        << "Incremental" << 0 << 0 << QStringList({"i2:I:i1:1:x", "i1:I:f:2", "f:F:-:3"}) << "F";
    // Removing i1 cuts the path from i2 back to f, so a full is chosen although i2 itself is still
    // on disk.
    QTest::newRow("link in the middle gone")
        << "Incremental" << 0 << 0 << QStringList({"i2:I:i1:1", "i1:I:f:2:x", "f:F:-:3"}) << "F";
    QTest::newRow("full archive rewritten")
        << "Differential" << 0 << 0 << QStringList({"d1:D:f:1", "f:F:-:3:c"}) << "F";
    QTest::newRow("full archive unverified")
        << "Incremental" << 0 << 0 << QStringList({"i1:I:f:1", "f:F:-:3:u"}) << "F";
    QTest::newRow("last backup has no manifest")
        << "Incremental" << 0 << 0 << QStringList({"plain:-:-:0"}) + chain << "F";
    // The chain holds three backups counting the full. A limit of 3 makes the next one full; the
    // next row's limit of 4 does not.
    QTest::newRow("every 3 backups, third one due") << "Incremental" << 3 << 0 << chain << "F";
    QTest::newRow("every 4 backups, not yet") << "Incremental" << 4 << 0 << chain << "I:i2";
    // The full is 3 days old, so a 3-day limit is reached and the next row's 4-day limit is not.
    QTest::newRow("every 3 days, full 3 days old") << "Incremental" << 0 << 3 << chain << "F";
    QTest::newRow("every 4 days, not yet") << "Incremental" << 0 << 4 << chain << "I:i2";
}

void TestBackupChain::nextStep()
{
    QFETCH(QString, type);
    QFETCH(int, fullEvery);
    QFETCH(int, fullEveryDays);
    QFETCH(QStringList, history);
    QFETCH(QString, expected);
    QList<BackupRun> runs;
    for (const QString &row : history) {
        const QStringList f = row.split(QLatin1Char(':'));
        // A type "-" becomes an empty array, whose constData() points at an empty string, so run()
        // gives that run no manifest.
        const QByteArray kind = f.at(1) == QLatin1String("-") ? QByteArray() : f.at(1).toLatin1();
        // The base's temporary Latin-1 array lives until the end of this full expression, which
        // covers the call to run().
        BackupRun r = run(f.at(0) + QStringLiteral(".zip"), f.at(3).toInt(), kind.constData(),
                          f.at(2) == QLatin1String("-")
                              ? "-"
                              : (f.at(2) + QStringLiteral(".zip")).toLatin1().constData());
        const QString flag = f.size() > 4 ? f.at(4) : QString();
        // Flags act after the archive exists: "x" deletes the file, and "c" replaces its bytes so
        // they no longer match what was written.
        if (flag == QLatin1String("u"))
            r.verified = false;
        else if (flag == QLatin1String("x"))
            QVERIFY(QFile::remove(r.archivePath));
        else if (flag == QLatin1String("f"))
            r.outcome = RunOutcome::Failed;
        else if (flag == QLatin1String("c"))
            QVERIFY(writeFile(r.archivePath, "rewritten by someone else"));
        // Runs keep row order, newest first, as next() receives them.
        runs.append(r);
    }
    ArchiveRecord options;
    // Any type other than Full or Differential maps to Incremental.
    options.Type = type == QLatin1String("Full")           ? ArchiveRecord::BackupType::Full
                   : type == QLatin1String("Differential") ? ArchiveRecord::BackupType::Differential
                                                           : ArchiveRecord::BackupType::Incremental;
    options.FullEvery = fullEvery;
    options.FullEveryDays = fullEveryDays;
    const BackupChain::Step step = BackupChain::next(runs, options, m_now);
    if (expected == QLatin1String("-")) {
        QVERIFY(!step.chained);
        return;
    }
    QVERIFY(step.chained);
    // A full step must have no base and must give a non-empty reason in fullBecause.
    if (expected == QLatin1String("F")) {
        QCOMPARE(BackupManifest::typeLetter(step.type), QLatin1Char('F'));
        QVERIFY(step.baseId.isEmpty());
        QVERIFY(!step.fullBecause.isEmpty());
        return;
    }
    // chopped(4) drops ".zip" from baseId, so for example "i2.zip" compares as "I:i2".
    const QString got = QString(BackupManifest::typeLetter(step.type)) + QLatin1Char(':') +
                        QString::fromLatin1(step.baseId).chopped(4);
    QCOMPARE(got, expected);
    QCOMPARE(QFileInfo(step.baseArchive).fileName(), QString::fromLatin1(step.baseId));
    QVERIFY(step.fullBecause.isEmpty());
}

QTEST_GUILESS_MAIN(TestBackupChain)
#include "tst_backupchain.moc"
