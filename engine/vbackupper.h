#pragma once

#include "engine/ebackupprogress.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class VProject;

// One backup of one project, run to its end on the calling thread: working
// drive, file list, archiver library, list file, archiver call, clean-up.
// Announces every step and the result through onProgress().
class VBackupper final : public QObject
{
    Q_OBJECT
public:
    VBackupper(VProject *project, WId window, const QString &archivePath);

    void run();
    // The EBackupProgress result of the last run (0 before any).
    int result() const { return m_result; }

    // Walks `folder` depth first in the order the file system lists it and
    // appends every file the rules do not exclude, relative to the root folder
    // with "\" separators. Links to folders are followed, but never into a
    // folder the walk is already inside. False when the walk was abandoned.
    bool scan(QStringList &list, const QString &folder);

    // The archiver command for this project's options. `utf8` marks a list
    // file (and command line) written in UTF-8 instead of Shift-JIS.
    QString commandLine(const QString &archivePath, const QString &rootFolder,
                        const QString &listFilePath, bool utf8 = false) const;

    // The archiver library to load instead of the usual one.
    void setArchiverLibrary(const QString &fileName) { m_libraryFile = fileName; }

signals:
    void onProgress(EBackupProgress value);

private:
    bool scanFolder(QStringList &list, const QString &folder, const QString &canonicalFolder,
                    const QString &prefix, int folderStatus, QSet<QString> &inside);
    void archive(const QStringList &list, const QString &driveRoot);

    WId m_window;
    VProject *m_project;
    QString m_archivePath;
    int m_result = 0;
    QString m_libraryFile;
};
