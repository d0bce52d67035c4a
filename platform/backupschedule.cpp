/*
 * Describes when a backup runs and converts that between systemd calendar text, crontab time
 * fields and the next run time. Every writer and nextRun first checks isValid and then works on
 * normalized(), so schedules that run at the same times write the same text. Both readers accept
 * only the shapes the writers produce, and they store the normalized result. Weekdays form a
 * bitmask that weekdayBit maps from Qt's day numbers, Monday 1 to Sunday 7.
 */
#include "platform/backupschedule.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {
// systemd's day names, Monday first as in Qt's numbering.
const char *const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// The seven low bits, one for each day from Monday to Sunday.
constexpr int kAllDays = 0x7f;

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A number of one or two digits within [0, limit); -1 otherwise.
int smallNumber(const QString &text, int limit)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && text.size() <= 2 && value >= 0 && value < limit ? value : -1;
}
} // namespace

QList<int> BackupSchedule::hourIntervals()
{
    return {1, 2, 3, 4, 6, 8, 12};
}

bool BackupSchedule::isValid() const
{
    if (!at.isValid())
        return false;
    switch (repeat) {
    case Repeat::Daily:
        return true;
    case Repeat::Weekly:
        // At least one day must be set, and no bit above Sunday may be: 0x80 on its own is
        // invalid.
        return (weekdays & kAllDays) != 0 && (weekdays & ~kAllDays) == 0;
    case Repeat::Hourly:
        // An interval such as 5 does not divide 24 and is rejected.
        return hourIntervals().contains(everyHours);
    }
    return false;
}

QString BackupSchedule::problem() const
{
    if (isValid())
        return QString();
    if (!at.isValid())
        return tr("The schedule has no valid time.");
    if (repeat == Repeat::Weekly)
        return tr("A weekly schedule needs at least one day of the week.");
    // Only an Hourly schedule whose interval is not in hourIntervals() gets this far.
    return tr("Backups can run every 1, 2, 3, 4, 6, 8 or 12 hours.");
}

BackupSchedule BackupSchedule::normalized() const
{
    BackupSchedule result;
    result.repeat = repeat;
    // Drops seconds and milliseconds.
    result.at = QTime(at.hour(), at.minute());
    if (repeat == Repeat::Weekly)
        result.weekdays = weekdays;
    if (repeat == Repeat::Hourly && everyHours > 0) {
        result.everyHours = everyHours;
        // The hour is taken modulo the interval: 13:15 every 6 hours becomes 01:15, and both run
        // at 1, 7, 13 and 19. The everyHours > 0 test keeps the modulo away from zero.
        result.at = QTime(at.hour() % everyHours, at.minute());
    }
    return result;
}

bool BackupSchedule::operator==(const BackupSchedule &other) const
{
    // Compares the normalized forms, so 07:15 and 19:15 every 6 hours are equal, and weekdays left
    // on a Daily schedule do not count.
    const BackupSchedule a = normalized();
    const BackupSchedule b = other.normalized();
    return a.repeat == b.repeat && a.at == b.at && a.weekdays == b.weekdays &&
           a.everyHours == b.everyHours;
}

QString BackupSchedule::onCalendar() const
{
    if (!isValid())
        return QString();
    const BackupSchedule s = normalized();
    // Seconds are always written as ":00".
    const QString minute = twoDigits(s.at.minute()) + QStringLiteral(":00");
    switch (s.repeat) {
    case Repeat::Daily:
        return QStringLiteral("*-*-* ") + twoDigits(s.at.hour()) + QLatin1Char(':') + minute;
    case Repeat::Weekly: {
        QStringList days;
        for (int day = 1; day <= 7; ++day) {
            if (s.weekdays & weekdayBit(day))
                days << QLatin1String(kDayNames[day - 1]);
        }
        return days.join(QLatin1Char(',')) + QStringLiteral(" *-*-* ") + twoDigits(s.at.hour()) +
               QLatin1Char(':') + minute;
    }
    case Repeat::Hourly:
        // 01:15 every 6 hours gives "*-*-* 01/6:15:00", which runs at 1, 7, 13 and 19.
        return QStringLiteral("*-*-* ") + twoDigits(s.at.hour()) + QLatin1Char('/') +
               QString::number(s.everyHours) + QLatin1Char(':') + minute;
    }
    return QString();
}

QString BackupSchedule::cronFields() const
{
    if (!isValid())
        return QString();
    const BackupSchedule s = normalized();
    const QString minute = QString::number(s.at.minute()) + QLatin1Char(' ');
    const QString hour = QString::number(s.at.hour());
    switch (s.repeat) {
    case Repeat::Daily:
        return minute + hour + QStringLiteral(" * * *");
    case Repeat::Weekly: {
        // cron numbers Sunday 0 (and 7); Monday to Saturday as Qt does.
        QStringList days;
        for (int day = 1; day <= 7; ++day) {
            if (s.weekdays & weekdayBit(day))
                days << QString::number(day % 7);
        }
        return minute + hour + QStringLiteral(" * * ") + days.join(QLatin1Char(','));
    }
    case Repeat::Hourly:
        // "15 1-23/6 * * *" runs at 1, 7, 13 and 19, the same hours as the calendar form.
        return minute + hour + QStringLiteral("-23/") + QString::number(s.everyHours) +
               QStringLiteral(" * * *");
    }
    return QString();
}

