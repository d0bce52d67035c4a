/*
 * Shows and edits the project's unattended backup schedule. Each control change runs showChoice,
 * which builds a BackupSchedule from the controls through chosenSchedule, shows its crontab line
 * or its problem, and enables Set only for a valid schedule. refresh reads the installed schedule
 * into m_state through ProjectSchedule, describes it, shows the next run and loads an understood
 * schedule into the controls. onSet and onRemove call install or remove and then refresh, whatever
 * the outcome. showLastRun reads the newest history record once.
 */
#include "ui/scheduledialog.h"

#include "history/historytext.h"
#include "platform/projectschedule.h"
#include "ui/helppage.h"
#include "ui/prompter.h"
#include "ui_scheduledialog.h"

#include <QCheckBox>

ScheduleDialog::ScheduleDialog(ProjectSchedule *schedule, const BackupHistory &history,
                               const QString &projectFile, bool unsavedChanges, Prompter *prompter,
                               QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ScheduleDialog>()), m_schedule(schedule),
      m_history(history), m_projectFile(projectFile), m_prompter(prompter)
{
    m_ui->setupUi(this);
    // The day boxes are made here in order, so day 1 (Monday) sits at index 0; chosenSchedule and
    // showSchedule rely on m_days[day - 1].
    for (int day = 1; day <= 7; ++day) {
        auto *box = new QCheckBox(dayName(day), this);
        box->setObjectName(QStringLiteral("cbDay%1").arg(day));
        m_ui->weekdayLayout->addWidget(box);
        m_days << box;
        connect(box, &QCheckBox::toggled, this, &ScheduleDialog::showChoice);
    }
    m_ui->weekdayLayout->addStretch();
    // Each item carries its hour count as data, and chosenSchedule and showSchedule use that data
    // rather than the text.
    for (int hours : BackupSchedule::hourIntervals())
        m_ui->cmbHours->addItem(QString::number(hours), hours);
    m_ui->labelUnsaved->setVisible(unsavedChanges);
    // The crontab line field is hidden for systemd, though showChoice still fills it.
    const bool crontab = !m_schedule->usesSystemd();
    m_ui->labelCrontab->setVisible(crontab);
    m_ui->editCrontabLine->setVisible(crontab);

    connect(m_ui->rbDaily, &QRadioButton::toggled, this, &ScheduleDialog::showChoice);
    connect(m_ui->rbWeekly, &QRadioButton::toggled, this, &ScheduleDialog::showChoice);
    connect(m_ui->rbHourly, &QRadioButton::toggled, this, &ScheduleDialog::showChoice);
    connect(m_ui->cmbHours, &QComboBox::currentIndexChanged, this, &ScheduleDialog::showChoice);
    connect(m_ui->timeAt, &QTimeEdit::timeChanged, this, &ScheduleDialog::showChoice);
    connect(m_ui->btnSet, &QPushButton::clicked, this, &ScheduleDialog::onSet);
    connect(m_ui->btnRemove, &QPushButton::clicked, this, &ScheduleDialog::onRemove);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, &ScheduleDialog::onHelp);

    // The controls start from a default schedule, so they show something when nothing is installed
    // or the schedule can't be read. refresh then replaces it with an understood installed
    // schedule.
    showSchedule(BackupSchedule());
    refresh();
    // showLastRun is called only here, so Set and Remove do not update the last-run line.
    showLastRun();
}

ScheduleDialog::~ScheduleDialog() = default;

BackupSchedule ScheduleDialog::chosenSchedule() const
{
    // When Daily is chosen, repeat keeps the value a default BackupSchedule has. The time applies
    // to every kind, days only to Weekly and hours only to Hourly.
    BackupSchedule schedule;
    schedule.at = m_ui->timeAt->time();
    if (m_ui->rbWeekly->isChecked()) {
        schedule.repeat = BackupSchedule::Repeat::Weekly;
        for (int day = 1; day <= 7; ++day) {
            if (m_days[day - 1]->isChecked())
                schedule.weekdays |= BackupSchedule::weekdayBit(day);
        }
    } else if (m_ui->rbHourly->isChecked()) {
        schedule.repeat = BackupSchedule::Repeat::Hourly;
        schedule.everyHours = m_ui->cmbHours->currentData().toInt();
    }
    return schedule.normalized();
}

// Any value outside 1 to 7 gives an empty string.
QString ScheduleDialog::dayName(int dayOfWeek)
{
    switch (dayOfWeek) {
    case 1:
        return tr("Mon");
    case 2:
        return tr("Tue");
    case 3:
        return tr("Wed");
    case 4:
        return tr("Thu");
    case 5:
        return tr("Fri");
    case 6:
        return tr("Sat");
    case 7:
        return tr("Sun");
    }
    return QString();
}

QString ScheduleDialog::describe(const BackupSchedule &schedule)
{
    // The schedule is normalized first, so the text matches what chosenSchedule would produce.
    // Hourly with 6 hours at 02:30 gives "every 6 hours, at 02:30 and so on", and Weekly on Monday
    // and Friday at 07:00 gives "every Mon, Fri at 07:00".
    const BackupSchedule s = schedule.normalized();
    const QString time = s.at.toString(QStringLiteral("HH:mm"));
    switch (s.repeat) {
    case BackupSchedule::Repeat::Daily:
        return tr("every day at %1").arg(time);
    case BackupSchedule::Repeat::Weekly: {
        QStringList days;
        for (int day = 1; day <= 7; ++day) {
            if (s.weekdays & BackupSchedule::weekdayBit(day))
                days << dayName(day);
        }
        return tr("every %1 at %2").arg(days.join(QStringLiteral(", ")), time);
    }
    case BackupSchedule::Repeat::Hourly:
        return tr("every %1 hours, at %2 and so on").arg(s.everyHours).arg(time);
    }
    return QString();
}

