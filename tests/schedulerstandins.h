#pragma once

#include "platform/backupschedule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Stand-ins for "systemctl" and "crontab" on PATH for as long as the object
// lives. Each records its arguments; systemctl answers is-system-running as
// set, keeps which timers are enabled, and fails a verb on request; crontab
// keeps one crontab in a file ("crontab -l", "crontab -").
class SchedulerStandIns final
{
public:
    SchedulerStandIns();
    ~SchedulerStandIns();

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }

    // "running" or "offline" for "systemctl --user is-system-running".
    void setSystemdRunning(bool running);
    // The next calls of the verb (daemon-reload, enable, restart, disable,
    // is-enabled) fail with exit code 1 and `message` on standard error.
    void failSystemctl(const QString &verb, const QString &message);
    void failCrontabList(const QString &message);
    void failCrontabInstall(const QString &message);

    // The arguments of every call so far, a list a call.
    QList<QStringList> systemctlCalls() const;
    QList<QStringList> crontabCalls() const;
    void clearCalls();
    bool isEnabled(const QString &unit) const;
    void setEnabled(const QString &unit);

    bool hasCrontab() const;
    QByteArray crontab() const;
    void setCrontab(const QByteArray &text);

private:
    QList<QStringList> calls(const QString &log) const;

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};

// Runs "systemd-analyze --user verify" on unit files (XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR as the test set them); its exit code, -1 when it could not
// run, and its output in `output`.
int verifyUnits(const QStringList &unitFiles, QString *output);

// Schedules for tests: every day, on `days` (bit 0 Monday) or every `hours`
// hours, at hour:minute.
BackupSchedule dailyAt(int hour, int minute);
BackupSchedule weeklyAt(int days, int hour, int minute);
BackupSchedule everyHoursAt(int hours, int hour, int minute);
