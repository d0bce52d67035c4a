#pragma once

#include "platform/backupschedule.h"
#include "platform/schedulestate.h"

#include <QCoreApplication>
#include <QString>

// A project's backup as a line in the user's crontab, where no user systemd
// runs. The line follows a comment that names the project, so that it is
// found, changed and removed again; every other line of the crontab stays
// as it was. The crontab is read with "crontab -l" and installed with
// "crontab -".
class CrontabSchedule final
{
    Q_DECLARE_TR_FUNCTIONS(CrontabSchedule)
public:
    CrontabSchedule(const QString &program, const QString &projectName);

    // A crontab program is on PATH.
    static bool isAvailable();

    // "# Vaultwise backup of project <name>"
    QString marker() const;
    // The entry: time fields, the XDG_RUNTIME_DIR this program runs with,
    // then the program and "-b<name>", quoted for the shell, with "%"
    // escaped (cron would end the command there).
    QString line(const BackupSchedule &schedule) const;

    // The crontab text with the project's entry set to `schedule` (replacing
    // one that is there, or added at the end) or taken out.
    QString withEntry(const QString &crontab, const BackupSchedule &schedule) const;
    QString withoutEntry(const QString &crontab) const;
    // The time fields of the project's entry; false when there is none.
    bool findEntry(const QString &crontab, QString *fields) const;

    bool read(ScheduleState *state, QString *errorText);
    bool install(const BackupSchedule &schedule, QString *errorText);
    bool remove(QString *errorText);

private:
    // The index of the entry's line in `lines` (after the marker); -1 if none.
    int entryIndex(const QStringList &lines) const;
    bool hasUsableName(QString *errorText) const;
    static QString shellWord(const QString &text);
    // False (never an empty crontab) when "crontab -l" failed for another
    // reason than that the user has none: installing then would lose lines.
    static bool current(QString *crontab, QString *errorText);
    static bool replace(const QString &crontab, QString *errorText);

    QString m_program;
    QString m_projectName;
};