void ScheduleDialog::showSchedule(const BackupSchedule &schedule)
{
    const BackupSchedule s = schedule.normalized();
    m_ui->rbDaily->setChecked(s.repeat == BackupSchedule::Repeat::Daily);
    m_ui->rbWeekly->setChecked(s.repeat == BackupSchedule::Repeat::Weekly);
    m_ui->rbHourly->setChecked(s.repeat == BackupSchedule::Repeat::Hourly);
    for (int day = 1; day <= 7; ++day)
        m_days[day - 1]->setChecked(s.weekdays & BackupSchedule::weekdayBit(day));
    const int index = m_ui->cmbHours->findData(s.everyHours);
    // An hour count the combo does not offer, such as 5, falls back to the entry whose data is 6.
    // If 6 were missing too, findData gives -1 and the combo is left without a selection.
    m_ui->cmbHours->setCurrentIndex(index < 0 ? m_ui->cmbHours->findData(6) : index);
    m_ui->timeAt->setTime(s.at);
    // Called directly because setters that change nothing emit no signal, and the enabled states
    // and crontab line must still match the controls.
    showChoice();
}

void ScheduleDialog::showChoice()
{
    const bool weekly = m_ui->rbWeekly->isChecked();
    for (QCheckBox *box : std::as_const(m_days))
        box->setEnabled(weekly);
    m_ui->cmbHours->setEnabled(m_ui->rbHourly->isChecked());
    const BackupSchedule schedule = chosenSchedule();
    // An invalid schedule shows its problem text in place of a crontab line.
    m_ui->editCrontabLine->setText(schedule.isValid() ? m_schedule->crontabLine(schedule)
                                                      : schedule.problem());
    // A long line is scrolled back to its start.
    m_ui->editCrontabLine->setCursorPosition(0); // the time fields first
    m_ui->btnSet->setEnabled(schedule.isValid());
}

void ScheduleDialog::refresh()
{
    QString error;
    // A failed read resets m_state, so the later checks see no schedule and Remove is disabled.
    if (!m_schedule->read(&m_state, &error)) {
        m_state = ScheduleState();
        m_ui->labelState->setText(tr("The schedule cannot be read: %1").arg(error));
    } else if (!m_state.exists()) {
        m_ui->labelState->setText(tr("None. This project is backed up only when you start it."));
    } else {
        // A calendar the code does not understand is shown as its raw text and leaves the controls
        // as they were.
        const QString when = m_state.understood ? describe(m_state.schedule)
                                                : tr("on the calendar \"%1\"").arg(m_state.text);
        QString text = m_state.place == ScheduleState::Place::SystemdTimer
                           ? tr("A systemd user timer backs this project up %1.").arg(when)
                           : tr("A line in your crontab backs this project up %1.").arg(when);
        if (!m_state.enabled)
            text += QLatin1Char(' ') +
                    tr("The timer is not enabled, so it does not run; Set Schedule enables it.");
        m_ui->labelState->setText(text);
        if (m_state.understood)
            showSchedule(m_state.schedule);
    }
    // A next run is computed from now only when the schedule exists, is enabled and is understood.
    const bool runs = m_state.exists() && m_state.enabled && m_state.understood;
    m_ui->labelNextRun->setText(
        runs ? HistoryText::timeText(m_state.schedule.nextRun(QDateTime::currentDateTime()))
             : tr("none"));
    // Remove stays enabled for any existing schedule, including a disabled or unreadable-calendar
    // one.
    m_ui->btnRemove->setEnabled(m_state.exists());
}

void ScheduleDialog::showLastRun()
{
    QList<BackupRun> runs;
    QString error;
    // The history is asked with 1 as the count argument, and the first run returned is shown.
    if (!m_history.runs(m_projectFile, 1, &runs, &error)) {
        m_ui->labelLastRun->setText(tr("The history cannot be read: %1").arg(error));
        return;
    }
    if (runs.isEmpty()) {
        m_ui->labelLastRun->setText(tr("none recorded yet"));
        return;
    }
    const BackupRun &run = runs.first();
    QString text = HistoryText::timeText(run.started) + QStringLiteral(": ") +
                   HistoryText::outcomeText(run.outcome);
    // The cause is added in parentheses only when it is not empty.
    if (!run.cause.isEmpty())
        text += QStringLiteral(" (") + run.cause + QLatin1Char(')');
    m_ui->labelLastRun->setText(text);
}

void ScheduleDialog::onSet()
{
    QString error;
    // The schedule installed is whatever the controls show now, and the error text goes with the
    // warning.
    if (!m_schedule->install(chosenSchedule(), &error)) {
        m_prompter->message(this, QMessageBox::Warning, tr("Schedule"),
                            tr("The schedule was not set."), QMessageBox::Ok, QMessageBox::Ok,
                            error);
    }
    // The dialog refreshes after success and after failure alike, so it shows what is really
    // installed.
    refresh();
}

void ScheduleDialog::onRemove()
{
    QString error;
    if (!m_schedule->remove(&error)) {
        m_prompter->message(this, QMessageBox::Warning, tr("Schedule"),
                            tr("The schedule was not removed."), QMessageBox::Ok, QMessageBox::Ok,
                            error);
    }
    refresh();
}

void ScheduleDialog::onHelp()
{
    HelpPage::open(this, m_prompter, QStringLiteral("tool.html"), QStringLiteral("schedule"));
}
