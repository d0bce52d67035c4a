/*
 * Checks that ProjectSchedule keeps a project's backup schedule in per-user systemd timer units,
 * or in a line of the user's crontab when systemd is reported as not running, and that it reads,
 * changes and removes it there. init gives each test function a fresh TestHome and a fresh
 * m_standIns. m_standIns answers systemctl and crontab, records their calls, holds the enabled
 * timers and the crontab text, and can be told to fail a step. Systemd tests compare the sorted
 * files of the unit folder and the recorded systemctl calls, and check the written units with
 * systemd-analyze where it is installed. Crontab tests compare the whole crontab text, and one
 * runs a generated line's command through cronCommand and /bin/sh to see the exact arguments the
 * program gets.
 */
#include "platform/crontabschedule.h"
#include "platform/projectschedule.h"
#include "platform/systemdtimerschedule.h"
#include "project/projectname.h"
#include "schedulerstandins.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

// Lets BackupSchedule be a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(BackupSchedule)

namespace {
// The built program: what the units and crontab lines are set up to run.
const QString kProgram = QStringLiteral(VW_BIN_DIR "/vaultwise");

// What cron (Debian's, after Vixie cron) does to the command part of a line
// before the shell gets it: a backslash takes the next character as it is,
// and turns into "%" when that is a "%"; a "%" not so escaped ends the
// command (the rest would go to its standard input; `rest` receives it).
QString cronCommand(const QString &command, QString *rest)
{
    // For example, a\%b%c: "a" and the backslash are appended, the escaped % replaces that
    // backslash, "b" follows, and the bare % ends the command, giving "a%b" with rest "c".
    QString result;
    bool escaped = false;
    for (int i = 0; i < command.size(); ++i) {
        const QChar ch = command[i];
        // Any other escaped character keeps the backslash before it. So two backslashes followed
        // by % keep both backslashes, and that % still ends the command.
        if (escaped) {
            // The % overwrites the backslash appended one step earlier.
            if (ch == QLatin1Char('%'))
                result.back() = ch;
            else
                result += ch;
            escaped = false;
            continue;
        }
        // rest is set only here, so a rest that stays null means no bare % was found.
        if (ch == QLatin1Char('%')) {
            *rest = command.mid(i + 1);
            return result;
        }
        // Set after the % check above, so a backslash affects only the character that follows it.
        escaped = ch == QLatin1Char('\\');
        result += ch;
    }
    return result;
}

} // namespace

// A project's schedule set up, read, changed and removed with stand-ins for
// systemctl and crontab; the units checked by systemd-analyze.
class TestProjectSchedule : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void projectNames_data();
    void projectNames();
    void installsVerifiedTimerInstance_data();
    void installsVerifiedTimerInstance();
    void programPath_data();
    void programPath();
    void changeRewritesOnlyTheSchedule();
    void userTemplatesAreKept();
    void failedStepLeavesFilesAsBefore_data();
    void failedStepLeavesFilesAsBefore();
    void removeDisablesAndKeepsTemplates();
    void failedRemoveKeepsTheSchedule();
    void timerEnabledByHandIsShown();
    void crontabKeepsOtherLines_data();
    void crontabKeepsOtherLines();
    void crontabLineRunsTheProgram_data();
    void crontabLineRunsTheProgram();
    void unreadableCrontabIsNotReplaced();
    void failedCrontabInstallSaysWhy();
    void systemdTakesOverACrontabEntry();

private:
    // The folder whose files the systemd tests list and compare.
    QString unitFolder() const { return SystemdTimerSchedule::defaultUnitFolder(); }
    QString unitFile(const QString &name) const { return unitFolder() + QLatin1Char('/') + name; }
    // The instance's units checked by systemd-analyze; skips without it.
    void verify(SystemdTimerSchedule &timer, bool expectSuccess = true);
    QStringList unitFiles() const;

    // Held by pointer so that init and cleanup can make new ones for each test function.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<SchedulerStandIns> m_standIns;
};

void TestProjectSchedule::init()
{
    m_home = std::make_unique<TestHome>();
    m_standIns = std::make_unique<SchedulerStandIns>();
    QVERIFY(m_home->isValid());
    QVERIFY(m_standIns->isValid());
    // init runs before every test function, so a missing systemd-escape skips them all, the
    // crontab tests included.
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-escape")).isEmpty())
        QSKIP("systemd-escape is not installed (Debian package systemd)");
}

