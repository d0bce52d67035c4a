#include "history/backuphistory.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Minute 0 is 10:00 UTC on a fixed day. Negative minutes reach back into the previous day and 24 *
// 60 reaches 10:00 on the next, which the midnight row of newestFirst uses.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(60 * minute);
}

// A successful run starting at the given minute and lasting 42 seconds. Tests use the cause as a
// label to compare results.
BackupRun runOf(const QString &project, int minute, const QString &cause)
{
    BackupRun run;
    run.projectFile = project;
    run.projectTitle = QStringLiteral("Daily");
    run.started = at(minute);
    run.ended = at(minute).addSecs(42);
    run.outcome = RunOutcome::Success;
    run.cause = cause;
    return run;
}

// Keeps the order runs() returned, so comparing these lists checks order as well as content.
QStringList causes(const QList<BackupRun> &runs)
{
    QStringList list;
    for (const BackupRun &run : runs)
        list << run.cause;
    return list;
}

// One value read from the database file with a connection of the test's own.
QVariant pragma(const QString &file, const QString &name)
{
    QVariant value;
    {
        // Every call reuses the connection name t. The inner scope must drop db and the query
        // before removeDatabase, or Qt reports the connection as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA ") + name) && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return value;
}
} // namespace

// The history database: what is recorded reads back whole, newest first and
// per project; two processes write at once without losing a run; a damaged
// file is moved aside and a new history started; a file that cannot be
// opened or was written by a newer program is reported, never fatal.
class TestBackupHistory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordsAndReadsBackEveryValue();
    void newestFirst_data();
    void newestFirst();
    void runsOfOneProjectOnly();
    void sameProjectUnderOtherPathForms();
    void schemaVersionAndLogMode_data();
    void schemaVersionAndLogMode();
    void readingCreatesNoDatabase();
    void chainedRunsAndManifests();
    void firstSchemaIsUpgraded();
    void newerSchemaIsLeftAlone();
    void damagedDatabaseIsReplaced_data();
    void damagedDatabaseIsReplaced();
    void unopenableDatabaseIsReported_data();
    void unopenableDatabaseIsReported();
    void processesWriteAtOnce();

private:
    // The database lies in a data subfolder that init does not create.
    QString file() const { return m_home->path() + QStringLiteral("/data/History.sqlite"); }
    QString project() const { return m_home->path() + QStringLiteral("/Daily.vwp"); }
    QStringList damagedCopies() const;

    // Made anew in init and released in cleanup, so each test begins from its own home.
    std::unique_ptr<TestHome> m_home;
};

void TestBackupHistory::init()
{
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(writeFile(project(), "[Project]\nTitle=Daily\n"));
}

void TestBackupHistory::cleanup()
{
    m_home.reset();
}

QStringList TestBackupHistory::damagedCopies() const
{
    // Matches on the damaged- prefix only, so it counts every moved-aside copy whatever follows.
    return QDir(QFileInfo(file()).absolutePath())
        .entryList({QStringLiteral("History.sqlite.damaged-*")}, QDir::Files);
}

