#include "schedulerstandins.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
// clang-format off
const char kSystemctl[] = R"sh(#!/bin/sh
dir=$(dirname "$0")
printf '%s\t' "$@" >> "$dir/systemctl.log"
printf '\n' >> "$dir/systemctl.log"
if [ "$1" != --user ]; then printf 'stand-in: only --user\n' >&2; exit 2; fi
shift
verb=$1
shift
if [ -f "$dir/fail-$verb" ]; then cat "$dir/fail-$verb" >&2; exit 1; fi
if [ "$1" = --now ]; then shift; fi
case "$verb" in
is-system-running) state=$(cat "$dir/state"); printf '%s\n' "$state"; [ "$state" = running ] ;;
is-enabled) if [ -f "$dir/enabled/$1" ]; then printf 'enabled\n'; else printf 'disabled\n'; exit 1; fi ;;
enable) mkdir -p "$dir/enabled" && : > "$dir/enabled/$1" ;;
disable) rm -f "$dir/enabled/$1" ;;
daemon-reload|restart) ;;
*) printf 'stand-in: unknown verb %s\n' "$verb" >&2; exit 2 ;;
esac
)sh";

// Each call is logged before anything else, so calls that fail are logged too. "-l" fails on a
// fail-list file, or, like a user with no crontab, when crontab.txt is missing. "-" copies
// standard input to crontab.new and only then moves it over crontab.txt, so a failed read leaves
// the old crontab in place.
const char kCrontab[] = R"sh(#!/bin/sh
dir=$(dirname "$0")
printf '%s\t' "$@" >> "$dir/crontab.log"
printf '\n' >> "$dir/crontab.log"
case "$1" in
-l)
    if [ -f "$dir/fail-list" ]; then cat "$dir/fail-list" >&2; exit 1; fi
    if [ -f "$dir/crontab.txt" ]; then cat "$dir/crontab.txt"; else printf 'no crontab for %s\n' "$(id -un)" >&2; exit 1; fi ;;
-)
    if [ -f "$dir/fail-install" ]; then cat "$dir/fail-install" >&2; exit 1; fi
    cat > "$dir/crontab.new" && mv "$dir/crontab.new" "$dir/crontab.txt" ;;
*) printf 'stand-in: unknown option %s\n' "$1" >&2; exit 2 ;;
esac
)sh";
// clang-format on

bool writeScript(const QString &path, const char *text)
{
    // The owner must be able to execute the script, because it is found and run through PATH.
    return writeFile(path, QByteArray(text)) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

SchedulerStandIns::SchedulerStandIns()
{
    m_savedPath = qgetenv("PATH");
    if (!m_dir.isValid() || !writeScript(m_dir.filePath(QStringLiteral("systemctl")), kSystemctl) ||
        !writeScript(m_dir.filePath(QStringLiteral("crontab")), kCrontab)) {
        // Removes a half-made folder; PATH is left unchanged, so the real commands stay in use.
        m_dir.remove();
        return;
    }
    // The systemctl script reads this state file on each is-system-running call, so it must exist
    // before the first call.
    setSystemdRunning(true);
    // Prepending makes these scripts win over the real commands; for example "/usr/bin" becomes
    // "<tmp>:/usr/bin".
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_savedPath);
}

SchedulerStandIns::~SchedulerStandIns()
{
    qputenv("PATH", m_savedPath);
}

void SchedulerStandIns::setSystemdRunning(bool running)
{
    // The script prints this word and exits with 0 only for "running", so "offline" makes
    // is-system-running fail.
    writeFile(m_dir.filePath(QStringLiteral("state")), running ? "running\n" : "offline\n");
}

void SchedulerStandIns::failSystemctl(const QString &verb, const QString &message)
{
    // The script looks for fail-<verb> after it has dropped "--user" and the verb. The file stays
    // in place, so every later call of that verb fails as well.
    writeFile(m_dir.filePath(QStringLiteral("fail-") + verb), message.toUtf8() + '\n');
}

void SchedulerStandIns::failCrontabList(const QString &message)
{
    writeFile(m_dir.filePath(QStringLiteral("fail-list")), message.toUtf8() + '\n');
}

void SchedulerStandIns::failCrontabInstall(const QString &message)
{
    writeFile(m_dir.filePath(QStringLiteral("fail-install")), message.toUtf8() + '\n');
}

// Each script writes every argument followed by a tab, then ends the call with a newline.
// Splitting on the tab therefore leaves an empty last element, which is dropped. For example
// "--user\tenable\tx.timer\t" gives ["--user", "enable", "x.timer"]. Empty lines, including the
// one after the final newline, are skipped.
QList<QStringList> SchedulerStandIns::calls(const QString &log) const
{
    QList<QStringList> result;
    const QList<QByteArray> lines = readFile(m_dir.filePath(log)).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        QStringList arguments = QString::fromUtf8(line).split(QLatin1Char('\t'));
        arguments.removeLast(); // after the last tab
        result << arguments;
    }
    return result;
}

QList<QStringList> SchedulerStandIns::systemctlCalls() const
{
    return calls(QStringLiteral("systemctl.log"));
}

QList<QStringList> SchedulerStandIns::crontabCalls() const
{
    return calls(QStringLiteral("crontab.log"));
}

// The scripts append with ">>", so the next call makes a new log.
void SchedulerStandIns::clearCalls()
{
    QFile::remove(m_dir.filePath(QStringLiteral("systemctl.log")));
    QFile::remove(m_dir.filePath(QStringLiteral("crontab.log")));
}

bool SchedulerStandIns::isEnabled(const QString &unit) const
{
    // This is the same marker that the script's enable, disable and is-enabled verbs create,
    // remove and test.
    return QFileInfo::exists(m_dir.filePath(QStringLiteral("enabled/") + unit));
}

void SchedulerStandIns::setEnabled(const QString &unit)
{
    writeFile(m_dir.filePath(QStringLiteral("enabled/") + unit), QByteArray());
}

bool SchedulerStandIns::hasCrontab() const
{
    return QFileInfo::exists(m_dir.filePath(QStringLiteral("crontab.txt")));
}

QByteArray SchedulerStandIns::crontab() const
{
    return readFile(m_dir.filePath(QStringLiteral("crontab.txt")));
}

void SchedulerStandIns::setCrontab(const QByteArray &text)
{
    writeFile(m_dir.filePath(QStringLiteral("crontab.txt")), text);
}

int verifyUnits(const QStringList &unitFiles, QString *output)
{
    QProcess process;
    // Merged channels put both stdout and stderr into the output string that is returned.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("systemd-analyze"),
                  QStringList{QStringLiteral("--user"), QStringLiteral("verify")} + unitFiles);
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        *output = process.errorString();
        return -1;
    }
    *output = QString::fromUtf8(process.readAll());
    // A crash gives -1, the same as a failure to start or a run longer than the 60-second limit.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Only the time is set; repeat and the other fields keep the defaults of BackupSchedule.
BackupSchedule dailyAt(int hour, int minute)
{
    BackupSchedule schedule;
    schedule.at = QTime(hour, minute);
    return schedule;
}

BackupSchedule weeklyAt(int days, int hour, int minute)
{
    BackupSchedule schedule = dailyAt(hour, minute);
    schedule.repeat = BackupSchedule::Repeat::Weekly;
    schedule.weekdays = days;
    return schedule;
}

BackupSchedule everyHoursAt(int hours, int hour, int minute)
{
    BackupSchedule schedule = dailyAt(hour, minute);
    schedule.repeat = BackupSchedule::Repeat::Hourly;
    schedule.everyHours = hours;
    return schedule;
}
