#include "app/vaultwiseapplication.h"
#include "dialogdriver.h"
#include "history/backuphistory.h"
#include "history/historytext.h"
#include "platform/crontabschedule.h"
#include "platform/projectschedule.h"
#include "schedulerstandins.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "testsupport.h"
#include "ui/scheduledialog.h"
#include "ui/vaultwise.h"
#include "uitestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

namespace {
// The expected crontab lines and the schedules built here name this program, so the tests must use
// the same path the dialog is given.
const QString kProgram = QStringLiteral(VW_BIN_DIR "/vaultwise");
} // namespace

// The Schedule dialog driven on the offscreen platform, with stand-ins for
// systemctl and crontab; and its entry in the Tool menu.
class TestScheduleDialog : public QObject
{
    Q_OBJECT
public:
    // The home comes from main(); projectFile() and the history file live inside it.
    explicit TestScheduleDialog(const QString &home) : m_home(home) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void setsChangesAndRemovesATimer();
    void readsTheScheduleBack_data();
    void readsTheScheduleBack();
    void scheduleMadeElsewhereIsShown_data();
    void scheduleMadeElsewhereIsShown();
    void weeklyNeedsADay();
    void offersTheCrontabLineWithoutSystemd();
    void failureIsShownWithItsCause();
    void lastRunFromTheHistory_data();
    void lastRunFromTheHistory();
    void unsavedChangesAreMentioned();
    void help();
    void controlsHaveMnemonics();
    void toolMenuEntryNeedsAProjectFile();

private:
    // The dialog is shown, so visibility checks such as isVisible() hold. With unsaved true it is
    // told that the project has unsaved changes.
    std::unique_ptr<ScheduleDialog> openDialog(bool unsaved = false);
    // qFatal ends the whole run with the widget's name instead of letting a null pointer crash a
    // later line.
    template <typename T> T *child(QWidget *dialog, const char *name) const
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QString labelText(QWidget *dialog, const char *name) const
    {
        return child<QLabel>(dialog, name)->text();
    }
    // Clicks the radio button of the schedule's repeat kind, sets only the fields that kind uses,
    // and always sets the time last.
    void choose(QWidget *dialog, const BackupSchedule &schedule) const;
    QString projectFile() const { return m_home + QStringLiteral("/Documents.vwp"); }

    QString m_home;
    std::unique_ptr<SchedulerStandIns> m_standIns;
    std::unique_ptr<ProjectSchedule> m_schedule;
    // Not reset in cleanup(); init() deletes its file and builds a new one, so no runs carry over
    // between tests.
    std::unique_ptr<BackupHistory> m_history;
    ScriptedPrompter m_prompter;
};

void TestScheduleDialog::initTestCase()
{
    // QSKIP in initTestCase skips every test of the class, since these tests need the
    // systemd-escape program on PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-escape")).isEmpty())
        QSKIP("systemd-escape is not installed (Debian package systemd)");
    // The C locale fixes the day names and time formats, such as "Mon, Fri" and "02:30", that the
    // expected label texts contain.
    QLocale::setDefault(QLocale::c());
}

void TestScheduleDialog::init()
{
    // Removes timer units and drop-ins that an earlier test left under the user's systemd
    // configuration folder.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/systemd"))
        .removeRecursively();
    m_standIns = std::make_unique<SchedulerStandIns>();
    QVERIFY(m_standIns->isValid());
    m_schedule = std::make_unique<ProjectSchedule>(kProgram, QStringLiteral("Documents"));
    const QString historyFile = m_home + QStringLiteral("/History.sqlite");
    // Deletes the database file before it is opened, so every test starts with no recorded runs.
    QFile::remove(historyFile);
    m_history = std::make_unique<BackupHistory>(historyFile);
    m_prompter.reset();
}

void TestScheduleDialog::cleanup()
{
    m_schedule.reset();
    m_standIns.reset();
    // An answer that is still queued means the dialog never showed a prompt that the test
    // expected.
    QCOMPARE(m_prompter.unusedAnswers(), 0);
}

std::unique_ptr<ScheduleDialog> TestScheduleDialog::openDialog(bool unsaved)
{
    auto dialog = std::make_unique<ScheduleDialog>(m_schedule.get(), *m_history, projectFile(),
                                                   unsaved, &m_prompter);
    dialog->show();
    return dialog;
}