void TestBackupHistory::recordsAndReadsBackEveryValue()
{
    BackupRun run;
    // Stored in key form but read back below by the plain project path. The final whole-run
    // comparison therefore also checks that runs() returns the key form.
    run.projectFile = BackupHistory::projectKey(project());
    run.projectTitle = QStringLiteral("Tägliche Sicherung 毎日");
    // One second before midnight on a leap day, with milliseconds, so a lost millisecond or a date
    // slip would show. The 3723456 ms added below come to 1 h 2 min 3.456 s.
    run.started = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC);
    run.ended = run.started.addMSecs(3723456);
    run.outcome = RunOutcome::Incomplete;
    run.exitCode = 5;
    run.archivePath = QStringLiteral("/backup/Daily 05.zip");
    run.archiveBytes = Q_INT64_C(5) * 1024 * 1024 * 1024 + 7; // beyond 32 bits
    run.filesStored = 123456;
    run.bytesStored = Q_INT64_C(6) * 1024 * 1024 * 1024;
    // Three entries in a set order, with non-ASCII names and an empty reason. The list read back
    // must keep both the order and the empty string.
    run.leftOut = {{QStringLiteral("docs/locked.doc"), QStringLiteral("Permission denied")},
                   {QStringLiteral("名前/ファイル.txt"), QStringLiteral("changed while read")},
                   {QStringLiteral("empty reason"), QString()}};
    run.verified = true;
    run.cause = QStringLiteral("3 files could not be read");
    run.report = QStringLiteral("line 1\nline 2 'quoted' \"twice\"");

    BackupHistory history(file());
    // Pre-filled so the check below proves record() clears the text on success instead of leaving
    // it alone.
    QString text = QStringLiteral("stale");
    QVERIFY2(history.record(run, &text), qPrintable(text));
    QCOMPARE(text, QString());

    QList<BackupRun> runs;
    QVERIFY(history.runs(project(), 0, &runs, &text));
    QCOMPARE(text, QString());
    QCOMPARE(runs.size(), 1);
    // Checked on its own because QDateTime equality compares instants, so a run read back in local
    // time would still compare equal.
    QCOMPARE(runs.first().started.timeSpec(), Qt::UTC);
    QCOMPARE(runs.first().leftOut, run.leftOut);
    QVERIFY(runs.first() == run);
}

void TestBackupHistory::newestFirst_data()
{
    QTest::addColumn<QList<int>>("minutes"); // start of each run, in recording order
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("recorded in order") << QList<int>{1, 2, 3} << 0 << QStringList{"2", "1", "0"};
    // Minutes 2, 3, 1 are recorded as runs 0, 1, 2. The latest start is run 1, then run 0, then
    // run 2, so order follows start time, not recording order.
    QTest::newRow("recorded out of order")
        << QList<int>{2, 3, 1} << 0 << QStringList{"1", "0", "2"};
    // -30 falls on the previous day and 24 * 60 on the next, so sorting must use the full time,
    // not the time of day.
    QTest::newRow("across midnight")
        << QList<int>{-30, 30, 24 * 60} << 0 << QStringList{"2", "1", "0"};
    // Starts 1, 5, 3, 4 with limit 2 keep the two latest: minute 5 (run 1), then minute 4 (run 3).
    QTest::newRow("limit keeps the newest") << QList<int>{1, 5, 3, 4} << 2 << QStringList{"1", "3"};
    // With equal starts, the run recorded later comes first.
    QTest::newRow("same start, later recorded first")
        << QList<int>{7, 7} << 0 << QStringList{"1", "0"};
}

void TestBackupHistory::newestFirst()
{
    QFETCH(QList<int>, minutes);
    QFETCH(int, limit);
    BackupHistory history(file());
    // Each cause is the recording index, which the expected lists name.
    for (int i = 0; i < minutes.size(); ++i)
        QVERIFY(history.record(runOf(project(), minutes.at(i), QString::number(i))));
    QList<BackupRun> runs;
    // Limit 0 returns every run, as all the unlimited rows expect.
    QVERIFY(history.runs(project(), limit, &runs));
    QTEST(causes(runs), "expected");
}

void TestBackupHistory::runsOfOneProjectOnly()
{
    const QString other = m_home->path() + QStringLiteral("/Weekly.vwp");
    BackupHistory history(file());
    QVERIFY(history.record(runOf(project(), 1, QStringLiteral("daily"))));
    QVERIFY(history.record(runOf(other, 2, QStringLiteral("weekly"))));
    // A run with no project file must still be stored, yet appear under neither project.
    QVERIFY(history.record(runOf(QString(), 3, QStringLiteral("unsaved"))));
    QList<BackupRun> runs;
    QVERIFY(history.runs(project(), 0, &runs));
    QCOMPARE(causes(runs), QStringList{"daily"});
    // The same list is reused, so runs() must replace its contents; if it appended, daily would
    // show up again.
    QVERIFY(history.runs(other, 0, &runs));
    QCOMPARE(causes(runs), QStringList{"weekly"});
}

