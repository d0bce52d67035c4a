/*
 * Keeps one project's backup entry in the user's crontab as two lines: a marker comment with the
 * project's name, then the cron line that runs the program with "-b" and that name. Each change
 * reads the whole table with "crontab -l", edits the text in memory and writes it all back with
 * "crontab -", so other entries keep their text. entryIndex finds the entry from the marker and
 * the quoted argument that ends the next line; read, install and remove all use it.
 */
#include "platform/crontabschedule.h"

#include "platform/commandrunner.h"

#include <QStandardPaths>

CrontabSchedule::CrontabSchedule(const QString &program, const QString &projectName)
    : m_program(program), m_projectName(projectName)
{}

bool CrontabSchedule::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("crontab")).isEmpty();
}

QString CrontabSchedule::marker() const
{
    return QStringLiteral("# Vaultwise backup of project ") + m_projectName;
}

QString CrontabSchedule::shellWord(const QString &text)
{
    QString word = text;
    // The shell has no escape inside single quotes, so each quote closes the quoted part, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // cron ends the command at a "%" and makes "\%" a "%"; its backslash
    // also takes the character after it as it is, so "\\%" would end the
    // command. Each "%" therefore stands outside the quotes, as "\%" after
    // a closing quote.
    word.replace(QLatin1Char('%'), QStringLiteral("'\\%'"));
    // "50%" becomes '50'\%'', where the empty quotes at the end are harmless.
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

QString CrontabSchedule::line(const BackupSchedule &schedule) const
{
    // cron gives its commands no session: with the user's runtime folder a
    // failed run still finds the session bus there for its notification.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The variable is set on the line only when the installing process has it; otherwise the
    // command gets no environment prefix.
    const QString environment = runtime.isEmpty() ? QString()
                                                  : QStringLiteral("XDG_RUNTIME_DIR=") +
                                                        shellWord(runtime) + QLatin1Char(' ');
    // For a daily 02:30 run of a project named Home, the line is "30 2 * * * " followed by the
    // quoted program and '-bHome'.
    return schedule.cronFields() + QLatin1Char(' ') + environment + shellWord(m_program) +
           QLatin1Char(' ') + shellWord(QStringLiteral("-b") + m_projectName);
}

int CrontabSchedule::entryIndex(const QStringList &lines) const
{
    const QString argument = QLatin1Char(' ') + shellWord(QStringLiteral("-b") + m_projectName);
    // Only a marker directly above a line that ends with this project's argument counts, and the
    // loop stops one line early because the marker needs a line after it. The result is the index
    // of the command line, with the marker one above.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == marker() && lines[i + 1].endsWith(argument))
            return i + 1;
    }
    return -1;
}

QString CrontabSchedule::withoutEntry(const QString &crontab) const
{
    QStringList lines = crontab.split(QLatin1Char('\n'));
    const int index = entryIndex(lines);
    if (index < 0)
        return crontab;
    // Removes both the marker and the command line.
    lines.remove(index - 1, 2);
    return lines.join(QLatin1Char('\n'));
}

QString CrontabSchedule::withEntry(const QString &crontab, const BackupSchedule &schedule) const
{
    QStringList lines = crontab.split(QLatin1Char('\n'));
    const int index = entryIndex(lines);
    if (index >= 0) {
        // An existing entry keeps its place; only its command line is rewritten.
        lines[index] = line(schedule);
        return lines.join(QLatin1Char('\n'));
    }
    QString text = crontab;
    // cron ignores a last line without its line end.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // A new entry goes at the end, and a line end follows it.
    return text + marker() + QLatin1Char('\n') + line(schedule) + QLatin1Char('\n');
}

bool CrontabSchedule::findEntry(const QString &crontab, QString *fields) const
{
    const QStringList lines = crontab.split(QLatin1Char('\n'));
    const int index = entryIndex(lines);
    if (index < 0)
        return false;
    // The first five words are the time fields, which read passes to fromCronFields.
    const QStringList words = lines[index].simplified().split(QLatin1Char(' '));
    *fields = words.mid(0, 5).join(QLatin1Char(' '));
    return true;
}

bool CrontabSchedule::hasUsableName(QString *errorText) const
{
    // A line end in the name would end the crontab line.
    if (m_projectName.contains(QLatin1Char('\n')) || m_projectName.contains(QLatin1Char('\r'))) {
        *errorText = tr("A project name with a line break cannot go into a crontab.");
        return false;
    }
    return true;
}

bool CrontabSchedule::current(QString *crontab, QString *errorText)
{
    const CommandResult result =
        CommandRunner::run(QStringLiteral("crontab"), {QStringLiteral("-l")});
    if (result.succeeded()) {
        *crontab = QString::fromLocal8Bit(result.output);
        return true;
    }
    // For a user with no crontab, "crontab -l" ends non-zero and its error text starts with "no
    // crontab for". That case counts as an empty table, so install can create one.
    if (result.started && result.finished && result.output.isEmpty() &&
        result.errors.startsWith("no crontab for")) {
        crontab->clear();
        return true;
    }
    *errorText =
        tr("Your crontab cannot be read, so it is left as it is: %1").arg(result.failureText());
    return false;
}

bool CrontabSchedule::replace(const QString &crontab, QString *errorText)
{
    QString reason;
    // "-" makes crontab take the new table from standard input, and that table replaces the whole
    // current one.
    if (CommandRunner::succeeds(QStringLiteral("crontab"), {QStringLiteral("-")},
                                crontab.toLocal8Bit(), &reason))
        return true;
    *errorText = tr("The crontab was not changed: %1").arg(reason);
    return false;
}

bool CrontabSchedule::read(ScheduleState *state, QString *errorText)
{
    *state = ScheduleState();
    QString crontab;
    if (!current(&crontab, errorText))
        return false;
    QString fields;
    if (!findEntry(crontab, &fields))
        return true;
    state->place = ScheduleState::Place::Crontab;
    state->enabled = true;
    state->text = fields;
    // An entry edited by hand into another shape still counts as installed, with understood false
    // and the raw fields kept in text.
    state->understood = BackupSchedule::fromCronFields(fields, &state->schedule);
    return true;
}

bool CrontabSchedule::install(const BackupSchedule &schedule, QString *errorText)
{
    if (!schedule.isValid()) {
        *errorText = schedule.problem();
        return false;
    }
    QString crontab;
    // The name is checked before the crontab is read, so a name with a line break leads to no
    // crontab call.
    if (!hasUsableName(errorText) || !current(&crontab, errorText))
        return false;
    return replace(withEntry(crontab, schedule), errorText);
}

bool CrontabSchedule::remove(QString *errorText)
{
    QString crontab;
    if (!current(&crontab, errorText))
        return false;
    const QString without = withoutEntry(crontab);
    // The table is written back only when it held the entry; without one, crontab is not run a
    // second time.
    return without == crontab || replace(without, errorText);
}
