/*
 * Manages one project's systemd user timer as an instance of template units kept in a Qt resource,
 * plus two drop-in files of the instance. The instance name comes from systemd-escape and is
 * cached, and every unit name and drop-in path is built from it. install writes the missing
 * templates and both drop-ins, saving each file's old content first, then runs daemon-reload,
 * enable and restart, undoing every write if a step fails. read and remove look at the drop-in
 * files on disk and ask systemctl only when a user manager answers.
 */
#include "platform/systemdtimerschedule.h"

#include "platform/commandrunner.h"
#include "settings/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initSystemdUnits()
{
    // resourceText calls this before each read, so the ":/systemd/" files are registered whatever
    // the order of startup.
    Q_INIT_RESOURCE(systemdunits);
}

namespace {
const QLatin1String kUnitPrefix("vaultwise-backup@");

QString resourceText(const QString &name)
{
    initSystemdUnits();
    QFile file(QStringLiteral(":/systemd/") + name);
    // An unreadable resource gives an empty string, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The value of the last "OnCalendar=" line with a value.
QString lastCalendar(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString calendar;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Later lines win and empty values are skipped: "OnCalendar=" followed by
        // "OnCalendar=daily", as the drop-ins write it, yields "daily".
        if (trimmed.startsWith(QLatin1String("OnCalendar="))) {
            // mid(11) drops the eleven characters of "OnCalendar=".
            const QString value = trimmed.mid(11).trimmed();
            if (!value.isEmpty())
                calendar = value;
        }
    }
    return calendar;
}

// A file's content before a change, to put back when the change fails.
struct SavedFile
{
    QString path;
    std::optional<QByteArray> bytes; // none: the file did not exist

    static SavedFile of(const QString &path)
    {
        // Any failure to open counts as absence, so restore then removes the path instead of
        // rewriting it.
        SavedFile saved{path, std::nullopt};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            saved.bytes = file.readAll();
        return saved;
    }
    void restore() const
    {
        if (bytes) {
            QString ignored;
            // Errors of a restore are dropped: it runs only after a failure, and the caller
            // reports that first error.
            AtomicFile::write(path, *bytes, &ignored);
        } else {
            // Removing the file first lets rmdir take away a ".d" folder that the failed change
            // created.
            QFile::remove(path);
            QDir().rmdir(QFileInfo(path).absolutePath()); // only when empty
        }
    }
};

bool writeUnitFile(const QString &path, const QString &text, QString *errorText)
{
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *errorText = SystemdTimerSchedule::tr("The folder %1 cannot be made.")
                         .arg(QFileInfo(path).absolutePath());
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, text.toUtf8(), &error)) {
        *errorText = SystemdTimerSchedule::tr("%1 cannot be written: %2").arg(path, error);
        return false;
    }
    return true;
}
} // namespace

SystemdTimerSchedule::SystemdTimerSchedule(const QString &program, const QString &projectName,
                                           const QString &unitFolder)
    : m_program(program), m_projectName(projectName), m_unitFolder(unitFolder)
{}

QString SystemdTimerSchedule::defaultUnitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/systemd/user");
}

bool SystemdTimerSchedule::isRunning()
{
    // "offline" (no manager), or an error text when the bus is not there.
    const CommandResult result =
        CommandRunner::run(QStringLiteral("systemctl"),
                           {QStringLiteral("--user"), QStringLiteral("is-system-running")});
    const QByteArray state = result.output.trimmed();
    // The exit status is not consulted, only whether the command started and finished and which
    // state it printed.
    return result.started && result.finished &&
           (state == "running" || state == "degraded" || state == "starting" ||
            state == "initializing" || state == "maintenance");
}

bool SystemdTimerSchedule::instanceName(QString *name, QString *errorText)
{
    // systemd-escape runs once per object; a failure leaves the cache empty, so the next call
    // tries again.
    if (m_instance.isEmpty()) {
        // "--" keeps a project name beginning with "-" from being taken for an option.
        const CommandResult result = CommandRunner::run(QStringLiteral("systemd-escape"),
                                                        {QStringLiteral("--"), m_projectName});
        const QString escaped = QString::fromUtf8(result.output).trimmed();
        // Empty output counts as a failure even with a successful exit, because every unit name
        // would then be the bare prefix.
        if (!result.succeeded() || escaped.isEmpty()) {
            *errorText = tr("The project name cannot be made into a unit name: %1")
                             .arg(result.failureText());
            return false;
        }
        m_instance = escaped;
    }
    *name = m_instance;
    return true;
}