// The window names a project by the path it opened, a silent run by the
// projects folder and the name it was given; both must meet.
void TestBackupHistory::sameProjectUnderOtherPathForms()
{
    const QString folder = m_home->path() + QStringLiteral("/projects");
    QVERIFY(writeFile(folder + QStringLiteral("/Daily.vwp"), "[Project]\n"));
    // A symbolic link to the projects folder, so the second run names the same file by another
    // path.
    QVERIFY(QFile::link(folder, m_home->path() + QStringLiteral("/link")));
    BackupHistory history(file());
    // A doubled slash and sub/.., which reduce to folder/Daily.vwp.
    QVERIFY(history.record(
        runOf(folder + QStringLiteral("//sub/../Daily.vwp"), 1, QStringLiteral("dotted"))));
    QVERIFY(history.record(
        runOf(m_home->path() + QStringLiteral("/link/Daily.vwp"), 2, QStringLiteral("linked"))));
    QList<BackupRun> runs;
    QVERIFY(history.runs(folder + QStringLiteral("/Daily.vwp"), 0, &runs));
    // Both forms come back for the plain path, newest first.
    QCOMPARE(causes(runs), (QStringList{"linked", "dotted"}));
}

void TestBackupHistory::schemaVersionAndLogMode_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("no file yet") << false;
    // An empty file is an empty database (version 0), not a damaged one.
    QTest::newRow("empty file") << true;
}

