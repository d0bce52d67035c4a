#pragma once

#include "platform/backupschedule.h"

#include <QString>

// A project's schedule as found on the system.
struct ScheduleState
{
    enum class Place
    {
        None,
        SystemdTimer,
        Crontab
    };

    Place place = Place::None;
    // The timer is enabled (a crontab line always runs).
    bool enabled = false;
    // `schedule` holds what was found; false for a calendar or crontab line
    // in a form this program does not write (`text` then shows it).
    bool understood = false;
    BackupSchedule schedule;
    // The calendar event or the crontab time fields as found.
    QString text;

    bool exists() const { return place != Place::None; }
};