QString SystemdTimerSchedule::timerUnit()
{
    QString instance;
    QString ignored;
    // The error text is discarded; read, install and remove call instanceName themselves first to
    // get the reason.
    return instanceName(&instance, &ignored) ? kUnitPrefix + instance + QStringLiteral(".timer")
                                             : QString();
}

QString SystemdTimerSchedule::serviceUnit()
{
    QString instance;
    QString ignored;
    return instanceName(&instance, &ignored) ? kUnitPrefix + instance + QStringLiteral(".service")
                                             : QString();
}

QString SystemdTimerSchedule::templateServiceFile() const
{
    // Template names have nothing after "@", e.g. <folder>/vaultwise-backup@.service.
    return m_unitFolder + QLatin1Char('/') + kUnitPrefix + QStringLiteral(".service");
}

QString SystemdTimerSchedule::templateTimerFile() const
{
    return m_unitFolder + QLatin1Char('/') + kUnitPrefix + QStringLiteral(".timer");
}

QString SystemdTimerSchedule::programDropInFile()
{
    return m_unitFolder + QLatin1Char('/') + serviceUnit() + QStringLiteral(".d/program.conf");
}

QString SystemdTimerSchedule::scheduleDropInFile()
{
    return m_unitFolder + QLatin1Char('/') + timerUnit() + QStringLiteral(".d/schedule.conf");
}

QString SystemdTimerSchedule::execStart(const QString &program)
{
    // The program as one quoted word: backslash and quote escaped, and "%"
    // doubled, which systemd would otherwise take for a specifier. %I is the
    // instance name unescaped, i.e. the project's name.
    QString quoted = program;
    // Backslashes are doubled first so that the backslashes added before quotes are not doubled
    // again; e.g. /opt/a%b"c becomes /opt/a%%b\"c.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" -b%I");
}

QString SystemdTimerSchedule::templateService(const QString &program)
{
    QStringList lines =
        resourceText(QStringLiteral("vaultwise-backup@.service")).split(QLatin1Char('\n'));
    // Every line beginning "ExecStart=" gets the program; the others stay as in the resource, and
    // splitting and joining on "\n" keeps the line breaks.
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("ExecStart=")))
            line = QStringLiteral("ExecStart=") + execStart(program);
    }
    return lines.join(QLatin1Char('\n'));
}

QString SystemdTimerSchedule::templateTimer()
{
    return resourceText(QStringLiteral("vaultwise-backup@.timer"));
}

QString SystemdTimerSchedule::programDropIn(const QString &program)
{
    // The empty "ExecStart=" clears the template's command, so the next line replaces it instead
    // of adding a second one.
    return QStringLiteral("# Written by Vaultwise's Schedule dialog: the program that backs up\n"
                          "# this project.\n"
                          "[Service]\n"
                          "ExecStart=\n"
                          "ExecStart=") +
           execStart(program) + QLatin1Char('\n');
}

QString SystemdTimerSchedule::scheduleDropIn(const BackupSchedule &schedule)
{
    // As with ExecStart, the empty "OnCalendar=" clears the template's calendar, so only this
    // schedule triggers the timer.
    return QStringLiteral(
               "# Written by Vaultwise's Schedule dialog, which changes and removes it.\n"
               "[Timer]\n"
               "OnCalendar=\n"
               "OnCalendar=") +
           schedule.onCalendar() + QLatin1Char('\n');
}

bool SystemdTimerSchedule::systemctl(const QStringList &arguments, QString *errorText)
{
    // Every call gets "--user"; the caller's arguments follow it.
    return CommandRunner::succeeds(QStringLiteral("systemctl"),
                                   QStringList{QStringLiteral("--user")} + arguments, QByteArray(),
                                   errorText);
}

bool SystemdTimerSchedule::read(ScheduleState *state, QString *errorText)
{
    *state = ScheduleState();
    QString instance;
    if (!instanceName(&instance, errorText))
        return false;
    // An own schedule is recognised by the drop-in file alone, whether or not a manager runs.
    const bool ownSchedule = QFileInfo::exists(scheduleDropInFile());
    bool enabled = false;
    // Without a running manager the timer is reported as disabled.
    if (isRunning()) {
        // "disabled" ends with exit code 1: an answer, not a failure.
        const CommandResult result = CommandRunner::run(
            QStringLiteral("systemctl"),
            {QStringLiteral("--user"), QStringLiteral("is-enabled"), timerUnit()});
        const QByteArray answer = result.output.trimmed();
        enabled = answer == "enabled" || answer == "enabled-runtime";
    }
    // Neither a drop-in nor an enabled timer means nothing is set up: the state stays Place::None
    // and the call still succeeds.
    if (!ownSchedule && !enabled)
        return true;
    state->place = ScheduleState::Place::SystemdTimer;
    state->enabled = enabled;
    // A timer enabled by hand without the dialog runs on the template's calendar.
    state->text = lastCalendar(ownSchedule ? scheduleDropInFile() : templateTimerFile());
    // understood takes fromOnCalendar's answer; text keeps the raw calendar either way.
    state->understood = BackupSchedule::fromOnCalendar(state->text, &state->schedule);
    return true;
}

