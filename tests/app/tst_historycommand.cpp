/*
 * Runs the real program without a display through runProgramWithoutDisplay and checks the exit
 * code, standard output and standard error of "--history" in its text and JSON forms. init() gives
 * each test a new temporary home with a settings file, three project files and one existing
 * archive, and cleanup() discards it. recordSampleRuns() writes the history through BackupHistory
 * before the program runs, in an order unlike the order of their start times, so the output order
 * shows sorting newest first rather than by insertion. The slots cover usage errors, unknown
 * projects, JSON fields and order, the text form, ways of naming a project, an empty history and a
 * database file that cannot be read.
 */
#include "history/backuphistory.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// "vaultwise --history [--json] PROJECT" of the real program, without a
// display: the recorded runs of the project named as -b names it, newest
// first, as text or as one JSON object per line.
class TestHistoryCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void usageErrors_data();
    void usageErrors();
    void projectNotFound_data();
    void projectNotFound();
    void jsonLines();
    void textForm();
    void projectNames_data();
    void projectNames();
    void nothingRecordedYet_data();
    void nothingRecordedYet();
    void damagedHistoryIsReplacedAndSaid();

private:
    QString projects() const { return m_home->dataFolder() + QStringLiteral("/Projects"); }
    QString databaseFile() const
    {
        return m_home->dataFolder() + QStringLiteral("/History.sqlite");
    }
    void recordSampleRuns();

    // Owned per test: init() creates it and cleanup() destroys it, so no database or archive
    // carries over between tests.
    std::unique_ptr<TestHome> m_home;
    QString m_keptArchive;
    QString m_goneArchive;
};

void TestHistoryCommand::init()
{
    m_home = std::make_unique<TestHome>();
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=1\nLoadPrevProject=false\n"));
    QVERIFY(writeFile(projects() + QStringLiteral("/Daily.vwp"), "[Project]\nTitle=Daily\n"));
    QVERIFY(writeFile(projects() + QStringLiteral("/sub/Weekly.vwp"), "[Project]\nTitle=Weekly\n"));
    QVERIFY(writeFile(projects() + QStringLiteral("/Notes.ini"), "[Project]\nTitle=Notes\n"));
    // This archive file exists; m_goneArchive is never written, so the history refers to a file
    // that is missing.
    m_keptArchive = m_home->path() + QStringLiteral("/backup/Daily06.zip");
    m_goneArchive = m_home->path() + QStringLiteral("/backup/Daily05.zip");
    QVERIFY(writeFile(m_keptArchive, "an archive"));
}

void TestHistoryCommand::cleanup()
{
    m_home.reset();
}

// Three runs of Daily, recorded out of order, and one of Weekly.
void TestHistoryCommand::recordSampleRuns()
{
    BackupHistory history(databaseFile());
    // Starts are counted from this UTC noon: the newest run one day after, the oldest one day
    // before, the middle one at noon itself.
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    BackupRun run;
    run.projectFile = projects() + QStringLiteral("/Daily.vwp");
    run.projectTitle = QStringLiteral("Daily");

    run.started = noon.addDays(1);
    run.ended = run.started.addSecs(75);
    run.outcome = RunOutcome::Incomplete;
    run.exitCode = 5;
    run.archivePath = m_keptArchive;
    run.archiveBytes = 10;
    run.filesStored = 2;
    run.bytesStored = 9;
    // Two entries left out of the newest run; jsonLines reads the second one back.
    run.leftOut = {{QStringLiteral("locked.doc"), QStringLiteral("Permission denied")},
                   {QStringLiteral("sub/gone.txt"), QStringLiteral("No such file")}};
    run.verified = true;
    run.cause = QStringLiteral("newest run");
    QVERIFY(history.record(run));

    // The project file is saved because assigning a fresh BackupRun clears every field.
    const QString projectFile = run.projectFile;
    // After the reset the oldest run has no archive, nothing left out and verified false.
    run = BackupRun();
    run.projectFile = projectFile;
    run.projectTitle = QStringLiteral("Daily");
    run.started = noon.addDays(-1);
    run.ended = run.started.addSecs(3);
    run.outcome = RunOutcome::Failed;
    run.exitCode = 4;
    run.cause = QStringLiteral("oldest run");
    QVERIFY(history.record(run));

    // The middle run reuses the oldest run's project and title and changes only what is set here;
    // verified stays false.
    run.started = noon;
    run.ended = noon.addSecs(30);
    run.outcome = RunOutcome::Success;
    run.exitCode = 0;
    run.archivePath = m_goneArchive;
    run.archiveBytes = 20;
    run.filesStored = 3;
    run.bytesStored = 12;
    run.cause = QStringLiteral("middle run");
    QVERIFY(history.record(run));

    // Same fields as the middle run under Weekly's project file, so it must not appear in Daily's
    // output.
    run.projectFile = projects() + QStringLiteral("/sub/Weekly.vwp");
    run.cause = QStringLiteral("weekly run");
    QVERIFY(history.record(run));
}

