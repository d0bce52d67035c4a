/*
 * Tests HistoryWindow as it lists the recorded runs of one project from a BackupHistory. init
 * makes a new TestHome per test, writes a minimal Daily.vwp there and opens History.sqlite beside
 * it, and cleanup drops the history before the home folder. runAt builds a successful run of that
 * project on one fixed day, lasting 61 seconds and differing only in hour and cause. Tests record
 * runs, then openWindow builds and shows a window over the project's path, and results are read
 * through the window's model and through child widgets found by object name.
 */
#include "history/backuphistory.h"
#include "history/historytext.h"
#include "testsupport.h"
#include "ui/historymodel.h"
#include "ui/historywindow.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

// The history window of one project: its runs newest first in the colours
// of their outcomes, a removed archive marked, the details of the selected
// run below, and a history that cannot be read said in the window.
class TestHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsNewestFirst();
    void outcomeColours_data();
    void outcomeColours();
    void archiveState_data();
    void archiveState();
    void detailsFollowTheSelection();
    void projectWithoutFile();
    void unreadableHistoryIsSaid();

private:
    // The project file written by init; runs are recorded under this path.
    QString project() const { return m_home->path() + QStringLiteral("/Daily.vwp"); }
    BackupRun runAt(int hour, const QString &cause) const;
    std::unique_ptr<HistoryWindow> openWindow();
    QString cell(HistoryWindow &window, int row, int column) const;

    std::unique_ptr<TestHome> m_home;
    // Declared after m_home, so it is destroyed first, as cleanup also does: its database file
    // lies in the home folder.
    std::unique_ptr<BackupHistory> m_history;
};

void TestHistoryWindow::init()
{
    m_home = std::make_unique<TestHome>();
    QVERIFY(writeFile(project(), "[Project]\nTitle=Daily\n"));
    m_history = std::make_unique<BackupHistory>(m_home->path() + QStringLiteral("/History.sqlite"));
}

void TestHistoryWindow::cleanup()
{
    m_history.reset();
    m_home.reset();
}

BackupRun TestHistoryWindow::runAt(int hour, const QString &cause) const
{
    BackupRun run;
    run.projectFile = project();
    run.projectTitle = QStringLiteral("Daily");
    run.started = QDateTime(QDate(2024, 5, 1), QTime(hour, 0), Qt::UTC);
    // 61 seconds, which the time column shows as "0:01:01".
    run.ended = run.started.addSecs(61);
    run.outcome = RunOutcome::Success;
    run.cause = cause;
    return run;
}

std::unique_ptr<HistoryWindow> TestHistoryWindow::openWindow()
{
    auto window = std::make_unique<HistoryWindow>(*m_history, project(), QStringLiteral("Daily"));
    window->show();
    return window;
}

QString TestHistoryWindow::cell(HistoryWindow &window, int row, int column) const
{
    // Display text of a top-level cell of the window's model.
    return window.model()->index(row, column).data().toString();
}