void TestProjectSchedule::cleanup()
{
    // Torn down in the reverse of init's order.
    m_standIns.reset();
    m_home.reset();
}

QStringList TestProjectSchedule::unitFiles() const
{
    QStringList files;
    QDirIterator it(unitFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(unitFolder()).relativeFilePath(it.next());
    // Sorted so that comparisons do not depend on directory order.
    files.sort();
    return files;
}

void TestProjectSchedule::verify(SystemdTimerSchedule &timer, bool expectSuccess)
{
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        QSKIP("systemd-analyze is not installed (Debian package systemd)");
    QString output;
    // Checks the instance's timer and service units together and returns the tool's exit code
    // along with its output.
    const int code =
        verifyUnits({unitFile(timer.timerUnit()), unitFile(timer.serviceUnit())}, &output);
    // An expected failure must be a positive exit code, so a negative code does not pass as that
    // failure.
    if (expectSuccess)
        QVERIFY2(code == 0, qPrintable(output));
    else
        QVERIFY2(code > 0, qPrintable(output));
}

void TestProjectSchedule::projectNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // The name is the path relative to the project folder, without ".vwp".
    QTest::newRow("in the folder") << "projects/documents.vwp"
                                   << "documents";
    QTest::newRow("blank") << "projects/My Documents.vwp"
                           << "My Documents";
    QTest::newRow("sub-folder") << "projects/work/daily.vwp"
                                << "work/daily";
    // A file outside the folder gets a name that climbs out with "..".
    QTest::newRow("outside") << "elsewhere/p.vwp"
                             << "../elsewhere/p";
    // ".vwp" is dropped only when the rest of the name has no dot, so "a.b.vwp" keeps its whole
    // file name.
    QTest::newRow("dot in the name keeps .vwp") << "projects/a.b.vwp"
                                                << "a.b.vwp";
    // Any other extension, including ".VWP" in upper case, stays in the name.
    QTest::newRow("other extension") << "projects/old.ini"
                                     << "old.ini";
    QTest::newRow("upper-case extension") << "projects/X.VWP"
                                          << "X.VWP";
}

// The name the schedule passes to -b leads -b back to the project file.
void TestProjectSchedule::projectNames()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    const QString folder = m_home->path() + QStringLiteral("/projects");
    const QString path = m_home->path() + QLatin1Char('/') + file;
    QCOMPARE(projectNameForFile(folder, path), name);
    // cleanPath resolves the ".." of names from outside the folder, so the round trip compares
    // equal paths.
    QCOMPARE(QDir::cleanPath(projectFileFromName(folder, name)), path);
}

void TestProjectSchedule::installsVerifiedTimerInstance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<BackupSchedule>("schedule");
    // Instances are in systemd-escape form: "/" becomes "-", while "-", blanks, quotes and
    // non-ASCII bytes become \x escapes of their UTF-8 bytes.
    QTest::newRow("plain") << "documents"
                           << "documents" << dailyAt(2, 30);
    // weeklyAt's first argument is a day mask: 1 | 16 marks the days that the crontab test shows
    // written as 1 and 5.
    QTest::newRow("blank") << "My Documents"
                           << "My\\x20Documents" << weeklyAt(1 | 16, 23, 5);
    // "/" becomes "-", so "work/daily" gives the instance "work-daily".
    QTest::newRow("sub-folder") << "work/daily"
                                << "work-daily" << everyHoursAt(6, 1, 15);
    QTest::newRow("percent and quotes")
        << "100% \"sure\" it's"
        << "100\\x25\\x20\\x22sure\\x22\\x20it\\x27s" << dailyAt(0, 0);
    // A real "-" is escaped as \x2d so it cannot be read back as "/", and "ü" takes two escapes,
    // one for each UTF-8 byte.
    QTest::newRow("dash and UTF-8") << "a-b ü"
                                    << "a\\x2db\\x20\\xc3\\xbc" << everyHoursAt(1, 0, 59);
}

