#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// When a project's unattended backup runs: every day, on chosen days of the
// week, or every few hours, at a time of day in local time. The same
// schedule is written as a systemd calendar event and as the time fields of
// a crontab line, and read back from either form as this class writes it.
struct BackupSchedule
{
    Q_DECLARE_TR_FUNCTIONS(BackupSchedule)
public:
    enum class Repeat
    {
        Daily,
        Weekly,
        Hourly
    };

    Repeat repeat = Repeat::Daily;
    // The time of day; with Hourly, the minute and one of the hours.
    QTime at = QTime(12, 30);
    // Weekly: the days, bit 0 Monday up to bit 6 Sunday.
    int weekdays = 0;
    // Hourly: hours between runs, one of hourIntervals().
    int everyHours = 6;

    // The intervals that divide a day evenly (1, 2, 3, 4, 6, 8, 12), so that
    // the step over midnight is the same as every other one.
    static QList<int> hourIntervals();
    static int weekdayBit(int dayOfWeek) { return 1 << (dayOfWeek - 1); } // Qt: 1 Monday

    bool isValid() const;
    // Why the schedule is not valid, for a person; empty when it is.
    QString problem() const;
    // The same runs in one form: seconds dropped, and with Hourly the
    // earliest of the day's hours; an unused field at its default.
    BackupSchedule normalized() const;
    bool operator==(const BackupSchedule &other) const;
    bool operator!=(const BackupSchedule &other) const { return !(*this == other); }

    // "*-*-* 02:30:00", "Mon,Fri *-*-* 02:30:00", "*-*-* 01/6:30:00".
    QString onCalendar() const;
    // "30 2 * * *", "30 2 * * 1,5", "30 1-23/6 * * *".
    QString cronFields() const;
    // False for text that is not in the form the functions above write.
    static bool fromOnCalendar(const QString &text, BackupSchedule *schedule);
    static bool fromCronFields(const QString &text, BackupSchedule *schedule);

    // The first run after `after`, in after's time zone; invalid for an
    // invalid schedule.
    QDateTime nextRun(const QDateTime &after) const;
};