void TestHistoryCommand::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no project") << QStringList{"--history"};
    QTest::newRow("json, no project") << QStringList{"--history", "--json"};
    QTest::newRow("two projects") << QStringList{"--history", "Daily", "Weekly"};
    QTest::newRow("unknown option") << QStringList{"--history", "--xml", "Daily"};
    QTest::newRow("json after the project") << QStringList{"--history", "Daily", "--json"};
}

void TestHistoryCommand::usageErrors()
{
    QFETCH(QStringList, arguments);
    recordSampleRuns();
    const ProgramRun run = runProgramWithoutDisplay(arguments, 30000);
    // Every usage error exits with 64 and writes nothing to standard output.
    QCOMPARE(run.exitCode, 64);
    QCOMPARE(run.output, QByteArray());
    const QString errors = QString::fromLocal8Bit(run.errors);
    // The message begins with the program name and repeats the usage line.
    QVERIFY2(errors.startsWith(QStringLiteral("vaultwise: ")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("vaultwise --history [--json] PROJECT")),
             qPrintable(errors));
}

void TestHistoryCommand::projectNotFound_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("missing");
    QTest::newRow("text") << QStringList{"--history", "Nowhere"} << "Nowhere.vwp";
    QTest::newRow("json") << QStringList{"--history", "--json", "Nowhere"} << "Nowhere.vwp";
    QTest::newRow("extension given") << QStringList{"--history", "Daily.ini"} << "Daily.ini";
    QTest::newRow("a folder") << QStringList{"--history", "sub.vwp"} << "sub.vwp";
}

void TestHistoryCommand::projectNotFound()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, missing);
    // A folder named sub.vwp must not be taken for the project "sub".
    QVERIFY(QDir().mkpath(projects() + QStringLiteral("/sub.vwp")));
    recordSampleRuns();
    const ProgramRun run = runProgramWithoutDisplay(arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output, QByteArray());
    // The error names the file looked for: "Nowhere" becomes "Nowhere.vwp", while "Daily.ini" is
    // kept as given.
    QVERIFY2(run.errors.contains(missing.toLocal8Bit()), run.errors.constData());
}

void TestHistoryCommand::jsonLines()
{
    recordSampleRuns();
    const ProgramRun run = runProgramWithoutDisplay({"--history", "--json", "Daily"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.isEmpty(), run.errors.constData());
    // The output ends in a newline; trimming before the split keeps an empty last line out of the
    // count.
    QVERIFY(run.output.endsWith('\n'));
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QList<QJsonObject> runs;
    for (const QByteArray &line : lines) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(document.isObject());
        runs << document.object();
    }
    QStringList order;
    for (const QJsonObject &object : runs)
        order << object.value("cause").toString();
    // Recorded as newest, oldest, middle, yet listed by start time, newest first.
    QCOMPARE(order, (QStringList{"newest run", "middle run", "oldest run"}));

    const QJsonObject newest = runs.first();
    const QDateTime start =
        QDateTime::fromString(newest.value("start").toString(), Qt::ISODateWithMs);
    // One day after the base noon; the end is 75 seconds later, as recorded.
    QCOMPARE(start, QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC));
    QCOMPARE(QDateTime::fromString(newest.value("end").toString(), Qt::ISODateWithMs),
             start.addSecs(75));
    QCOMPARE(newest.value("outcome").toString(), QStringLiteral("incomplete"));
    QCOMPARE(newest.value("exitCode").toInt(-1), 5);
    QCOMPARE(newest.value("archive").toString(), m_keptArchive);
    QCOMPARE(newest.value("archiveBytes").toInt(), 10);
    QCOMPARE(newest.value("files").toInt(), 2);
    QCOMPARE(newest.value("bytes").toInt(), 9);
    QVERIFY(newest.value("verified").isBool());
    QCOMPARE(newest.value("verified").toBool(), true);
    const QJsonArray leftOut = newest.value("leftOut").toArray();
    QCOMPARE(leftOut.size(), 2);
    QCOMPARE(leftOut.at(1).toObject().value("path").toString(), QStringLiteral("sub/gone.txt"));
    QCOMPARE(leftOut.at(1).toObject().value("reason").toString(), QStringLiteral("No such file"));

    const QJsonObject oldest = runs.last();
    QCOMPARE(oldest.value("outcome").toString(), QStringLiteral("failed"));
    QCOMPARE(oldest.value("exitCode").toInt(-1), 4);
    // A run without an archive gives an empty archive text.
    QCOMPARE(oldest.value("archive").toString(), QString());
    QVERIFY(oldest.value("leftOut").isArray());
    QVERIFY(oldest.value("leftOut").toArray().isEmpty());
    // toBool(true) would give true if the key were missing, so this proves that false is written
    // out.
    QCOMPARE(oldest.value("verified").toBool(true), false);
}