void TestScheduleDialog::choose(QWidget *dialog, const BackupSchedule &schedule) const
{
    // Each case clicks the radio button, so the dialog enables the controls of that kind before
    // they are set.
    switch (schedule.repeat) {
    case BackupSchedule::Repeat::Daily:
        QTest::mouseClick(child<QRadioButton>(dialog, "rbDaily"), Qt::LeftButton);
        break;
    case BackupSchedule::Repeat::Weekly:
        QTest::mouseClick(child<QRadioButton>(dialog, "rbWeekly"), Qt::LeftButton);
        // Days 1 to 7 map to the boxes cbDay1 to cbDay7, and each box is checked exactly when its
        // bit is set in weekdays.
        for (int day = 1; day <= 7; ++day) {
            const QByteArray name = "cbDay" + QByteArray::number(day);
            child<QCheckBox>(dialog, name.constData())
                ->setChecked(schedule.weekdays & BackupSchedule::weekdayBit(day));
        }
        break;
    case BackupSchedule::Repeat::Hourly: {
        QTest::mouseClick(child<QRadioButton>(dialog, "rbHourly"), Qt::LeftButton);
        auto *hours = child<QComboBox>(dialog, "cmbHours");
        // findData returns -1 when no item carries everyHours, which leaves the combo box with no
        // selection.
        hours->setCurrentIndex(hours->findData(schedule.everyHours));
        break;
    }
    }
    child<QTimeEdit>(dialog, "timeAt")->setTime(schedule.at);
}

void TestScheduleDialog::setsChangesAndRemovesATimer()
{
    // With systemd running, a new dialog shows no schedule, Remove is disabled and the crontab
    // widgets are hidden.
    auto dialog = openDialog();
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("None. This project is backed up only when you start it."));
    QCOMPARE(labelText(dialog.get(), "labelNextRun"), QStringLiteral("none"));
    QVERIFY(!child<QPushButton>(dialog.get(), "btnRemove")->isEnabled());
    QVERIFY(child<QLabel>(dialog.get(), "labelCrontab")->isHidden());
    QVERIFY(child<QLineEdit>(dialog.get(), "editCrontabLine")->isHidden());

    BackupSchedule weekly;
    weekly.repeat = BackupSchedule::Repeat::Weekly;
    // Days 1 and 5 are the "Mon, Fri" of the expected label.
    weekly.weekdays = BackupSchedule::weekdayBit(1) | BackupSchedule::weekdayBit(5);
    weekly.at = QTime(2, 30);
    choose(dialog.get(), weekly);
    QCOMPARE(dialog->chosenSchedule(), weekly);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnSet"), Qt::LeftButton);
    const QString timer = QStringLiteral("vaultwise-backup@Documents.timer");
    QVERIFY(m_standIns->isEnabled(timer));
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("A systemd user timer backs this project up every Mon, Fri at 02:30."));
    const QString next = labelText(dialog.get(), "labelNextRun");
    // The next run is worked out from the clock at this moment, so the label is compared with the
    // same formula rather than a fixed text.
    const QDateTime expected = weekly.nextRun(QDateTime::currentDateTime());
    QVERIFY2(next == HistoryText::timeText(expected), qPrintable(next));
    QVERIFY(child<QPushButton>(dialog.get(), "btnRemove")->isEnabled());

    BackupSchedule hourly;
    hourly.repeat = BackupSchedule::Repeat::Hourly;
    hourly.everyHours = 6;
    // Every 6 hours from 14:05 is the series 02:05, 08:05, 14:05, 20:05, so after Set the label
    // names the first time, 02:05, and the time field is moved to it.
    hourly.at = QTime(14, 5);
    choose(dialog.get(), hourly);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnSet"), Qt::LeftButton);
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("A systemd user timer backs this project up every 6 hours, at 02:05 "
                            "and so on."));
    QCOMPARE(child<QTimeEdit>(dialog.get(), "timeAt")->time(), QTime(2, 5));

    // Clears the systemctl calls made so far, so the check below sees only the calls made by
    // Remove.
    m_standIns->clearCalls();
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnRemove"), Qt::LeftButton);
    QVERIFY(m_standIns->systemctlCalls().contains({"--user", "disable", "--now", timer}));
    QVERIFY(!m_standIns->isEnabled(timer));
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("None. This project is backed up only when you start it."));
    QVERIFY(!child<QPushButton>(dialog.get(), "btnRemove")->isEnabled());
    // Setting, changing and removing a timer raises no prompt.
    QVERIFY(m_prompter.calls().isEmpty());
}