void TestProjectSchedule::installsVerifiedTimerInstance()
{
    QFETCH(QString, name);
    QFETCH(QString, instance);
    QFETCH(BackupSchedule, schedule);
    ProjectSchedule project(kProgram, name);
    // m_standIns reports systemd as running until a test says otherwise.
    QVERIFY(project.usesSystemd());
    QString error;
    QVERIFY2(project.install(schedule, &error), qPrintable(error));

    const QString timer = QStringLiteral("vaultwise-backup@") + instance + QStringLiteral(".timer");
    const QString service =
        QStringLiteral("vaultwise-backup@") + instance + QStringLiteral(".service");
    // Two shared templates plus two drop-ins for this instance: the program goes on the service
    // and the calendar on the timer.
    QStringList expected = {
        service + QStringLiteral(".d/program.conf"), timer + QStringLiteral(".d/schedule.conf"),
        QStringLiteral("vaultwise-backup@.service"), QStringLiteral("vaultwise-backup@.timer")};
    expected.sort();
    QCOMPARE(unitFiles(), expected);
    const QList<QStringList> calls = m_standIns->systemctlCalls();
    const QList<QStringList> changes = {
        {"--user", "daemon-reload"}, {"--user", "enable", timer}, {"--user", "restart", timer}};
    // Only the last three calls are compared, because the is-system-running question may come
    // before them.
    QCOMPARE(calls.mid(calls.size() - 3), changes);
    QVERIFY(m_standIns->isEnabled(timer));
    // The empty OnCalendar= first clears any calendar from the template, so only the new one
    // triggers the timer.
    QVERIFY(readFile(unitFile(timer + QStringLiteral(".d/schedule.conf")))
                .contains(QByteArray("\nOnCalendar=\nOnCalendar=" + schedule.onCalendar().toUtf8() +
                                     '\n')));
    // Persistent=true comes from the template: a missed run happens at the next start.
    QVERIFY(readFile(unitFile(QStringLiteral("vaultwise-backup@.timer")))
                .contains("\nPersistent=true\n"));

    // A separate SystemdTimerSchedule gives the unit names for the same program and project.
    SystemdTimerSchedule units(kProgram, name, unitFolder());
    verify(units);

    ScheduleState state;
    // Reading back must give the same schedule, marked as understood and enabled.
    QVERIFY2(project.read(&state, &error), qPrintable(error));
    QCOMPARE(state.place, ScheduleState::Place::SystemdTimer);
    QVERIFY(state.enabled);
    QVERIFY(state.understood);
    QCOMPARE(state.schedule, schedule);
}

void TestProjectSchedule::programPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("accepted");
    // Blanks, % and $ are accepted as they are.
    QTest::newRow("blank, percent and dollar") << "my bin 100% $HOME" << true;
    QTest::newRow("UTF-8") << "写真 ü" << true;
    // Quotes, backslashes and tabs are refused.
    QTest::newRow("double quote") << "my \"bin\"" << false;
    QTest::newRow("single quote") << "it's" << false;
    QTest::newRow("backslash") << "back\\slash" << false;
    QTest::newRow("tab") << "a\tb" << false;
}

// The program's path becomes one word of ExecStart whatever it holds:
// systemd-analyze finds the program, and misses it once it is gone. A path
// systemd refuses as a program name is refused with the reason, and
// nothing is written.
void TestProjectSchedule::programPath()
{
    QFETCH(QString, folder);
    QFETCH(bool, accepted);
    const QString path = m_home->path() + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(path));
    const QString program = path + QStringLiteral("/vaultwise");
    // A link named like the program, placed in the new folder and pointing to the built program,
    // gives systemd-analyze a real file at that path.
    QVERIFY(QFile::link(kProgram, program));
    ProjectSchedule project(program, QStringLiteral("documents"));
    QString error;
    QCOMPARE(project.install(dailyAt(3, 0), &error), accepted);
    if (!accepted) {
        // The error names the refused path.
        QVERIFY2(error.contains(program), qPrintable(error));
        QVERIFY(unitFiles().isEmpty());
        QVERIFY(m_standIns->systemctlCalls().size() <= 1); // is-system-running
        return;
    }
    SystemdTimerSchedule units(program, QStringLiteral("documents"), unitFolder());
    verify(units);
    // Once the link is gone, the same units must fail verification.
    QVERIFY(QFile::remove(program));
    verify(units, false);
}

