/*
 * Tests BackupSchedule's three repetitions, built with dailyAt, weeklyAt and everyHoursAt, in
 * their two written forms: a systemd OnCalendar expression and five cron fields. Each valid
 * schedule must round-trip through both forms. Forms the schedule cannot express are refused
 * without touching the output. Invalid schedules give empty forms and no next run. nextRun is
 * checked on fixed UTC times and, when systemd-analyze is installed, against the elapses systemd
 * computes for the same expression.
 */
#include "platform/backupschedule.h"
#include "schedulerstandins.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtTest>

Q_DECLARE_METATYPE(BackupSchedule)

namespace {
// Weekday bits from Monday in bit 0 to Sunday in bit 6, so 0x7f is every day.
constexpr int kMon = 1, kTue = 2, kWed = 4, kFri = 16, kSat = 32, kSun = 64;

// Reads the ISO text, then takes its clock time as UTC whatever the machine's zone, so expected
// times do not depend on where the tests run.
QDateTime utc(const char *text)
{
    QDateTime time = QDateTime::fromString(QLatin1String(text), Qt::ISODate);
    time.setTimeZone(QTimeZone::utc());
    return time;
}
} // namespace

class TestBackupSchedule : public QObject
{
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void foreignFormsAreNotRead_data();
    void foreignFormsAreNotRead();
    void invalidSchedules_data();
    void invalidSchedules();
    void hourlyIsNormalizedToTheFirstHour();
    void nextRun_data();
    void nextRun();
    void nextRunsAgreeWithSystemd_data();
    void nextRunsAgreeWithSystemd();
};

void TestBackupSchedule::forms_data()
{
    QTest::addColumn<BackupSchedule>("schedule");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("cron");
    QTest::newRow("daily") << dailyAt(2, 30) << "*-*-* 02:30:00"
                           << "30 2 * * *";
    QTest::newRow("daily midnight") << dailyAt(0, 0) << "*-*-* 00:00:00"
                                    << "0 0 * * *";
    QTest::newRow("weekly") << weeklyAt(kMon | kFri, 23, 5) << "Mon,Fri *-*-* 23:05:00"
                            << "5 23 * * 1,5";
    // Sunday is bit 6 here but day 0 in cron, so it comes last in the list.
    QTest::newRow("weekly Sunday is cron's 0")
        << weeklyAt(kSat | kSun, 8, 0) << "Sat,Sun *-*-* 08:00:00"
        << "0 8 * * 6,0";
    QTest::newRow("every day of the week")
        << weeklyAt(0x7f, 12, 30) << "Mon,Tue,Wed,Thu,Fri,Sat,Sun *-*-* 12:30:00"
        << "30 12 * * 1,2,3,4,5,6,0";
    // Every 6 hours from hour 1 is 01/6 in the calendar and 1-23/6 in cron; both give 01, 07, 13
    // and 19.
    QTest::newRow("hourly") << everyHoursAt(6, 1, 15) << "*-*-* 01/6:15:00"
                            << "15 1-23/6 * * *";
    QTest::newRow("every hour") << everyHoursAt(1, 0, 45) << "*-*-* 00/1:45:00"
                                << "45 0-23/1 * * *";
    // Hour 20 every 12 hours is written from the first hour of the day in that series: 20 - 12 =
    // 8.
    QTest::newRow("every 12 hours from a later hour")
        << everyHoursAt(12, 20, 0) << "*-*-* 08/12:00:00"
        << "0 8-23/12 * * *";
}

// Each form is written as expected and read back as the same schedule.
void TestBackupSchedule::forms()
{
    QFETCH(BackupSchedule, schedule);
    QFETCH(QString, calendar);
    QFETCH(QString, cron);
    QVERIFY(schedule.isValid());
    QVERIFY(schedule.problem().isEmpty());
    QCOMPARE(schedule.onCalendar(), calendar);
    QCOMPARE(schedule.cronFields(), cron);
    BackupSchedule read;
    // Parsed into a default schedule and then written again, so the text must come out unchanged.
    QVERIFY(BackupSchedule::fromOnCalendar(calendar, &read));
    QCOMPARE(read, schedule);
    QCOMPARE(read.onCalendar(), calendar);
    // Reset so the cron read cannot pass on what the calendar read left.
    read = BackupSchedule();
    QVERIFY(BackupSchedule::fromCronFields(cron, &read));
    QCOMPARE(read, schedule);
    QCOMPARE(read.cronFields(), cron);
}