void TestHistoryCommand::textForm()
{
    recordSampleRuns();
    const ProgramRun run = runProgramWithoutDisplay({"--history", "Daily"});
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromLocal8Bit(run.output);
    // Each index is -1 when absent; the chain of comparisons requires all three to be present and
    // in this order.
    const qsizetype newest = text.indexOf(QStringLiteral("newest run"));
    const qsizetype middle = text.indexOf(QStringLiteral("middle run"));
    const qsizetype oldest = text.indexOf(QStringLiteral("oldest run"));
    QVERIFY2(newest >= 0 && newest < middle && middle < oldest, qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("weekly run")));
    for (const char *word : {"Incomplete", "Success", "Failed", "locked.doc: Permission denied",
                             "sub/gone.txt: No such file"})
        QVERIFY2(text.contains(QLatin1String(word)), word);
    // The archive that was removed since is marked, the kept one is not.
    QVERIFY2(text.contains(m_goneArchive + QStringLiteral(" (no longer exists)")),
             qPrintable(text));
    // The existing archive is listed without the marker.
    QVERIFY(!text.contains(m_keptArchive + QStringLiteral(" (no longer exists)")));
    QVERIFY(text.contains(m_keptArchive));
}

void TestHistoryCommand::projectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::newRow("without extension") << "Daily"
                                       << "newest run";
    QTest::newRow("with extension") << "Daily.vwp"
                                    << "newest run";
    // A path relative to the Projects folder, without extension, also names a project.
    QTest::newRow("in a sub-folder") << "sub/Weekly"
                                     << "weekly run";
}

void TestHistoryCommand::projectNames()
{
    QFETCH(QString, name);
    recordSampleRuns();
    const ProgramRun run = runProgramWithoutDisplay({"--history", "--json", name});
    QCOMPARE(run.exitCode, 0);
    // Only the first line, the newest run of the named project, is checked.
    const QJsonObject first = QJsonDocument::fromJson(run.output.split('\n').first()).object();
    QTEST(first.value("cause").toString(), "cause");
}

void TestHistoryCommand::nothingRecordedYet_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("text") << false << QByteArray("No backup of ");
    // Text output begins with "No backup of ", while JSON output is empty.
    QTest::newRow("json") << true << QByteArray();
}

void TestHistoryCommand::nothingRecordedYet()
{
    QFETCH(bool, json);
    QFETCH(QByteArray, output);
    const ProgramRun run = runProgramWithoutDisplay(
        json ? QStringList{"--history", "--json", "Daily"} : QStringList{"--history", "Daily"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output.left(output.size()), output);
    // Output is empty exactly in the JSON form.
    QCOMPARE(run.output.isEmpty(), json);
    QCOMPARE(run.errors, QByteArray());
    // Asking does not create the history.
    QVERIFY(!QFileInfo::exists(databaseFile()));
}

void TestHistoryCommand::damagedHistoryIsReplacedAndSaid()
{
    // 4096 '#' bytes cannot be read as a database.
    QVERIFY(writeFile(databaseFile(), QByteArray(4096, '#')));
    const ProgramRun run = runProgramWithoutDisplay({"--history", "--json", "Daily"});
    QCOMPARE(run.exitCode, 0);
    // Nothing is listed; standard error mentions "damaged" and the program still exits with 0.
    QCOMPARE(run.output, QByteArray());
    QVERIFY2(run.errors.contains("damaged"), run.errors.constData());
    const QStringList copies =
        QDir(m_home->dataFolder()).entryList({QStringLiteral("History.sqlite.damaged-*")});
    QCOMPARE(copies.size(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryCommand)
#include "tst_historycommand.moc"
