#pragma once

#include "engine/backupmanifest.h"
#include "engine/backupreport.h"
#include "engine/ebackupprogress.h"
#include "engine/pathlist.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <cstddef>

class HArchiver;
class TreeWalkVisitor;
class TemporaryFile;
class VProject;

// One backup of one project, run to its end on the calling thread: working
// drive, file list, archiver library, list file, archiver call, clean-up.
// Announces every step and the result through onProgress().
class VBackupper final : public QObject
{
    Q_OBJECT
public:
    VBackupper(VProject *project, WId window, const QString &archivePath);

    // Removes what it made on disk also when SIGINT, SIGTERM or SIGHUP ends
    // the process meanwhile (while a SignalCleanup::Scope is active).
    void run();
    // The EBackupProgress result of the last run (0 before any).
    int result() const { return m_result; }
    // What the last run could not save and what it noticed.
    const BackupReport &report() const { return m_report; }
    // The archiver library's return code of the last run (0 before a call).
    int archiverCode() const { return m_archiverCode; }
    // The manifest the last run wrote into its archive (a project with
    // differential or incremental backups); empty otherwise.
    const BackupManifest &manifest() const { return m_manifest; }

    // How the list file carries the names: Shift-JIS or UTF-8 text with "\"
    // between folders, or the names' own bytes with "/" between folders (for
    // names that text cannot carry exactly: a backslash, a control
    // character, bytes that are not UTF-8).
    enum class ListEncoding
    {
        ShiftJis,
        Utf8,
        Bytes
    };

    // Walks the root folder `folder` (see TreeWalk) and appends every file the
    // rules do not exclude as its path below the root, in bytes with "/"
    // separators; what cannot be read goes into the report. False when the
    // root itself cannot be opened as a folder.
    bool scan(PathList &list, const QString &folder);

    // The archiver command for this project's options and list encoding.
    // With `manifestFile`, the archive gets that file as the entry
    // `manifestEntry` after the listed ones.
    QString commandLine(const QString &archivePath, const QString &rootFolder,
                        const QString &listFilePath, ListEncoding encoding = ListEncoding::ShiftJis,
                        const QString &manifestFile = QString(),
                        const QByteArray &manifestEntry = QByteArray()) const;

    // The archiver library to load instead of the usual one.
    void setArchiverLibrary(const QString &fileName) { m_libraryFile = fileName; }

signals:
    void onProgress(EBackupProgress value);

private:
    // The walk of scan() with any visitor; see scan().
    bool walk(TreeWalkVisitor *visitor, const QString &folder);
    // Scans for a differential or incremental project: `list` takes the
    // changed files, m_manifest the tree's state, written to a file in the
    // drive; false (with the result set) when nothing is to be archived.
    bool scanChanges(PathList &list, const QString &driveRoot);
    // Writes the list file from `list` and releases the list before the
    // archiver runs.
    void archive(PathList &list, const QString &driveRoot);
    static ListEncoding listEncoding(const PathList &list, const QString &command);
    // One archiver command; returns its code and its report in `output`.
    int call(HArchiver &archiver, const QString &command, bool utf8, std::size_t outputSize,
             QString *output) const;
    // Reads the archive written at `writtenPath` back completely (the
    // archiver's "t" command) and gives it its name; on any failure nothing
    // is kept and the report says why.
    bool verifyAndName(HArchiver &archiver, const QString &writtenPath);
    // Writes the list file; false when it is incomplete.
    bool writeList(TemporaryFile &file, const PathList &list, ListEncoding encoding) const;

    WId m_window;
    VProject *m_project;
    QString m_archivePath;
    int m_result = 0;
    QString m_libraryFile;
    BackupReport m_report;
    int m_archiverCode = 0;
    BackupManifest m_manifest;
    // Where the manifest was written for the archiver, and its entry name.
    QString m_manifestFile;
    QByteArray m_manifestEntry;
};