void TestScheduleDialog::readsTheScheduleBack_data()
{
    // Rows pair systemd, which installs a timer, or no systemd, which installs a crontab line,
    // with a repeat kind; the enum is stored as int in the data table.
    QTest::addColumn<bool>("systemd");
    QTest::addColumn<int>("repeat");
    QTest::newRow("timer, daily") << true << int(BackupSchedule::Repeat::Daily);
    QTest::newRow("timer, weekly") << true << int(BackupSchedule::Repeat::Weekly);
    QTest::newRow("timer, hourly") << true << int(BackupSchedule::Repeat::Hourly);
    QTest::newRow("crontab, weekly") << false << int(BackupSchedule::Repeat::Weekly);
    QTest::newRow("crontab, hourly") << false << int(BackupSchedule::Repeat::Hourly);
}

// A new dialog shows the schedule that exists, in its controls.
void TestScheduleDialog::readsTheScheduleBack()
{
    QFETCH(bool, systemd);
    QFETCH(int, repeat);
    m_standIns->setSystemdRunning(systemd);
    BackupSchedule schedule;
    schedule.repeat = BackupSchedule::Repeat(repeat);
    // Every row sets the weekdays, the hour step and the time, whatever repeat kind it uses.
    schedule.weekdays = BackupSchedule::weekdayBit(6) | BackupSchedule::weekdayBit(7);
    schedule.everyHours = 3;
    schedule.at = QTime(1, 40);
    QString error;
    // A separate ProjectSchedule installs the schedule, so the dialog has to read it back from the
    // timer or the crontab rather than from m_schedule's memory.
    QVERIFY2(ProjectSchedule(kProgram, QStringLiteral("Documents")).install(schedule, &error),
             qPrintable(error));
    auto dialog = openDialog();
    QCOMPARE(dialog->chosenSchedule(), schedule);
    QVERIFY(labelText(dialog.get(), "labelState").contains(ScheduleDialog::describe(schedule)));
    QVERIFY(child<QPushButton>(dialog.get(), "btnRemove")->isEnabled());
    // Only the repeat kind that was read enables its own controls: the hours combo for hourly and
    // the day boxes for weekly.
    QVERIFY(child<QComboBox>(dialog.get(), "cmbHours")->isEnabled() ==
            (schedule.repeat == BackupSchedule::Repeat::Hourly));
    QVERIFY(child<QCheckBox>(dialog.get(), "cbDay7")->isEnabled() ==
            (schedule.repeat == BackupSchedule::Repeat::Weekly));
}

void TestScheduleDialog::scheduleMadeElsewhereIsShown_data()
{
    QTest::addColumn<QByteArray>("calendar");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("next");
    QTest::newRow("calendar of another form")
        << QByteArray("weekly") << true
        << "A systemd user timer backs this project up on the calendar \"weekly\"."
        << "none";
    QTest::newRow("timer not enabled")
        << QByteArray("*-*-* 04:00:00") << false
        << "A systemd user timer backs this project up every day at 04:00. The timer is not "
           "enabled, so it does not run; Set Schedule enables it."
        << "none";
}

// A schedule edited by hand or a timer disabled with systemctl: the dialog
// says what it found, names no next run it cannot know, and can remove it.
void TestScheduleDialog::scheduleMadeElsewhereIsShown()
{
    QFETCH(QByteArray, calendar);
    QFETCH(bool, enabled);
    QFETCH(QString, state);
    QFETCH(QString, next);
    // The timer's drop-in file is written by hand, as a user might write it, without going through
    // ProjectSchedule.
    const QString dropIn =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/systemd/user/vaultwise-backup@Documents.timer.d/schedule.conf");
    // In systemd an empty OnCalendar= clears the calendars set before it, so only the given one
    // applies.
    QVERIFY(writeFile(dropIn, "[Timer]\nOnCalendar=\nOnCalendar=" + calendar + '\n'));
    if (enabled)
        m_standIns->setEnabled(QStringLiteral("vaultwise-backup@Documents.timer"));
    auto dialog = openDialog();
    QCOMPARE(labelText(dialog.get(), "labelState"), state);
    QCOMPARE(labelText(dialog.get(), "labelNextRun"), next);
    // Remove must delete a drop-in it did not write, even when the timer is not enabled.
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnRemove"), Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(dropIn));
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("None. This project is backed up only when you start it."));
}

void TestScheduleDialog::weeklyNeedsADay()
{
    // Without systemd, the crontab line field shows the schedule's problem text instead of a line
    // until the schedule is valid.
    m_standIns->setSystemdRunning(false);
    auto dialog = openDialog();
    BackupSchedule none;
    none.repeat = BackupSchedule::Repeat::Weekly;
    choose(dialog.get(), none);
    // A weekly schedule with no day checked cannot be set.
    QVERIFY(!child<QPushButton>(dialog.get(), "btnSet")->isEnabled());
    QCOMPARE(child<QLineEdit>(dialog.get(), "editCrontabLine")->text(), none.problem());
    child<QCheckBox>(dialog.get(), "cbDay3")->setChecked(true);
    QVERIFY(child<QPushButton>(dialog.get(), "btnSet")->isEnabled());
}