void TestProjectSchedule::changeRewritesOnlyTheSchedule()
{
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    QString error;
    QVERIFY(project.install(dailyAt(2, 30), &error));
    // The template and the file list are kept from the first install to compare after the change.
    const QByteArray templateTimer = readFile(unitFile(QStringLiteral("vaultwise-backup@.timer")));
    const QStringList files = unitFiles();
    QVERIFY(project.install(everyHoursAt(4, 3, 45), &error));
    // A changed schedule writes no new files and leaves the template unchanged byte for byte.
    QCOMPARE(unitFiles(), files);
    QCOMPARE(readFile(unitFile(QStringLiteral("vaultwise-backup@.timer"))), templateTimer);
    ScheduleState state;
    QVERIFY(project.read(&state, &error));
    QCOMPARE(state.schedule, everyHoursAt(4, 3, 45));
    // everyHoursAt(4, 3, 45) reads back as "*-*-* 03/4:45:00": every 4 hours starting at 3
    // o'clock, at minute 45.
    QCOMPARE(state.text, QStringLiteral("*-*-* 03/4:45:00"));
}

// Template units that exist are the user's: they stay as they are, and the
// instance still runs this program on its own calendar.
void TestProjectSchedule::userTemplatesAreKept()
{
    // The user's service runs /usr/bin/false, so only the program drop-in can make the instance
    // run this program.
    const QByteArray service = "[Unit]\nDescription=mine %I\n[Service]\nType=oneshot\n"
                               "ExecStart=/usr/bin/false\nEnvironment=QT_QPA_PLATFORM=offscreen\n";
    const QByteArray timer = "[Timer]\nOnCalendar=weekly\nPersistent=true\n"
                             "[Install]\nWantedBy=timers.target\n";
    QVERIFY(writeFile(unitFile(QStringLiteral("vaultwise-backup@.service")), service));
    QVERIFY(writeFile(unitFile(QStringLiteral("vaultwise-backup@.timer")), timer));
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    QString error;
    QVERIFY(project.install(dailyAt(2, 30), &error));
    QCOMPARE(readFile(unitFile(QStringLiteral("vaultwise-backup@.service"))), service);
    QCOMPARE(readFile(unitFile(QStringLiteral("vaultwise-backup@.timer"))), timer);
    SystemdTimerSchedule units(kProgram, QStringLiteral("documents"), unitFolder());
    // encodeName gives the path in the file system's encoding, the form expected inside the
    // drop-in.
    QVERIFY(readFile(units.programDropInFile()).contains(QFile::encodeName(kProgram)));
    verify(units);
}

void TestProjectSchedule::failedStepLeavesFilesAsBefore_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<bool>("existing");
    // Each systemctl step fails once for a new and once for a changed schedule, giving six rows.
    for (const char *verb : {"daemon-reload", "enable", "restart"}) {
        QTest::addRow("%s, new schedule", verb) << verb << false;
        QTest::addRow("%s, changed schedule", verb) << verb << true;
    }
}

void TestProjectSchedule::failedStepLeavesFilesAsBefore()
{
    QFETCH(QString, verb);
    QFETCH(bool, existing);
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    SystemdTimerSchedule units(kProgram, QStringLiteral("documents"), unitFolder());
    QString error;
    // For a changed schedule, a first install succeeds before the failure is set up.
    if (existing)
        QVERIFY(project.install(dailyAt(2, 30), &error));
    const QStringList files = unitFiles();
    // Captured before the failing install, to show that nothing was rewritten.
    const QByteArray dropIn = readFile(units.scheduleDropInFile());

    // From here on, the named systemctl verb fails with this message.
    m_standIns->failSystemctl(verb, QStringLiteral("Access denied by the stand-in"));
    QVERIFY(!project.install(weeklyAt(2, 4, 0), &error));
    QVERIFY2(error.contains(QLatin1String("Access denied by the stand-in")), qPrintable(error));
    // The error carries both systemctl's message and the failing verb.
    QVERIFY2(error.contains(verb), qPrintable(error));
    QCOMPARE(unitFiles(), files);
    QCOMPARE(readFile(units.scheduleDropInFile()), dropIn);
    // A new schedule stays disabled, and an existing one stays enabled.
    QCOMPARE(m_standIns->isEnabled(units.timerUnit()), existing);
    // For a new schedule, no empty drop-in folder is left behind.
    if (!existing)
        QVERIFY(!QFileInfo::exists(unitFolder() + QLatin1Char('/') + units.timerUnit() +
                                   QStringLiteral(".d")));
}

