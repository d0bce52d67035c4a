#pragma once

#include "platform/backupschedule.h"
#include "platform/crontabschedule.h"
#include "platform/schedulestate.h"
#include "platform/systemdtimerschedule.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

// Where a project's unattended backup is scheduled: a systemd user timer
// where a user systemd runs, a line in the user's crontab otherwise. Reads,
// sets up, changes and removes it; the Schedule dialog only presents this.
class ProjectSchedule final
{
    Q_DECLARE_TR_FUNCTIONS(ProjectSchedule)
public:
    // `program` runs with "-b<projectName>"; `unitFolder` receives the units.
    ProjectSchedule(const QString &program, const QString &projectName,
                    const QString &unitFolder = SystemdTimerSchedule::defaultUnitFolder());

    // A user systemd runs here (asked once).
    bool usesSystemd();
    // The crontab line a schedule would get.
    QString crontabLine(const BackupSchedule &schedule) const { return m_crontab.line(schedule); }

    bool read(ScheduleState *state, QString *errorText);
    // Sets up or changes the schedule: the timer with systemd (a crontab line
    // of the project's goes then, so that it does not run twice), otherwise
    // the crontab line.
    bool install(const BackupSchedule &schedule, QString *errorText);
    bool remove(QString *errorText);

private:
    SystemdTimerSchedule m_systemd;
    CrontabSchedule m_crontab;
    std::optional<bool> m_systemdRunning;
};
