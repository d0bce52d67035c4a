/*
 * Routes one project's schedule to the systemd timer or the crontab. Each call starts with
 * usesSystemd(), and crontab work happens only where CrontabSchedule::isAvailable() says so. A
 * missing cron is no error except for install without systemd, the one case with nothing to
 * schedule on.
 */
#include "platform/projectschedule.h"

ProjectSchedule::ProjectSchedule(const QString &program, const QString &projectName,
                                 const QString &unitFolder)
    : m_systemd(program, projectName, unitFolder), m_crontab(program, projectName)
{}

bool ProjectSchedule::usesSystemd()
{
    // Only the first call runs the systemctl probe; the optional then holds its answer for every
    // later call.
    if (!m_systemdRunning)
        m_systemdRunning = SystemdTimerSchedule::isRunning();
    return *m_systemdRunning;
}

bool ProjectSchedule::read(ScheduleState *state, QString *errorText)
{
    *state = ScheduleState();
    if (usesSystemd()) {
        if (!m_systemd.read(state, errorText))
            return false;
        if (state->exists())
            return true;
    }
    // Reached without systemd, or when no timer exists; where cron is missing too, the empty state
    // set at the start stands and read succeeds.
    return !CrontabSchedule::isAvailable() || m_crontab.read(state, errorText);
}

bool ProjectSchedule::install(const BackupSchedule &schedule, QString *errorText)
{
    if (usesSystemd()) {
        if (!m_systemd.install(schedule, errorText))
            return false;
        return !CrontabSchedule::isAvailable() || m_crontab.remove(errorText);
    }
    if (!CrontabSchedule::isAvailable()) {
        *errorText = tr("Neither a user systemd nor cron runs here, so nothing can start a backup "
                        "on time. Install the package cron, or log in to a session with systemd.");
        return false;
    }
    return m_crontab.install(schedule, errorText);
}

bool ProjectSchedule::remove(QString *errorText)
{
    if (usesSystemd() && !m_systemd.remove(errorText))
        return false;
    return !CrontabSchedule::isAvailable() || m_crontab.remove(errorText);
}