bool BackupSchedule::fromOnCalendar(const QString &text, BackupSchedule *schedule)
{
    // The pattern is an optional comma-separated list of three-letter day names, then the fixed
    // "*-*-*", the hour, an optional "/interval", a two-digit minute and ":00".
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:([A-Za-z]{3}(?:,[A-Za-z]{3})*) )?\*-\*-\* (\d{1,2})(?:/(\d{1,2}))?:(\d{2}):00$)"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    BackupSchedule result;
    const int hour = smallNumber(match.captured(2), 24);
    const int minute = smallNumber(match.captured(4), 60);
    if (hour < 0 || minute < 0)
        return false;
    result.at = QTime(hour, minute);
    if (match.hasCaptured(1) && !match.captured(1).isEmpty()) {
        // A list of days and an hour interval never appear together in written text, so text with
        // both is refused.
        if (match.hasCaptured(3) && !match.captured(3).isEmpty())
            return false;
        result.repeat = Repeat::Weekly;
        const QStringList days = match.captured(1).split(QLatin1Char(','));
        for (const QString &day : days) {
            int found = 0;
            for (int i = 0; i < 7 && found == 0; ++i) {
                // Day names are compared without case, so "mon" is read as Monday.
                if (day.compare(QLatin1String(kDayNames[i]), Qt::CaseInsensitive) == 0)
                    found = i + 1;
            }
            if (found == 0)
                return false;
            result.weekdays |= weekdayBit(found);
        }
    } else if (match.hasCaptured(3) && !match.captured(3).isEmpty()) {
        result.repeat = Repeat::Hourly;
        // A limit of 25 lets values up to 24 through here; isValid then refuses any value that is
        // not in hourIntervals().
        result.everyHours = smallNumber(match.captured(3), 25);
        // "07/6" starts at 7 each day: 7, 13, 19, a gap over midnight.
        if (hour >= result.everyHours)
            return false;
    }
    // This also refuses parsed intervals such as 5 that are not in hourIntervals().
    if (!result.isValid())
        return false;
    *schedule = result.normalized();
    return true;
}

bool BackupSchedule::fromCronFields(const QString &text, BackupSchedule *schedule)
{
    // simplified() collapses runs of blanks, so the split gives exactly the fields. Day of month
    // and month must be "*", as cronFields writes them.
    const QStringList fields = text.simplified().split(QLatin1Char(' '));
    if (fields.size() != 5 || fields[2] != QLatin1String("*") || fields[3] != QLatin1String("*"))
        return false;
    // The hour field is either a plain hour or "h-23/n", the two forms cronFields writes.
    static const QRegularExpression hourForm(QStringLiteral(R"(^(\d{1,2})(?:-23/(\d{1,2}))?$)"));
    const QRegularExpressionMatch hourMatch = hourForm.match(fields[1]);
    const int minute = smallNumber(fields[0], 60);
    const int hour = hourMatch.hasMatch() ? smallNumber(hourMatch.captured(1), 24) : -1;
    if (minute < 0 || hour < 0)
        return false;
    BackupSchedule result;
    result.at = QTime(hour, minute);
    const bool hourly = hourMatch.hasCaptured(2) && !hourMatch.captured(2).isEmpty();
    if (hourly) {
        result.repeat = Repeat::Hourly;
        result.everyHours = smallNumber(hourMatch.captured(2), 25);
        // "7-23/6" starts at 7 each day: 7, 13, 19, a gap over midnight.
        if (hour >= result.everyHours || fields[4] != QLatin1String("*"))
            return false;
    } else if (fields[4] != QLatin1String("*")) {
        result.repeat = Repeat::Weekly;
        const QStringList days = fields[4].split(QLatin1Char(','));
        for (const QString &day : days) {
            // Accepts 0 to 7, where both 0 and 7 stand for Sunday.
            const int number = smallNumber(day, 8);
            if (number < 0)
                return false;
            result.weekdays |= weekdayBit(number == 0 ? 7 : number);
        }
    }
    if (!result.isValid())
        return false;
    *schedule = result.normalized();
    return true;
}

QDateTime BackupSchedule::nextRun(const QDateTime &after) const
{
    if (!isValid() || !after.isValid())
        return QDateTime();
    const BackupSchedule s = normalized();
    QList<int> hours;
    if (s.repeat == Repeat::Hourly) {
        // Builds the day's run hours; 01:15 every 6 hours gives 1, 7, 13 and 19.
        for (int hour = s.at.hour(); hour < 24; hour += s.everyHours)
            hours << hour;
    } else {
        hours << s.at.hour();
    }
    const QDate first = after.date();
    // A week and a day reach every weekly run, whatever day `after` is.
    for (int offset = 0; offset <= 8; ++offset) {
        const QDate date = first.addDays(offset);
        if (s.repeat == Repeat::Weekly && !(s.weekdays & weekdayBit(date.dayOfWeek())))
            continue;
        for (int hour : hours) {
            // Each candidate is built in after's time zone, and only one strictly later than
            // `after` counts: with a daily 02:30 and `after` at 02:30 today, the result is 02:30
            // tomorrow.
            const QDateTime run(date, QTime(hour, s.at.minute()), after.timeZone());
            if (run > after)
                return run;
        }
    }
    // An invalid time results when no candidate turns up in the nine days searched.
    return QDateTime();
}