void TestBackupHistory::schemaVersionAndLogMode()
{
    QFETCH(bool, emptyFile);
    // A zero-byte file stands where the database goes.
    if (emptyFile)
        QVERIFY(writeFile(file(), QByteArray()));
    QString text;
    QVERIFY(BackupHistory(file()).record(runOf(project(), 1, QStringLiteral("one")), &text));
    QCOMPARE(text, QString());
    // Nothing was moved aside, so the empty file was used as a database rather than taken for
    // damage.
    QVERIFY(damagedCopies().isEmpty());
    QCOMPARE(pragma(file(), QStringLiteral("user_version")).toInt(), BackupHistory::kSchemaVersion);
    // SQLite's write-ahead log mode, which lets readers work while another connection writes.
    QCOMPARE(pragma(file(), QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
}

void TestBackupHistory::readingCreatesNoDatabase()
{
    // Pre-filled so the check proves runs() empties the list when there is no history.
    QList<BackupRun> runs{runOf(project(), 1, QStringLiteral("left over"))};
    QString text;
    QVERIFY(BackupHistory(file()).runs(project(), 0, &runs, &text));
    QVERIFY(runs.isEmpty());
    QCOMPARE(text, QString());
    // Reading must not leave a database file behind.
    QVERIFY(!QFileInfo::exists(file()));
}

void TestBackupHistory::chainedRunsAndManifests()
{
    BackupHistory history(file());
    BackupRun full = runOf(project(), 1, QStringLiteral("full"));
    full.backupType = QStringLiteral("F");
    full.runId = "aaaa";
    // The manifest ends in a byte outside ASCII, so it must come back as stored bytes, not as
    // converted text.
    full.manifest = "Vaultwise manifest 1\nid aaaa\ntype F\nbase -\n+ 1 2 3 4 00000000 \xff\n";
    BackupRun incremental = runOf(project(), 2, QStringLiteral("incremental"));
    incremental.backupType = QStringLiteral("I");
    incremental.runId = "bbbb";
    incremental.baseId = "aaaa";
    incremental.manifest = "Vaultwise manifest 1\nid bbbb\ntype I\nbase aaaa\n";
    QVERIFY(history.record(full));
    QVERIFY(history.record(incremental));
    QVERIFY(history.record(runOf(project(), 3, QStringLiteral("plain"))));
    QList<BackupRun> runs;
    QVERIFY(history.runs(project(), 0, &runs));
    QCOMPARE(runs.size(), 3);
    // The manifests are read on demand only.
    QVERIFY(runs.at(1).manifest.isEmpty());
    full.manifest.clear();
    incremental.manifest.clear();
    // Runs read back carry the stored project key, so the expectations take it over before
    // whole-run comparison.
    full.projectFile = incremental.projectFile = runs.at(0).projectFile;
    QCOMPARE(runs.at(1), incremental);
    QCOMPARE(runs.at(2), full);
    // The newest, plain run was recorded without an id and reads back with none.
    QVERIFY(runs.at(0).runId.isEmpty());
    QByteArray manifest;
    QVERIFY(history.manifest("aaaa", &manifest));
    QCOMPARE(
        manifest,
        QByteArray("Vaultwise manifest 1\nid aaaa\ntype F\nbase -\n+ 1 2 3 4 00000000 \xff\n"));
    // For an unknown id, manifest() returns false and clears its output, so bytes from the
    // previous call cannot pass for a manifest.
    QVERIFY(!history.manifest("cccc", &manifest));
    QVERIFY(manifest.isEmpty());
}

// A history of the first schema (before differential and incremental
// backups) keeps its runs and gains the new columns.
void TestBackupHistory::firstSchemaIsUpgraded()
{
    // The test creates this file itself, so it also makes the data folder.
    QVERIFY(QDir().mkpath(QFileInfo(file()).absolutePath()));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(file());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The version-1 tables, marked by user_version 1, exactly as the history must find them
        // before upgrading.
        for (const char *statement :
             {"CREATE TABLE runs (id INTEGER PRIMARY KEY, project_file TEXT NOT NULL,"
              " project_title TEXT NOT NULL DEFAULT '', started_ms INTEGER NOT NULL,"
              " ended_ms INTEGER NOT NULL, outcome TEXT NOT NULL, exit_code INTEGER NOT NULL,"
              " archive_path TEXT NOT NULL DEFAULT '', archive_bytes INTEGER NOT NULL DEFAULT 0,"
              " files_stored INTEGER NOT NULL DEFAULT 0, bytes_stored INTEGER NOT NULL DEFAULT 0,"
              " verified INTEGER NOT NULL DEFAULT 0, cause TEXT NOT NULL DEFAULT '',"
              " report TEXT NOT NULL DEFAULT '')",
              "CREATE TABLE left_out (run_id INTEGER NOT NULL, position INTEGER NOT NULL,"
              " path TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '')",
              "PRAGMA user_version = 1"})
            QVERIFY2(query.exec(QLatin1String(statement)), qPrintable(query.lastError().text()));
        // One row that sets only the required columns; started_ms 60000 is one minute after the
        // epoch.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO runs (project_file, started_ms, ended_ms, "
                                          "outcome, exit_code, cause) VALUES ('%1', 60000, 61000, "
                                          "'success', 0, 'old run')")
                               .arg(BackupHistory::projectKey(project()))));
        // Closed and its name removed before BackupHistory opens the file, so the upgrade meets no
        // second connection from this test.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    BackupHistory history(file());
    QList<BackupRun> runs;
    QVERIFY(history.runs(project(), 0, &runs));
    QCOMPARE(causes(runs), QStringList({"old run"}));
    // The old row had no backup type, so the added column reads empty.
    QVERIFY(runs.first().backupType.isEmpty());
    QCOMPARE(pragma(file(), QStringLiteral("user_version")).toInt(), BackupHistory::kSchemaVersion);
    BackupRun next = runOf(project(), 5, QStringLiteral("new run"));
    // A run id and manifest prove the added columns accept writes after the upgrade.
    next.runId = "dddd";
    next.manifest = "Vaultwise manifest 1\n";
    QVERIFY(history.record(next));
    QByteArray manifest;
    QVERIFY(history.manifest("dddd", &manifest));
    QVERIFY(history.runs(project(), 0, &runs));
    QCOMPARE(causes(runs), QStringList({"new run", "old run"}));
}