void TestBackupSchedule::foreignFormsAreNotRead_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("cron");
    QTest::newRow("hour out of range") << "*-*-* 24:00:00"
                                       << "0 24 * * *";
    QTest::newRow("minute out of range") << "*-*-* 02:60:00"
                                         << "60 2 * * *";
    // A non-zero seconds value or a day of the month is something the schedule cannot hold.
    QTest::newRow("seconds / day of month") << "*-*-* 02:30:15"
                                            << "30 2 1 * *";
    QTest::newRow("a date / a month") << "2026-*-* 02:30:00"
                                      << "30 2 * 1 *";
    // Starting later than the interval leaves a gap over midnight.
    QTest::newRow("late first hour") << "*-*-* 07/6:00:00"
                                     << "0 7-23/6 * * *";
    // 5 does not divide 24, so the hours would drift from day to day.
    QTest::newRow("interval not dividing a day") << "*-*-* 00/5:00:00"
                                                 << "0 0-23/5 * * *";
    QTest::newRow("days with an interval") << "Mon *-*-* 00/6:00:00"
                                           << "0 0-23/6 * * 1";
    // Xyz is no weekday name, and cron has no day 8.
    QTest::newRow("unknown day") << "Mon,Xyz *-*-* 02:30:00"
                                 << "30 2 * * 1,8";
    QTest::newRow("hour list") << "*-*-* 02,08:30:00"
                               << "30 2,8 * * *";
    QTest::newRow("shorthand") << "daily"
                               << "@daily";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBackupSchedule::foreignFormsAreNotRead()
{
    QFETCH(QString, calendar);
    QFETCH(QString, cron);
    // A valid preset that every refused parse must leave as it is.
    BackupSchedule read = weeklyAt(kTue, 9, 9);
    const BackupSchedule before = read;
    QVERIFY(!BackupSchedule::fromOnCalendar(calendar, &read));
    QVERIFY(!BackupSchedule::fromCronFields(cron, &read));
    QCOMPARE(read, before);
}

void TestBackupSchedule::invalidSchedules_data()
{
    QTest::addColumn<BackupSchedule>("schedule");
    QTest::newRow("weekly without a day") << weeklyAt(0, 2, 30);
    // 0x80 is a bit above Sunday.
    QTest::newRow("weekly with a bit beyond Sunday") << weeklyAt(0x80 | kMon, 2, 30);
    // The interval must divide a day: 5 does not, and 24 is refused as well.
    QTest::newRow("every 5 hours") << everyHoursAt(5, 0, 0);
    QTest::newRow("every 24 hours") << everyHoursAt(24, 0, 0);
    QTest::newRow("no time") << [] {
        BackupSchedule s;
        s.at = QTime();
        return s;
    }();
}

void TestBackupSchedule::invalidSchedules()
{
    QFETCH(BackupSchedule, schedule);
    QVERIFY(!schedule.isValid());
    QVERIFY(!schedule.problem().isEmpty());
    QVERIFY(schedule.onCalendar().isEmpty());
    QVERIFY(schedule.cronFields().isEmpty());
    // An invalid schedule has no next run, which shows as an invalid QDateTime.
    QVERIFY(!schedule.nextRun(utc("2026-12-13T00:00:00")).isValid());
}

void TestBackupSchedule::hourlyIsNormalizedToTheFirstHour()
{
    // 14:30 every 6 hours runs at 02:30, 08:30, 14:30 and 20:30.
    QCOMPARE(everyHoursAt(6, 14, 30), everyHoursAt(6, 2, 30));
    QCOMPARE(everyHoursAt(6, 14, 30).normalized().at, QTime(2, 30));
    // 03:30 every 6 hours is a different set of slots.
    QVERIFY(everyHoursAt(6, 14, 30) != everyHoursAt(6, 3, 30));
    // The same time, but daily, is a different repetition.
    QVERIFY(everyHoursAt(6, 14, 30) != dailyAt(14, 30));
    // Fields a repetition does not use do not tell schedules apart.
    BackupSchedule a = dailyAt(1, 2);
    a.weekdays = kWed;
    a.everyHours = 3;
    QCOMPARE(a, dailyAt(1, 2));
}