void TestScheduleDialog::offersTheCrontabLineWithoutSystemd()
{
    m_standIns->setSystemdRunning(false);
    // The existing MAILTO line must survive both installing and removing the schedule.
    m_standIns->setCrontab("MAILTO=\"\"\n");
    auto dialog = openDialog();
    QVERIFY(child<QLabel>(dialog.get(), "labelCrontab")->isVisible());
    auto *line = child<QLineEdit>(dialog.get(), "editCrontabLine");
    QVERIFY(line->isVisible());
    const CrontabSchedule crontab(kProgram, QStringLiteral("Documents"));
    BackupSchedule hourly;
    hourly.repeat = BackupSchedule::Repeat::Hourly;
    hourly.everyHours = 4;
    hourly.at = QTime(3, 15);
    choose(dialog.get(), hourly);
    QCOMPARE(line->text(), crontab.line(hourly));
    // Every 4 hours at 03:15 becomes minute 15 of hours 3-23 in steps of 4, that is 3, 7, 11, 15,
    // 19 and 23, followed by the program path and the option -bDocuments in single quotes.
    QCOMPARE(line->text(), QStringLiteral("15 3-23/4 * * * XDG_RUNTIME_DIR='") +
                               qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("' '") +
                               kProgram + QStringLiteral("' '-bDocuments'"));
    // Shown only: nothing is installed before Set Schedule.
    QCOMPARE(m_standIns->crontab(), QByteArray("MAILTO=\"\"\n"));
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnSet"), Qt::LeftButton);
    // Set appends the marker line and then the shown line, each ended by a newline, after the
    // existing content.
    QCOMPARE(m_standIns->crontab(),
             "MAILTO=\"\"\n" + crontab.marker().toUtf8() + '\n' + line->text().toUtf8() + '\n');
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("A line in your crontab backs this project up every 4 hours, at "
                            "03:15 and so on."));
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnRemove"), Qt::LeftButton);
    // Remove takes out both added lines and restores the earlier crontab byte for byte.
    QCOMPARE(m_standIns->crontab(), QByteArray("MAILTO=\"\"\n"));
}

void TestScheduleDialog::failureIsShownWithItsCause()
{
    // systemctl enable is made to fail with the given message, and the answer queued below closes
    // the warning that follows.
    m_standIns->failSystemctl(QStringLiteral("enable"),
                              QStringLiteral("Failed to enable unit: Access denied"));
    auto dialog = openDialog();
    m_prompter.answer(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnSet"), Qt::LeftButton);
    QCOMPARE(m_prompter.summary(), QStringList({"message: Schedule"}));
    const ScriptedPrompter::Call &call = m_prompter.calls().first();
    QCOMPARE(call.icon, QMessageBox::Warning);
    QCOMPARE(call.text, QStringLiteral("The schedule was not set."));
    QVERIFY2(call.informativeText.contains(QLatin1String("Access denied")),
             qPrintable(call.informativeText));
    // After the failure the dialog still shows that no schedule is set.
    QCOMPARE(labelText(dialog.get(), "labelState"),
             QStringLiteral("None. This project is backed up only when you start it."));
}

void TestScheduleDialog::lastRunFromTheHistory_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("expected");
    // Expected texts are built with the same formatting as the dialog's, from a fixed UTC start
    // time.
    const QString started =
        HistoryText::timeText(QDateTime(QDate(2026, 12, 12), QTime(2, 30), Qt::UTC));
    QTest::newRow("none") << 0 << "none recorded yet";
    QTest::newRow("a success") << 1 << started + QStringLiteral(": Success");
    QTest::newRow("a failure after it")
        << 2 << started + QStringLiteral(": Failed (The backup folder /media/usb is missing)");
}