bool SystemdTimerSchedule::install(const BackupSchedule &schedule, QString *errorText)
{
    if (!schedule.isValid()) {
        *errorText = schedule.problem();
        return false;
    }
    // systemd refuses these in the name of the program a unit starts.
    static const QRegularExpression refused(QStringLiteral("[\"'\\\\[:cntrl:]]"));
    // The class matches a double or single quote, a backslash or any control character.
    if (m_program.contains(refused)) {
        *errorText = tr("systemd cannot start a program whose path holds a quote, a backslash or "
                        "a control character: %1. Install Vaultwise in another folder.")
                         .arg(m_program);
        return false;
    }
    QString instance;
    // Resolving the instance first means the drop-in paths built below contain it.
    if (!instanceName(&instance, errorText))
        return false;
    struct Change
    {
        QString path;
        QString text;
    };
    QList<Change> changes;
    // The templates are the user's once they exist.
    if (!QFileInfo::exists(templateServiceFile()))
        changes.append({templateServiceFile(), templateService(m_program)});
    if (!QFileInfo::exists(templateTimerFile()))
        changes.append({templateTimerFile(), templateTimer()});
    // Both drop-ins are written on every install, so a new program path or schedule needs only
    // another install.
    changes.append({programDropInFile(), programDropIn(m_program)});
    changes.append({scheduleDropInFile(), scheduleDropIn(schedule)});

    ScheduleState before;
    QString ignored;
    // This decides below whether a failed install disables the timer again; a failed read counts
    // as not enabled.
    const bool wasEnabled = read(&before, &ignored) && before.enabled;
    QList<SavedFile> saved;
    // Restores in reverse of the order written, covering only the files touched so far.
    const auto undo = [&saved]() {
        for (auto it = saved.crbegin(); it != saved.crend(); ++it)
            it->restore();
    };
    for (const Change &change : changes) {
        saved.append(SavedFile::of(change.path));
        // The failing file is already in saved, so undo also puts it back or removes it; files
        // after it were never touched.
        if (!writeUnitFile(change.path, change.text, errorText)) {
            undo();
            return false;
        }
    }
    const QString timer = timerUnit();
    bool enabled = false;
    // The three steps run in order and stop at the first failure; enabled records whether enable
    // succeeded, telling a restart failure from an enable failure.
    if (systemctl({QStringLiteral("daemon-reload")}, errorText) &&
        (enabled = systemctl({QStringLiteral("enable"), timer}, errorText)) &&
        systemctl({QStringLiteral("restart"), timer}, errorText))
        return true;
    // Only a timer this call enabled is disabled and stopped again; one enabled before stays
    // enabled, matching the restored files.
    if (enabled && !wasEnabled)
        systemctl({QStringLiteral("disable"), QStringLiteral("--now"), timer}, &ignored);
    undo();
    // A second reload makes systemd see the restored files; its error is ignored because errorText
    // already holds the first failure.
    systemctl({QStringLiteral("daemon-reload")}, &ignored);
    return false;
}

bool SystemdTimerSchedule::remove(QString *errorText)
{
    QString instance;
    if (!instanceName(&instance, errorText))
        return false;
    const QString timer = timerUnit();
    const bool running = isRunning();
    // Without a manager the timer cannot be disabled, so removal is refused while its link under
    // timers.target.wants exists; without that link the drop-ins go anyway.
    if (running) {
        if (!systemctl({QStringLiteral("disable"), QStringLiteral("--now"), timer}, errorText))
            return false;
    } else if (QFileInfo::exists(m_unitFolder + QStringLiteral("/timers.target.wants/") + timer)) {
        *errorText =
            tr("The timer %1 is enabled, but no user systemd is running to disable it.").arg(timer);
        return false;
    }
    // A drop-in that is already gone is skipped, so remove succeeds when nothing was set up.
    for (const QString &path : {programDropInFile(), scheduleDropInFile()}) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            *errorText = tr("%1 cannot be removed.").arg(path);
            return false;
        }
        QDir().rmdir(QFileInfo(path).absolutePath()); // only when empty
    }
    // The reload runs only with a running manager; without one, success means the files are gone.
    return !running || systemctl({QStringLiteral("daemon-reload")}, errorText);
}
