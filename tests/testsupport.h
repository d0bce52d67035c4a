#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

struct ProjectRecord;

class QProcess;

// A private home for one test program: HOME and the XDG folders point into a
// temporary folder for as long as the object lives, so tests never read or
// write the user's own data folder.
class TestHome final
{
public:
    TestHome();
    ~TestHome();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // $XDG_DATA_HOME/Halvorn/Vaultwise, the program's data folder.
    QString dataFolder() const;
    // Saves a project as the program does, in its Projects folder under
    // `name`: a new project's record changed by `edit`. False when saving failed.
    bool saveProject(const QString &name, const std::function<void(ProjectRecord &)> &edit) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[5];
};

// Writes bytes to a file, creating its folders; false when that failed.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Writes `size` bytes that do not compress (so that archiving them takes a
// while) to `path`; false when that failed.
bool writeIncompressibleFile(const QString &path, qint64 size);

// Waits until a file in `folder` (hidden ones too) holds data while
// `process` runs: a backup then writes its archive. False when the process
// ended first or nothing came within a minute.
bool waitForFileWithData(const QString &folder, const QProcess &process);

// What a run of the built program gave.
struct ProgramRun
{
    int exitCode = -1; // -1: did not finish in time, -2: crashed
    QByteArray output;
    QByteArray errors;
};

// Runs build/bin/vaultwise with `arguments` as a scheduled task would: no
// display connection and no platform chosen, in the current HOME/XDG folders;
// `input` goes to its standard input, and it starts in `workingFolder` when
// one is given.
ProgramRun runProgramWithoutDisplay(const QStringList &arguments, int timeoutMs = 120000,
                                    const QByteArray &input = QByteArray(),
                                    const QString &workingFolder = QString());

// The same as the unprivileged `user` (tests run as root, who reads
// everything), with this process's HOME and XDG folders; the folders the run
// uses must be the user's.
ProgramRun runProgramAsUser(const QString &user, const QStringList &arguments,
                            int timeoutMs = 120000);

// Makes `folder` and everything below it `user`'s, and lets others through
// the folder itself, so that a run as `user` can use it.
bool giveToUser(const QString &user, const QString &folder);