void TestProjectSchedule::removeDisablesAndKeepsTemplates()
{
    ProjectSchedule project(kProgram, QStringLiteral("My Documents"));
    ProjectSchedule other(kProgram, QStringLiteral("other"));
    QString error;
    QVERIFY(project.install(dailyAt(2, 30), &error));
    QVERIFY(other.install(dailyAt(4, 30), &error));
    const QStringList otherFiles = {QStringLiteral("vaultwise-backup@other.service.d/program.conf"),
                                    QStringLiteral("vaultwise-backup@other.timer.d/schedule.conf"),
                                    QStringLiteral("vaultwise-backup@.service"),
                                    QStringLiteral("vaultwise-backup@.timer")};
    // Clears the recorded calls so the checks below see only what remove did.
    m_standIns->clearCalls();
    QVERIFY2(project.remove(&error), qPrintable(error));
    const QString timer = QStringLiteral("vaultwise-backup@My\\x20Documents.timer");
    // disable --now also stops the running timer, not just its enabling.
    QVERIFY(m_standIns->systemctlCalls().contains({"--user", "disable", "--now", timer}));
    QVERIFY(m_standIns->systemctlCalls().contains({"--user", "daemon-reload"}));
    QVERIFY(!m_standIns->isEnabled(timer));
    // The other project's timer stays enabled.
    QVERIFY(m_standIns->isEnabled(QStringLiteral("vaultwise-backup@other.timer")));
    QStringList expected = otherFiles;
    expected.sort();
    // Only the other instance's drop-ins and the shared templates remain.
    QCOMPARE(unitFiles(), expected);
    ScheduleState state;
    QVERIFY(project.read(&state, &error));
    // After removal, reading still succeeds and reports no schedule.
    QVERIFY(!state.exists());
    QVERIFY(other.read(&state, &error));
    QCOMPARE(state.schedule, dailyAt(4, 30));
}

void TestProjectSchedule::failedRemoveKeepsTheSchedule()
{
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    QString error;
    QVERIFY(project.install(dailyAt(2, 30), &error));
    const QStringList files = unitFiles();
    // From here on, disable fails with "Unit busy".
    m_standIns->failSystemctl(QStringLiteral("disable"), QStringLiteral("Unit busy"));
    QVERIFY(!project.remove(&error));
    QVERIFY2(error.contains(QLatin1String("Unit busy")), qPrintable(error));
    // A failed disable deletes no file, and the schedule still reads as present and enabled.
    QCOMPARE(unitFiles(), files);
    ScheduleState state;
    QVERIFY(project.read(&state, &error));
    QVERIFY(state.exists() && state.enabled);
}

// A timer enabled by hand from the README, without a schedule of its own,
// runs on the template's calendar, and the schedule says so.
void TestProjectSchedule::timerEnabledByHandIsShown()
{
    // Only the template exists; there is no drop-in for the instance.
    QVERIFY(writeFile(unitFile(QStringLiteral("vaultwise-backup@.timer")),
                      SystemdTimerSchedule::templateTimer().toUtf8()));
    // The instance timer is marked enabled, as if done by hand.
    m_standIns->setEnabled(QStringLiteral("vaultwise-backup@documents.timer"));
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    ScheduleState state;
    QString error;
    QVERIFY(project.read(&state, &error));
    QCOMPARE(state.place, ScheduleState::Place::SystemdTimer);
    QVERIFY(state.enabled);
    // The template's own calendar reads as daily at 12:30.
    QCOMPARE(state.schedule, dailyAt(12, 30));
}

void TestProjectSchedule::crontabKeepsOtherLines_data()
{
    QTest::addColumn<bool>("hasCrontab");
    QTest::addColumn<QByteArray>("original");
    // Another project's entry, whose name begins with "documents", must not be taken for this one.
    const QByteArray otherEntry = "# Vaultwise backup of project documents2\n"
                                  "0 3 * * * '/opt/vaultwise' '-bdocuments2'\n";
    QTest::newRow("no crontab") << false << QByteArray();
    // An empty crontab is treated like a missing one: both rows expect the same result.
    QTest::newRow("empty crontab") << true << QByteArray();
    // The user's own lines, including an escaped %, must come through untouched.
    QTest::newRow("the user's lines")
        << true << QByteArray("MAILTO=me@example.org\n# my jobs\n*/5 * * * * echo 50\\% done\n");
    QTest::newRow("no line end at the end") << true << QByteArray("0 1 * * * /bin/true");
    // A matching command without the marker comment above it is not ours, so it stays.
    QTest::newRow("another project, and a look-alike line without the comment")
        << true << otherEntry + "15 4 * * * vaultwise '-bdocuments'\n";
    // A marker comment not followed by our line stays too, and our entry is appended after it.
    QTest::newRow("the comment without our line")
        << true << QByteArray("# Vaultwise backup of project documents\n# (paused)\n");
}

