#pragma once

#include "history/backuphistory.h"
#include "platform/backupschedule.h"
#include "platform/schedulestate.h"

#include <QDialog>
#include <QList>
#include <memory>

class ProjectSchedule;
class Prompter;
class QCheckBox;

namespace Ui {
class ScheduleDialog;
}

// The project's unattended backup: whether a schedule exists, where (systemd
// user timer or crontab), when it runs next and how the last backup ended;
// daily, weekly on chosen days or every few hours at a time of day. Set
// Schedule sets it up or changes it, Remove Schedule takes it away. The
// decisions and the work are ProjectSchedule's; this dialog presents them.
class ScheduleDialog final : public QDialog
{
    Q_OBJECT
public:
    // `schedule` and `prompter` must outlive the dialog. `history` gives the
    // last run of `projectFile`; `unsavedChanges` says that the project in
    // the window differs from its file, which is what a scheduled run reads.
    ScheduleDialog(ProjectSchedule *schedule, const BackupHistory &history,
                   const QString &projectFile, bool unsavedChanges, Prompter *prompter,
                   QWidget *parent = nullptr);
    ~ScheduleDialog() override;

    // What the controls describe.
    BackupSchedule chosenSchedule() const;
    // The schedule in words ("every day at 02:30").
    static QString describe(const BackupSchedule &schedule);
    // "Mon" to "Sun" (1 to 7) in the program's language, which need not be
    // the system's.
    static QString dayName(int dayOfWeek);

private slots:
    void onSet();
    void onRemove();
    void onHelp();
    // Enables the controls of the chosen repetition and shows the crontab
    // line they give.
    void showChoice();

private:
    // Reads the schedule and the last run again and shows them.
    void refresh();
    void showSchedule(const BackupSchedule &schedule);
    void showLastRun();

    std::unique_ptr<Ui::ScheduleDialog> m_ui;
    QList<QCheckBox *> m_days; // Monday first
    ProjectSchedule *m_schedule;
    BackupHistory m_history;
    QString m_projectFile;
    Prompter *m_prompter;
    ScheduleState m_state;
};
