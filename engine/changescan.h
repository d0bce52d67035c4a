#pragma once

#include "engine/backupmanifest.h"
#include "engine/pathlist.h"
#include "engine/treewalk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <utility>

// Goes along with the backup's scan and tells, for every file the scan
// keeps, whether it changed since a base manifest: a file is unchanged only
// when its size, modification time, change time and inode are all as the
// base recorded them. Changed and new files are read once for their CRC-32
// while the walk holds their folder open. What the scan does is left to the
// scan: each call is passed on to it, and the files it appends to `list` are
// the ones looked at.
class ChangeScan final : public TreeWalkVisitor
{
public:
    // `base` may be null: every file is then new (a full backup).
    ChangeScan(TreeWalkVisitor *scan, const PathList *list, const BackupManifest *base);

    void enterFolder(const QByteArray &relative) override { m_scan->enterFolder(relative); }
    void leaveFolder() override { m_scan->leaveFolder(); }
    void file(const QByteArray &relative, int folderFd, const char *name) override;
    void unreadable(const QByteArray &relative, bool isFolder, const QString &reason) override
    {
        m_scan->unreadable(relative, isFolder, reason);
    }
    void notEntered(const QByteArray &relative, const QString &reason) override
    {
        m_scan->notEntered(relative, reason);
    }
    void special(const QByteArray &relative, const QString &reason) override
    {
        m_scan->special(relative, reason);
    }
    bool stopped() const override { return m_scan->stopped(); }

    // After the walk: the files to store (changed and new ones, in walk
    // order), taken out of the scan, and the manifest entries of the whole
    // tree with the deletions since the base filled in.
    PathList takeChanged() { return std::move(m_changed); }
    void fillManifest(BackupManifest *manifest) const;

    // The state of an open file.
    static FileState stateOf(const struct stat &info);
    // The CRC-32 of the file `name` in the folder `folderFd` and its state
    // when it was opened; false when it cannot be opened or read.
    static bool readCrc(int folderFd, const char *name, quint32 *crc, FileState *state);

private:
    TreeWalkVisitor *m_scan;
    const PathList *m_list;
    QHash<QByteArray, const BackupManifest::Entry *> m_base;
    QList<BackupManifest::Entry> m_entries;
    PathList m_changed;
};