void TestHistoryWindow::rowsNewestFirst()
{
    // Recorded out of order, so the order shown must come from the start times and not from the
    // order of recording.
    for (int hour : {9, 14, 11})
        QVERIFY(m_history->record(runAt(hour, QString::number(hour))));
    // The newest run, but of another project, so it must not be among the three rows.
    BackupRun other = runAt(20, QStringLiteral("other"));
    other.projectFile = m_home->path() + QStringLiteral("/Other.vwp");
    QVERIFY(m_history->record(other));

    const std::unique_ptr<HistoryWindow> window = openWindow();
    // This tester stays attached for the whole test, while the model keeps its rows.
    QAbstractItemModelTester tester(window->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto *view = window->findChild<QTreeView *>(QStringLiteral("viewRuns"));
    QCOMPARE(view->model(), window->model());
    QCOMPARE(window->model()->rowCount(), 3);
    QStringList order;
    for (int row = 0; row < 3; ++row)
        order << window->model()->run(row)->cause;
    QCOMPARE(order, (QStringList{"14", "11", "9"}));
    QCOMPARE(cell(*window, 0, HistoryModel::StartedColumn),
             HistoryText::timeText(runAt(14, QString()).started));
    QCOMPARE(cell(*window, 0, HistoryModel::TimeColumn), QStringLiteral("0:01:01"));
    // The newest run is selected and shown at once.
    QCOMPARE(view->currentIndex().row(), 0);
}

void TestHistoryWindow::outcomeColours_data()
{
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << RunOutcome::Success << "Success";
    QTest::newRow("incomplete") << RunOutcome::Incomplete << "Incomplete";
    QTest::newRow("failed") << RunOutcome::Failed << "Failed";
    QTest::newRow("cancelled") << RunOutcome::Cancelled << "Cancelled";
}

// Each outcome in its own colour, none the colour of plain text.
void TestHistoryWindow::outcomeColours()
{
    QFETCH(RunOutcome, outcome);
    BackupRun run = runAt(10, QStringLiteral("coloured"));
    run.outcome = outcome;
    QVERIFY(m_history->record(run));
    const std::unique_ptr<HistoryWindow> window = openWindow();
    // The only recorded run is row 0.
    const QModelIndex index = window->model()->index(0, HistoryModel::OutcomeColumn);
    QTEST(index.data().toString(), "text");
    const QColor colour = index.data(Qt::ForegroundRole).value<QColor>();
    QCOMPARE(colour, HistoryModel::outcomeColor(outcome));
    // Compared with the window palette's text colour.
    QVERIFY(colour != window->palette().color(QPalette::Text));
    // Every other outcome must have a different colour from this one.
    for (RunOutcome another :
         {RunOutcome::Success, RunOutcome::Incomplete, RunOutcome::Failed, RunOutcome::Cancelled}) {
        if (another != outcome)
            QVERIFY(HistoryModel::outcomeColor(another) != colour);
    }
}

void TestHistoryWindow::archiveState_data()
{
    QTest::addColumn<QString>("archive"); // "kept", "removed" or "none"
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("marked");
    QTest::newRow("kept") << "kept"
                          << " (10 bytes)" << false;
    QTest::newRow("removed since") << "removed"
                                   << " (no longer exists)" << true;
    QTest::newRow("none written") << "none"
                                  << "no archive" << false;
}

void TestHistoryWindow::archiveState()
{
    QFETCH(QString, archive);
    QFETCH(QString, suffix);
    QFETCH(bool, marked);
    const QString path = m_home->path() + QStringLiteral("/backup/Daily05.zip");
    BackupRun run = runAt(10, QStringLiteral("archive"));
    if (archive != QLatin1String("none")) {
        run.archivePath = path;
        run.archiveBytes = 10;
    }
    if (archive == QLatin1String("kept"))
        QVERIFY(writeFile(path, "0123456789"));
    QVERIFY(m_history->record(run));
    const std::unique_ptr<HistoryWindow> window = openWindow();
    const QModelIndex index = window->model()->index(0, HistoryModel::ArchiveColumn);
    const QString text = index.data().toString();
    QVERIFY2(text.endsWith(suffix), qPrintable(text));
    QCOMPARE(text.startsWith(path), archive != QLatin1String("none"));
    // Italics mark exactly the archive that was recorded but no longer exists.
    QCOMPARE(index.data(Qt::FontRole).value<QFont>().italic(), marked);
    QCOMPARE(HistoryText::archiveIsGone(*window->model()->run(0)), marked);
    auto *details = window->findChild<QPlainTextEdit *>(QStringLiteral("editDetails"));
    // The details pane repeats the archive text of the selected run.
    QVERIFY2(details->toPlainText().contains(text), qPrintable(details->toPlainText()));
    // Only an archive that is still there can be restored from.
    auto *restore = window->findChild<QPushButton *>(QStringLiteral("btnRestore"));
    QVERIFY(restore);
    QCOMPARE(restore->isEnabled(), archive == QLatin1String("kept"));
    QSignalSpy requested(window.get(), &HistoryWindow::restoreRequested);
    restore->click();
    // Clicking a disabled button does nothing, so only the kept archive emits a request.
    QCOMPARE(requested.size(), archive == QLatin1String("kept") ? 1 : 0);
    if (!requested.isEmpty())
        QCOMPARE(requested.at(0).at(0).toString(), path);
}

void TestHistoryWindow::detailsFollowTheSelection()
{
    // An older run that carries every detail field; the newer run recorded below is the one
    // selected at first.
    BackupRun older = runAt(9, QStringLiteral("two files could not be read"));
    older.outcome = RunOutcome::Incomplete;
    older.exitCode = 5;
    older.leftOut = {{QStringLiteral("docs/locked.doc"), QStringLiteral("Permission denied")},
                     {QStringLiteral("big.iso"), QStringLiteral("Input/output error")}};
    older.report = QStringLiteral("the archiver said: two files skipped");
    QVERIFY(m_history->record(older));
    QVERIFY(m_history->record(runAt(12, QStringLiteral("all stored"))));

    const std::unique_ptr<HistoryWindow> window = openWindow();
    auto *view = window->findChild<QTreeView *>(QStringLiteral("viewRuns"));
    auto *details = window->findChild<QPlainTextEdit *>(QStringLiteral("editDetails"));
    QVERIFY(details->isReadOnly());
    // At first the details show the newest run, and nothing of the older one.
    QVERIFY(details->toPlainText().contains(QStringLiteral("all stored")));
    QVERIFY(!details->toPlainText().contains(QStringLiteral("locked.doc")));

    // Selecting any cell of row 1, the older run, must switch the details to that run.
    view->setCurrentIndex(window->model()->index(1, HistoryModel::OutcomeColumn));
    const QString text = details->toPlainText();
    for (const char *part : {"Cause: two files could not be read", "Files left out: 2",
                             "docs/locked.doc: Permission denied", "big.iso: Input/output error",
                             "exit code 5", "the archiver said: two files skipped"})
        QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("all stored")));
}

void TestHistoryWindow::projectWithoutFile()
{
    QVERIFY(m_history->record(runAt(9, QStringLiteral("unsaved"))));
    // A run exists for Daily.vwp, but a window over an empty project path lists nothing.
    HistoryWindow window(*m_history, QString(), QStringLiteral("New"));
    QCOMPARE(window.model()->rowCount(), 0);
    auto *label = window.findChild<QLabel *>(QStringLiteral("lblProject"));
    QVERIFY2(label->text().contains(QStringLiteral("no file")), qPrintable(label->text()));
}

void TestHistoryWindow::unreadableHistoryIsSaid()
{
    // The history file's place is taken by a folder.
    const QString place = m_home->path() + QStringLiteral("/Blocked.sqlite");
    // A folder at the database path, so the history cannot be opened as a file.
    QVERIFY(QDir().mkpath(place));
    BackupHistory blocked(place);
    HistoryWindow window(blocked, project(), QStringLiteral("Daily"));
    // Shown, because isVisible on the message label needs a visible window.
    window.show();
    QCOMPARE(window.model()->rowCount(), 0);
    auto *message = window.findChild<QLabel *>(QStringLiteral("lblMessage"));
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().contains(QStringLiteral("could not be opened")),
             qPrintable(message->text()));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