// A history a newer program wrote may hold a schema this one does not know:
// it is neither changed nor replaced.
void TestBackupHistory::newerSchemaIsLeftAlone()
{
    BackupHistory history(file());
    QVERIFY(history.record(runOf(project(), 1, QStringLiteral("older"))));
    // This test's own connection raises user_version to 99. The assignment returns no row, hence
    // null.
    QVERIFY(pragma(file(), QStringLiteral("user_version = 99")).isNull());
    QCOMPARE(pragma(file(), QStringLiteral("user_version")).toInt(), 99);

    QString text;
    // The same history object that wrote the first run must now refuse, explaining why in the
    // text.
    QVERIFY(!history.record(runOf(project(), 2, QStringLiteral("newer")), &text));
    QVERIFY2(text.contains(QStringLiteral("newer version")), qPrintable(text));
    QList<BackupRun> runs;
    // Reading fails as well and leaves the list empty.
    QVERIFY(!history.runs(project(), 0, &runs, &text));
    QVERIFY(runs.isEmpty());
    // Neither call changed the version or moved the file aside.
    QCOMPARE(pragma(file(), QStringLiteral("user_version")).toInt(), 99);
    QVERIFY(damagedCopies().isEmpty());
}

void TestBackupHistory::damagedDatabaseIsReplaced_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("readFirst");
    QTest::newRow("not a database, recording") << "not a database" << false;
    QTest::newRow("not a database, reading") << "not a database" << true;
    QTest::newRow("broken pages, recording") << "broken pages" << false;
    QTest::newRow("broken pages, reading") << "broken pages" << true;
}

void TestBackupHistory::damagedDatabaseIsReplaced()
{
    QFETCH(QString, damage);
    QFETCH(bool, readFirst);
    // Made before the damage, so in the broken-pages case the same object has already written to
    // the file it must later find damaged.
    BackupHistory history(file());
    if (damage == QLatin1String("not a database")) {
        // 8192 bytes of x, with no database header at all.
        QVERIFY(writeFile(file(), QByteArray(8192, 'x')));
    } else {
        // Enough runs for several pages, then every page but the first
        // overwritten: the header still reads as a database.
        for (int i = 0; i < 40; ++i) {
            BackupRun run = runOf(project(), i, QString::number(i));
            // 500-character reports make 40 runs span several 4096-byte pages.
            run.report = QString(500, QLatin1Char('r'));
            QVERIFY(history.record(run));
        }
        // No write-ahead log is left, so all runs are in the main file that gets overwritten and
        // no log can still supply good pages.
        QVERIFY(!QFileInfo::exists(file() + QStringLiteral("-wal")));
        QFile database(file());
        // More than four pages, so most of the data lies past the first page.
        QVERIFY(database.size() > 4 * 4096);
        QVERIFY(database.open(QIODevice::ReadWrite));
        // Everything after the first 4096 bytes, where the header page is, is overwritten with
        // 0xA5.
        QVERIFY(database.seek(4096));
        QVERIFY(database.write(QByteArray(int(database.size() - 4096), '\xA5')) > 0);
        database.close();
    }
    // Kept to prove that the moved-aside copy is the damaged file byte for byte.
    const QByteArray damaged = readFile(file());

    QString text;
    QList<BackupRun> runs;
    if (readFirst) {
        // Reading a damaged file still succeeds. It returns no runs and tells about the move in
        // the text.
        QVERIFY(history.runs(project(), 0, &runs, &text));
        QVERIFY(runs.isEmpty());
    } else {
        // Recording into a damaged file succeeds in a new history and also tells about the move.
        QVERIFY(history.record(runOf(project(), 100, QStringLiteral("after")), &text));
    }
    // Moved aside as it was, and the text says where.
    const QStringList copies = damagedCopies();
    QCOMPARE(copies.size(), 1);
    const QString copy = QFileInfo(file()).absolutePath() + QLatin1Char('/') + copies.first();
    QCOMPARE(readFile(copy), damaged);
    QVERIFY2(text.contains(QStringLiteral("damaged")), qPrintable(text));
    // The text gives the copy's path with native separators.
    QVERIFY2(text.contains(QDir::toNativeSeparators(copy)), qPrintable(text));

    // A new history that works.
    QString later;
    QVERIFY(history.record(runOf(project(), 101, QStringLiteral("later")), &later));
    QCOMPARE(later, QString());
    QVERIFY(history.runs(project(), 0, &runs));
    // After reading first, only later exists. After recording first, after was kept in the new
    // history too.
    QCOMPARE(causes(runs), readFirst ? QStringList{"later"} : (QStringList{"later", "after"}));
    // The second call found a working file and moved nothing more aside.
    QCOMPARE(damagedCopies().size(), 1);
}