void TestProjectSchedule::crontabKeepsOtherLines()
{
    QFETCH(bool, hasCrontab);
    QFETCH(QByteArray, original);
    // With systemd reported as not running, the schedule goes to the crontab.
    m_standIns->setSystemdRunning(false);
    if (hasCrontab)
        m_standIns->setCrontab(original);
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    QVERIFY(!project.usesSystemd());
    QByteArray kept = original;
    // A last line without a line end gets one before our entry is appended.
    if (!kept.isEmpty() && !kept.endsWith('\n'))
        kept += '\n';
    const QByteArray marker = "# Vaultwise backup of project documents\n";
    // Each line sets XDG_RUNTIME_DIR to this session's value, in single quotes, before the quoted
    // program.
    const QByteArray runtime = "XDG_RUNTIME_DIR='" + qgetenv("XDG_RUNTIME_DIR") + "' '";
    QString error;

    // weeklyAt(1 | 16, 2, 30) becomes "30 2 * * 1,5": the minute, the hour and the two days of the
    // mask.
    QVERIFY2(project.install(weeklyAt(1 | 16, 2, 30), &error), qPrintable(error));
    QCOMPARE(m_standIns->crontab(),
             kept + marker + "30 2 * * 1,5 " + runtime + kProgram.toUtf8() + "' '-bdocuments'\n");
    ScheduleState state;
    QVERIFY(project.read(&state, &error));
    QCOMPARE(state.place, ScheduleState::Place::Crontab);
    QCOMPARE(state.schedule, weeklyAt(1 | 16, 2, 30));

    // Installing again replaces the entry in place instead of adding one. everyHoursAt(8, 7, 0)
    // becomes the hours 7-23/8, that is 7, 15 and 23 o'clock.
    QVERIFY(project.install(everyHoursAt(8, 7, 0), &error));
    QCOMPARE(m_standIns->crontab(),
             kept + marker + "0 7-23/8 * * * " + runtime + kProgram.toUtf8() + "' '-bdocuments'\n");

    QVERIFY2(project.remove(&error), qPrintable(error));
    // Removal gives back exactly the kept lines, including any marker comment the user had.
    QCOMPARE(m_standIns->crontab(), kept);
    QVERIFY(project.read(&state, &error));
    QVERIFY(!state.exists());
    // systemctl was asked only whether systemd runs.
    for (const QStringList &call : m_standIns->systemctlCalls())
        QCOMPARE(call, QStringList({"--user", "is-system-running"}));
}

void TestProjectSchedule::crontabLineRunsTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("runtime"); // "": not set
    // A runtime folder with a blank, a % and single quotes, all of which the line must carry
    // through cron and the shell.
    const QString runtime = QStringLiteral("/run/user/0 100% 'x'");
    QTest::newRow("blank") << "My Documents" << runtime;
    QTest::newRow("quotes") << "it's \"mine\"" << runtime;
    QTest::newRow("percent") << "100% done %d" << runtime;
    QTest::newRow("shell characters") << "$HOME `id` $(id) ; | & * ?" << runtime;
    // Backslashes before a % and at the end test cron's backslash handling in both the name and
    // the runtime folder.
    QTest::newRow("backslashes") << "a\\b\\%c\\"
                                 << "/run/a\\%b\\";
    QTest::newRow("UTF-8") << "写真 ü" << runtime;
    // An empty runtime means the variable is unset, and the program must then see it unset.
    QTest::newRow("no runtime folder") << "documents"
                                       << "";
}

