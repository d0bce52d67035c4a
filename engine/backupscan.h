#pragma once

#include "engine/pathlist.h"
#include "engine/treewalk.h"
#include "project/foldedtext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <atomic>

class BackupReport;
class RuleMatcher;

// Collects the files of one backup while a TreeWalk goes through the root
// folder: every file the rules do not exclude, as its path below the root in
// bytes. What the rules keep but cannot be read goes into the report as
// missing; links not entered and special files as notes.
class BackupScan final : public TreeWalkVisitor
{
public:
    // What a backup would hold and what the rules leave out.
    struct Totals
    {
        qint64 files = 0;
        qint64 bytes = 0;
        qint64 excludedFolders = 0;
        qint64 excludedFiles = 0;
    };

    // `list` and `report` may be null when only the totals are wanted.
    BackupScan(const RuleMatcher &rules, PathList *list, BackupReport *report);

    // Counts into `totals` too (one status call per kept file, for its size).
    void setTotals(Totals *totals) { m_totals = totals; }
    // Ends the walk early once `*stop` is true.
    void setStop(const std::atomic<bool> *stop) { m_stop = stop; }
    bool stopped() const override { return m_stop != nullptr && m_stop->load(); }

    void enterFolder(const QByteArray &relative) override;
    void leaveFolder() override;
    void file(const QByteArray &relative, int folderFd, const char *name) override;
    void unreadable(const QByteArray &relative, bool isFolder, const QString &reason) override;
    void notEntered(const QByteArray &relative, const QString &reason) override;
    void special(const QByteArray &relative, const QString &reason) override;

private:
    struct Folder
    {
        // Where the folder's path ends in the folded path and in the bytes,
        // with its trailing "/".
        qsizetype folded = 0;
        qsizetype bytes = 0;
        int status = 0;
    };
    // The rules work on text; a name that is not UTF-8 is matched with its
    // undecodable bytes replaced. The folded path is kept from file to file:
    // the folder's part is folded once per folder, and each file adds its
    // name.
    const FoldedText &filePath(const QByteArray &relative) const;
    int fileStatus(const QByteArray &relative) const;
    // Whether files below this folder may be in the backup.
    bool mayHoldKeptFiles(const QByteArray &relative) const;

    const RuleMatcher &m_rules;
    PathList *m_list;
    BackupReport *m_report;
    QVector<Folder> m_folders;
    mutable FoldedText m_path;
    Totals *m_totals = nullptr;
    const std::atomic<bool> *m_stop = nullptr;
};