void TestBackupHistory::unopenableDatabaseIsReported_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("the file is a folder") << "folder";
    QTest::newRow("the folder is a file") << "file";
}

void TestBackupHistory::unopenableDatabaseIsReported()
{
    QFETCH(QString, obstacle);
    // Either a folder sits at the database path, or a plain file sits where the data folder should
    // be, so the database cannot be created under it.
    if (obstacle == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file()));
    else
        QVERIFY(writeFile(QFileInfo(file()).absolutePath(), "in the way"));
    BackupHistory history(file());
    QString text;
    QVERIFY(!history.record(runOf(project(), 1, QStringLiteral("lost")), &text));
    QVERIFY2(text.contains(QStringLiteral("could not be opened")), qPrintable(text));
    QList<BackupRun> runs;
    // The result matters only in the folder case; in the other case the blocking file must be left
    // untouched.
    const bool read = history.runs(project(), 0, &runs, &text);
    QVERIFY(runs.isEmpty());
    // Nothing was taken for damage.
    QCOMPARE(QFileInfo(file()).isDir(), obstacle == QLatin1String("folder"));
    if (obstacle == QLatin1String("folder"))
        QVERIFY(!read);
    else
        QCOMPARE(readFile(QFileInfo(file()).absolutePath()), QByteArray("in the way"));
}

// Two operating-system processes record into one new history at the same
// time: both create and migrate it, then write turn by turn; no run is lost
// and none is taken for damage.
void TestBackupHistory::processesWriteAtOnce()
{
    // Four writers start together on a file that does not exist yet: each
    // must wait for the others, also while the new file is being set up.
    const int count = 100;
    const QStringList tags = {"A", "B", "C", "D"};
    // Each writer records count runs whose causes carry its tag, so 4 * 100 distinct causes are
    // expected.
    const QStringList arguments = {file(), project(), QString::number(count)};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &tag : tags) {
        writers.push_back(std::make_unique<QProcess>());
        // All four start before any is awaited, so they race to create the file.
        writers.back()->start(QStringLiteral(HISTORY_WRITER), arguments + QStringList{tag});
    }
    for (const auto &writer : writers) {
        // Two minutes each. A writer exits 1 if any record failed or returned text, and its stderr
        // lists those runs.
        QVERIFY(writer->waitForFinished(120000));
        QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
    }

    QList<BackupRun> runs;
    QString text;
    QVERIFY(BackupHistory(file()).runs(project(), 0, &runs, &text));
    QCOMPARE(text, QString());
    // Both lists are sorted because runs from different writers interleave.
    QStringList found = causes(runs);
    found.sort();
    QStringList expected;
    for (const QString &tag : tags) {
        for (int i = 0; i < count; ++i)
            expected << tag + QLatin1Char(' ') + QString::number(i);
    }
    expected.sort();
    QCOMPARE(found, expected);
    for (const BackupRun &run : runs)
        QCOMPARE(run.leftOut.size(), 2);
    QVERIFY(damagedCopies().isEmpty());
}

QTEST_GUILESS_MAIN(TestBackupHistory)
#include "tst_backuphistory.moc"
