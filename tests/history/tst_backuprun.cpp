/*
 * Checks that run outcomes map to and from exact lower-case names, and that an unknown name fails
 * without touching the output value. Also checks BackupRun::toJson field by field, including
 * conversion of offset times to UTC text with milliseconds and of a byte count above 32 bits.
 */
#include "history/backuprun.h"

#include <QJsonArray>
#include <QtTest>

// A recorded run's names and the form scripts read.
class TestBackupRun : public QObject
{
    Q_OBJECT
private slots:
    void outcomeNames_data();
    void outcomeNames();
    void unknownOutcomeName_data();
    void unknownOutcomeName();
    void jsonForm();
};

void TestBackupRun::outcomeNames_data()
{
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<QString>("name");
    QTest::newRow("success") << RunOutcome::Success << "success";
    QTest::newRow("incomplete") << RunOutcome::Incomplete << "incomplete";
    QTest::newRow("failed") << RunOutcome::Failed << "failed";
    QTest::newRow("cancelled") << RunOutcome::Cancelled << "cancelled";
}

void TestBackupRun::outcomeNames()
{
    QFETCH(RunOutcome, outcome);
    QFETCH(QString, name);
    QCOMPARE(outcomeName(outcome), name);
    // Starts from a value other than the expected one, so a call that returns true without writing
    // would fail.
    RunOutcome read = outcome == RunOutcome::Failed ? RunOutcome::Success : RunOutcome::Failed;
    QVERIFY(outcomeFromName(name, &read));
    QCOMPARE(read, outcome);
}

void TestBackupRun::unknownOutcomeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    // Matching is case-sensitive, so Success is unknown.
    QTest::newRow("other letter case") << "Success";
    QTest::newRow("another word") << "aborted";
}

void TestBackupRun::unknownOutcomeName()
{
    QFETCH(QString, name);
    // Preset so the test can see that a failed lookup leaves the value alone.
    RunOutcome read = RunOutcome::Cancelled;
    QVERIFY(!outcomeFromName(name, &read));
    QCOMPARE(read, RunOutcome::Cancelled);
}

void TestBackupRun::jsonForm()
{
    BackupRun run;
    run.projectFile = QStringLiteral("/p/Daily.vwp");
    // Given in local time; the form is UTC.
    run.started = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::OffsetFromUTC, 9 * 3600);
    run.ended = run.started.addSecs(90);
    run.outcome = RunOutcome::Incomplete;
    run.exitCode = 5;
    run.archivePath = QStringLiteral("/b/Daily05.zip");
    run.archiveBytes = Q_INT64_C(5000000000);
    run.filesStored = 12;
    run.bytesStored = 3456;
    run.leftOut = {{QStringLiteral("x.txt"), QStringLiteral("Permission denied")}};
    run.verified = false;
    run.cause = QStringLiteral("1 file could not be read");

    const QJsonObject json = run.toJson();
    // 10:00:00.250 at UTC+9 is 01:00:00.250 UTC, with milliseconds kept and a Z suffix.
    QCOMPARE(json.value("start").toString(), QStringLiteral("2024-05-01T01:00:00.250Z"));
    QCOMPARE(json.value("end").toString(), QStringLiteral("2024-05-01T01:01:30.250Z"));
    QCOMPARE(json.value("outcome").toString(), QStringLiteral("incomplete"));
    QCOMPARE(json.value("exitCode").toInt(), 5);
    QCOMPARE(json.value("archive").toString(), run.archivePath);
    // Read as a double because JSON numbers are doubles; 5000000000 exceeds 32 bits but is exact
    // in a double.
    QCOMPARE(json.value("archiveBytes").toDouble(), 5000000000.0);
    QCOMPARE(json.value("files").toInt(), 12);
    QCOMPARE(json.value("bytes").toInt(), 3456);
    // verified must be a JSON boolean, not 0 or 1.
    QVERIFY(json.value("verified").isBool());
    QCOMPARE(json.value("verified").toBool(), false);
    QCOMPARE(json.value("cause").toString(), run.cause);
    const QJsonArray left = json.value("leftOut").toArray();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).toObject().value("path").toString(), QStringLiteral("x.txt"));
    QCOMPARE(left.at(0).toObject().value("reason").toString(), QStringLiteral("Permission denied"));
}

QTEST_GUILESS_MAIN(TestBackupRun)
#include "tst_backuprun.moc"