void TestBackupSchedule::nextRun_data()
{
    QTest::addColumn<BackupSchedule>("schedule");
    QTest::addColumn<QDateTime>("after");
    QTest::addColumn<QDateTime>("expected");
    // 2026-12-13 is a Sunday.
    QTest::newRow("daily later today")
        << dailyAt(2, 30) << utc("2026-12-13T01:00:00") << utc("2026-12-13T02:30:00");
    // The next run is strictly after the given time, so a run due at that very moment moves to the
    // next day.
    QTest::newRow("daily at that very time: the next day")
        << dailyAt(2, 30) << utc("2026-12-13T02:30:00") << utc("2026-12-14T02:30:00");
    QTest::newRow("daily over the year's end")
        << dailyAt(0, 5) << utc("2026-12-31T23:59:00") << utc("2027-01-01T00:05:00");
    QTest::newRow("weekly Sunday from Sunday after the time: a week on")
        << weeklyAt(kSun, 8, 0) << utc("2026-12-13T09:00:00") << utc("2026-12-20T08:00:00");
    // One second after Monday's time, so the next run is Friday.
    QTest::newRow("weekly next Friday")
        << weeklyAt(kMon | kFri, 8, 0) << utc("2026-12-14T08:00:01") << utc("2026-12-18T08:00:00");
    // The slots are 01:15, 07:15, 13:15 and 19:15. 07:20 is just past 07:15, so 13:15 comes next.
    QTest::newRow("hourly next slot")
        << everyHoursAt(6, 1, 15) << utc("2026-12-13T07:20:00") << utc("2026-12-13T13:15:00");
    // The slots are 02:00, 10:00 and 18:00. 18:00 itself is excluded, so the next run is 02:00 the
    // next day.
    QTest::newRow("hourly over midnight")
        << everyHoursAt(8, 2, 0) << utc("2026-12-13T18:00:00") << utc("2026-12-14T02:00:00");
    // 10:59:30 is past 10:59:00, so the next run is 11:59.
    QTest::newRow("every hour") << everyHoursAt(1, 0, 59) << utc("2026-12-13T10:59:30")
                                << utc("2026-12-13T11:59:00");
}

void TestBackupSchedule::nextRun()
{
    QFETCH(BackupSchedule, schedule);
    QFETCH(QDateTime, after);
    QFETCH(QDateTime, expected);
    QCOMPARE(schedule.nextRun(after), expected);
}

void TestBackupSchedule::nextRunsAgreeWithSystemd_data()
{
    QTest::addColumn<BackupSchedule>("schedule");
    QTest::newRow("daily") << dailyAt(2, 30);
    QTest::newRow("weekly") << weeklyAt(kMon | kWed | kSat, 23, 55);
    QTest::newRow("every 3 hours") << everyHoursAt(3, 2, 10);
    QTest::newRow("every 12 hours") << everyHoursAt(12, 11, 0);
}

// systemd reads our calendar event as we mean it: its next five elapses
// (in UTC) are the next five runs we compute.
void TestBackupSchedule::nextRunsAgreeWithSystemd()
{
    QFETCH(BackupSchedule, schedule);
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        QSKIP("systemd-analyze is not installed (Debian package systemd)");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TZ=UTC makes systemd print UTC times, which the pattern requires, and LC_ALL=C keeps its
    // labels in English.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // The clock is read before and after, so our runs can be computed from the same start systemd
    // used.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    process.start(
        QStringLiteral("systemd-analyze"),
        {QStringLiteral("calendar"), QStringLiteral("--iterations=5"), schedule.onCalendar()});
    QVERIFY(process.waitForFinished(30000));
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitCode(), 0);
    // Captures the timestamp from the Next elapse line and from each Iter. line, skipping the
    // weekday word before it.
    static const QRegularExpression elapse(
        QStringLiteral(R"((?:Next elapse|Iter\. #\d+): \w+ (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) UTC)"));
    QList<QDateTime> systemd;
    for (auto it = elapse.globalMatch(output); it.hasNext();) {
        QDateTime time =
            QDateTime::fromString(it.next().captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        time.setTimeZone(QTimeZone::utc());
        systemd << time;
    }
    QVERIFY2(systemd.size() == 5, qPrintable(output));
    // A minute may turn between the two clocks.
    for (const QDateTime &start : {before, after}) {
        QList<QDateTime> ours;
        QDateTime time = start;
        // Each run is computed from the previous one, which works because nextRun returns a time
        // strictly after its argument.
        for (int i = 0; i < 5; ++i)
            ours << (time = schedule.nextRun(time));
        // A match from either start passes; if neither matches, the failure shows systemd's
        // output.
        if (ours == systemd)
            return;
    }
    QFAIL(qPrintable(QStringLiteral("systemd: ") + output));
}

QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