// The command of the crontab line, after cron's "%" handling, gives the
// program exactly "-b<name>" through a shell that has no XDG_RUNTIME_DIR,
// as under cron, and the runtime folder of the session that set it up, so
// that a failed run can reach the session bus for its notification.
void TestProjectSchedule::crontabLineRunsTheProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, runtime);
    // The folder and the program name hold a blank, % and quotes too, so the program path goes
    // through the same quoting.
    const QString folder = m_home->path() + QStringLiteral("/bin 100% 'x'");
    const QString program = folder + QStringLiteral("/print args");
    // The script prints each argument and then XDG_RUNTIME_DIR, or "unset", each followed by a NUL
    // byte. printf repeats its format for every argument, so the output shows the exact argument
    // list.
    QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s\\0' \"$@\" \"${XDG_RUNTIME_DIR-unset}\"\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // The variable is set only around line(), which reads it while building the line, and is
    // restored right after.
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    const QString line = CrontabSchedule(program, name).line(dailyAt(1, 0));
    qputenv("XDG_RUNTIME_DIR", saved);
    // "0 1 * * * " is 10 characters long, so mid(10) leaves just the command.
    QVERIFY(line.startsWith(QLatin1String("0 1 * * * ")));
    QString rest;
    const QString command = cronCommand(line.mid(10), &rest);
    // A non-null rest would mean cron cuts the command at a bare %.
    QVERIFY2(rest.isNull(), qPrintable(line));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The shell runs without XDG_RUNTIME_DIR, so the value printed can only come from the line
    // itself.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(shell.readAllStandardOutput(),
             (QStringLiteral("-b") + name).toUtf8() + '\0' +
                 (runtime.isEmpty() ? QByteArray("unset") : runtime.toUtf8()) + '\0');
}

// "crontab -l" failing for another reason than a missing crontab must not
// lead to a new crontab that holds only our line.
void TestProjectSchedule::unreadableCrontabIsNotReplaced()
{
    m_standIns->setSystemdRunning(false);
    m_standIns->setCrontab("0 1 * * * /bin/true\n");
    m_standIns->failCrontabList(
        QStringLiteral("crontab: cannot open your crontab: Permission denied"));
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    QString error;
    QVERIFY(!project.install(dailyAt(2, 30), &error));
    QVERIFY2(error.contains(QLatin1String("Permission denied")), qPrintable(error));
    // Only the listing was tried, so a failed listing stops install before anything is written.
    QCOMPARE(m_standIns->crontabCalls(), QList<QStringList>({{"-l"}}));
    QCOMPARE(m_standIns->crontab(), QByteArray("0 1 * * * /bin/true\n"));
    ScheduleState state;
    // read and remove fail the same way, and the crontab stays as it was.
    QVERIFY(!project.read(&state, &error));
    QVERIFY(!project.remove(&error));
    QCOMPARE(m_standIns->crontab(), QByteArray("0 1 * * * /bin/true\n"));
}

void TestProjectSchedule::failedCrontabInstallSaysWhy()
{
    m_standIns->setSystemdRunning(false);
    m_standIns->failCrontabInstall(QStringLiteral("crontab: user not allowed"));
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    QString error;
    QVERIFY(!project.install(dailyAt(2, 30), &error));
    QVERIFY2(error.contains(QLatin1String("user not allowed")), qPrintable(error));
    // A refused install leaves no crontab behind.
    QVERIFY(!m_standIns->hasCrontab());
}

// Set up again where systemd runs, the schedule moves to a timer and the
// crontab entry goes, so that the project is not backed up twice.
void TestProjectSchedule::systemdTakesOverACrontabEntry()
{
    const QByteArray userLines = "MAILTO=\"\"\n0 1 * * * /bin/true\n";
    m_standIns->setSystemdRunning(false);
    m_standIns->setCrontab(userLines);
    QString error;
    // A first install while systemd is reported down puts the entry into the crontab.
    QVERIFY(ProjectSchedule(kProgram, QStringLiteral("documents")).install(dailyAt(2, 30), &error));
    QVERIFY(m_standIns->crontab() != userLines);

    m_standIns->setSystemdRunning(true);
    ProjectSchedule project(kProgram, QStringLiteral("documents"));
    ScheduleState state;
    // With systemd running again, the existing entry is still found in the crontab.
    QVERIFY(project.read(&state, &error));
    QCOMPARE(state.place, ScheduleState::Place::Crontab);
    // Installing now moves the schedule to a timer and takes out the crontab entry, leaving the
    // user's lines exactly as they were.
    QVERIFY2(project.install(dailyAt(2, 30), &error), qPrintable(error));
    QCOMPARE(m_standIns->crontab(), userLines);
    QVERIFY(project.read(&state, &error));
    QCOMPARE(state.place, ScheduleState::Place::SystemdTimer);
}

QTEST_GUILESS_MAIN(TestProjectSchedule)
#include "tst_projectschedule.moc"
