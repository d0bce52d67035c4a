#pragma once

#include "platform/backupschedule.h"
#include "platform/schedulestate.h"

#include <QCoreApplication>
#include <QString>

// A project's backup as an instance of the template units
// vaultwise-backup@.service and vaultwise-backup@.timer (docs/systemd/) in
// the user's systemd folder. The instance is the project's name escaped by
// systemd-escape (project names hold blanks and "/"). Two drop-ins belong
// to the instance and hold what is its own:
//   vaultwise-backup@<instance>.service.d/program.conf  the program to run
//   vaultwise-backup@<instance>.timer.d/schedule.conf   when it runs
// The template units are written when they are missing and kept as they are
// otherwise (a user may have changed them). The timer is enabled and started
// with "systemctl --user"; Persistent=true in the template runs a backup
// missed while the computer was off at the next start.
class SystemdTimerSchedule final
{
    Q_DECLARE_TR_FUNCTIONS(SystemdTimerSchedule)
public:
    // `unitFolder`: where user units go (defaultUnitFolder() outside tests).
    SystemdTimerSchedule(const QString &program, const QString &projectName,
                         const QString &unitFolder);

    // $XDG_CONFIG_HOME/systemd/user.
    static QString defaultUnitFolder();
    // A user systemd instance answers "systemctl --user".
    static bool isRunning();

    // The escaped instance name; false with a text when systemd-escape
    // could not make it.
    bool instanceName(QString *name, QString *errorText);
    // "vaultwise-backup@<instance>.timer"; empty when there is no instance name.
    QString timerUnit();
    QString serviceUnit();

    // What is set up for the project. False with a text when that could not
    // be learned.
    bool read(ScheduleState *state, QString *errorText);
    // Writes the units, reloads systemd, enables and (re)starts the timer.
    // On a failure every file is as it was before and the text says why.
    bool install(const BackupSchedule &schedule, QString *errorText);
    // Stops and disables the timer and removes the instance's drop-ins; the
    // template units stay for other projects.
    bool remove(QString *errorText);

    // The units' texts.
    static QString templateService(const QString &program);
    static QString templateTimer();
    static QString programDropIn(const QString &program);
    static QString scheduleDropIn(const BackupSchedule &schedule);
    // The paths of the four files.
    QString templateServiceFile() const;
    QString templateTimerFile() const;
    QString programDropInFile();
    QString scheduleDropInFile();

private:
    // The ExecStart= value that runs `program` with -b and the instance name.
    static QString execStart(const QString &program);
    static bool systemctl(const QStringList &arguments, QString *errorText);

    QString m_program;
    QString m_projectName;
    QString m_unitFolder;
    QString m_instance; // cached systemd-escape output
};
