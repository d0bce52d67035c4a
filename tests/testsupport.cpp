/*
 * Test helpers that give each test program a private home and run the built program as a child
 * process. TestHome points HOME and four XDG variables into a temporary folder for its lifetime
 * and puts the old values back when destroyed; its data folder is where saved projects and
 * settings go. The free functions write and read test files and start the built program without a
 * display, optionally as another user through runuser. They also make large data that does not
 * compress, and wait for a running backup to start writing its archive.
 */
#include "testsupport.h"

#include "project/vproject.h"
#include "settings/vsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <memory>

namespace {
// The five variables TestHome saves, overrides and restores, in the same order as its m_saved
// array.
const char *const kVariables[5] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                   "XDG_DOCUMENTS_DIR"};
}

TestHome::TestHome()
{
    // qgetenv gives a null array for a variable that is not set, which the destructor uses to tell
    // "unset" from "set to empty".
    for (int i = 0; i < 5; ++i)
        m_saved[i] = qgetenv(kVariables[i]);
    // m_dir is a member, so the temporary folder already exists here; the folder tree below
    // mirrors a normal home.
    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral("home/.local/share"));
    QDir(root).mkpath(QStringLiteral("home/.config"));
    QDir(root).mkpath(QStringLiteral("home/Documents"));
    QDir(root).mkpath(QStringLiteral("runtime"));
    // XDG runtime folders are expected to be reachable by their owner only, so this one is set to
    // owner read, write and execute.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/home/.config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(root + QStringLiteral("/home/Documents")));
}

TestHome::~TestHome()
{
    // Each variable that was unset before is unset again rather than left empty; the temporary
    // folder itself goes away only after this body, when m_dir is destroyed.
    for (int i = 0; i < 5; ++i) {
        if (m_saved[i].isNull())
            qunsetenv(kVariables[i]);
        else
            qputenv(kVariables[i], m_saved[i]);
    }
}

QString TestHome::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/home/.local/share/Halvorn/Vaultwise");
}

bool TestHome::saveProject(const QString &name,
                           const std::function<void(ProjectRecord &)> &edit) const
{
    // The settings object is deleted when this function returns; it is loaded before the project
    // is built on it so the new project starts from the stored defaults.
    std::unique_ptr<VSettings> settings(
        VSettings::instance(dataFolder() + QStringLiteral("/Vaultwise.ini")));
    settings->load();
    // An empty path gives a new, unsaved project whose record `edit` then changes before it is
    // saved under the Projects folder.
    VProject project(QString(), settings.get());
    ProjectRecord record = project.record();
    edit(record);
    project.setRecord(record);
    return project.saveAs(dataFolder() + QStringLiteral("/Projects/") + name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folder is created first, so a path in a folder that does not exist yet still
    // works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when every byte was written and the flush succeeded; a short write counts as
    // failure.
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace {

ProgramRun runProgram(const QString &user, const QStringList &arguments, int timeoutMs,
                      const QByteArray &input, const QString &workingFolder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these three variables leaves the child no display connection and no chosen
    // platform, as under a scheduled task.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    const QString program = QStringLiteral(VW_BIN_DIR "/vaultwise");
    if (user.isEmpty()) {
        process.start(program, arguments);
    } else {
        // runuser keeps the environment but sets HOME to the user's own.
        process.start(
            QStringLiteral("runuser"),
            QStringList({QStringLiteral("-u"), user, QStringLiteral("--"), QStringLiteral("env"),
                         QStringLiteral("HOME=") + env.value(QStringLiteral("HOME")), program}) +
                arguments);
    }
    // The input is followed by closing the write channel, so the child sees end of file on
    // standard input; with empty input it sees end of file at once.
    process.write(input);
    process.closeWriteChannel();
    ProgramRun run;
    // On timeout the child is killed and reaped, and the default ProgramRun comes back: exit code
    // -1 with empty output and errors.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash is reported as -2 so it cannot be mistaken for a real exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

} // namespace

ProgramRun runProgramWithoutDisplay(const QStringList &arguments, int timeoutMs,
                                    const QByteArray &input, const QString &workingFolder)
{
    return runProgram(QString(), arguments, timeoutMs, input, workingFolder);
}

ProgramRun runProgramAsUser(const QString &user, const QStringList &arguments, int timeoutMs)
{
    return runProgram(user, arguments, timeoutMs, QByteArray(), QString());
}

bool writeIncompressibleFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One 1 MiB buffer is refilled before each write, so it never goes out uninitialised.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    quint32 value = 12345;
    for (qint64 done = 0; done < size; done += block.size()) {
        for (char &c : block) {
            // A fixed-seed linear congruential generator whose top byte is kept, so every call
            // writes the same noise-like bytes.
            value = value * 1103515245u + 12345u;
            c = char(value >> 24);
        }
        // The last write is cut to what is left: for 2.5 MiB the writes are 1 MiB, 1 MiB and 0.5
        // MiB.
        if (file.write(block.constData(), qMin<qint64>(block.size(), size - done)) < 0)
            return false;
    }
    return file.flush();
}

bool waitForFileWithData(const QString &folder, const QProcess &process)
{
    const QDir dir(folder);
    // At most 120000 rounds with a 500 microsecond pause each, about a minute plus listing time;
    // the loop also ends as soon as the process is no longer running.
    for (int i = 0; i < 120000 && process.state() == QProcess::Running; ++i) {
        // Hidden files are listed too, so an archive written under a dot name still counts.
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            if (file.size() > 0)
                return true;
        }
        QThread::usleep(500);
    }
    return false;
}

bool giveToUser(const QString &user, const QString &folder)
{
    // Ownership changes for the whole tree, but the group and other read and search bits are added
    // to the top folder only.
    return QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), user, folder}) == 0 &&
           QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther |
                                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
}