void TestScheduleDialog::lastRunFromTheHistory()
{
    QFETCH(int, runs);
    QFETCH(QString, expected);
    for (int i = 0; i < runs; ++i) {
        BackupRun run;
        run.projectFile = projectFile();
        run.projectTitle = QStringLiteral("Documents");
        // Runs are one day apart and the last one falls on 12 December. With two runs the success
        // is on the 11th and the failure on the 12th, so the label shows the failure and its
        // cause.
        run.started = QDateTime(QDate(2026, 12, 12 - (runs - 1 - i)), QTime(2, 30), Qt::UTC);
        run.ended = run.started.addSecs(40);
        run.outcome = i == 0 ? RunOutcome::Success : RunOutcome::Failed;
        if (i > 0)
            run.cause = QStringLiteral("The backup folder /media/usb is missing");
        QString error;
        QVERIFY2(m_history->record(run, &error), qPrintable(error));
    }
    // Another project's run is not this one's last.
    BackupRun other;
    // This run is the newest in the history but belongs to another project file, so it must not
    // appear as this project's last run.
    other.projectFile = m_home + QStringLiteral("/Other.vwp");
    other.started = QDateTime::currentDateTimeUtc();
    other.ended = other.started;
    QVERIFY(m_history->record(other));
    auto dialog = openDialog();
    QCOMPARE(labelText(dialog.get(), "labelLastRun"), expected);
}

void TestScheduleDialog::unsavedChangesAreMentioned()
{
    // Each dialog lives only until the end of its line; the label is checked before it is
    // destroyed.
    QVERIFY(child<QLabel>(openDialog(false).get(), "labelUnsaved")->isHidden());
    QVERIFY(child<QLabel>(openDialog(true).get(), "labelUnsaved")->isVisible());
}

void TestScheduleDialog::help()
{
    // HelpCatcher gathers the URLs that help requests open, so the test can check the page and
    // fragment.
    HelpCatcher catcher;
    auto dialog = openDialog();
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnHelp"), Qt::LeftButton);
    QCOMPARE(catcher.urls.size(), 1);
    QVERIFY(catcher.urls.first().path().endsWith(QLatin1String("/tool.html")));
    QCOMPARE(catcher.urls.first().fragment(), QStringLiteral("schedule"));
}

// Alt and a letter reaches every choice and button, none shared.
void TestScheduleDialog::controlsHaveMnemonics()
{
    auto dialog = openDialog();
    QStringList texts;
    // Texts of the three repeat choices, the three buttons and the At label.
    for (const char *name : {"rbDaily", "rbWeekly", "rbHourly", "btnSet", "btnRemove", "btnHelp"})
        texts << child<QAbstractButton>(dialog.get(), name)->text();
    texts << labelText(dialog.get(), "labelAt");
    QList<QKeySequence> keys;
    for (const QString &text : texts) {
        // mnemonic() gives an empty sequence for a text without an & marker; each key must also
        // differ from all the keys before it.
        const QKeySequence key = QKeySequence::mnemonic(text);
        QVERIFY2(!key.isEmpty(), qPrintable(text));
        QVERIFY2(!keys.contains(key), qPrintable(text));
        keys << key;
    }
}

// Tool > Schedule... is there for a project with a file only, and opens the
// dialog on it.
void TestScheduleDialog::toolMenuEntryNeedsAProjectFile()
{
    const QString root = m_home + QStringLiteral("/root");
    QVERIFY(makeSampleTree(root));
    QVERIFY(writeProject(projectFile(), root, sampleRules(false)));
    // The window uses the application's settings, not a fixture, and the same prompter as the
    // dialog tests.
    VSettings *settings = VaultwiseApplication::application()->settings();
    Vaultwise window(projectFile(), settings, &m_prompter);
    window.show();
    auto *action = window.findChild<QAction *>(QStringLiteral("actionSchedule"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Sche&dule..."));
    QVERIFY(action->isEnabled());
    bool opened = false;
    // The callback runs once the modal ScheduleDialog is shown; reject() closes it so that
    // trigger() can return.
    whenModal<ScheduleDialog>([&opened](ScheduleDialog *dialog) {
        opened = true;
        dialog->reject();
    });
    action->trigger();
    QVERIFY(opened);

    // A new project has no file until it is saved.
    QVERIFY(QMetaObject::invokeMethod(&window, "AtNew"));
    QVERIFY(!action->isEnabled());
    // This path answers the Save As file dialog, giving the new project a file again.
    m_prompter.answer(m_home + QStringLiteral("/Saved.vwp"));
    QVERIFY(QMetaObject::invokeMethod(&window, "AtSaveAs"));
    QVERIFY(QFileInfo::exists(m_home + QStringLiteral("/Saved.vwp")));
    QVERIFY(action->isEnabled());
}

int main(int argc, char *argv[])
{
    // Declared first, so the test home outlives the application and the test object, which both
    // use its path.
    TestHome home;
    VaultwiseApplication application(argc, argv);
    TestScheduleDialog test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheduledialog.moc"
