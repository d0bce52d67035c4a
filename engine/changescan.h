#pragma once

#include "engine/backupmanifest.h"
#include "engine/pathlist.h"
#include "engine/treewalk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <utility>

// Goes along with the backup's scan and tells, for every file the scan
// keeps, whether it changed since a base manifest: a file is unchanged only
// when its size, modification time, change time and inode are all as the
// base recorded them. Changed and new files are read once for their CRC-32
// while the walk holds their folder open. What the scan does is left to the
// scan: each call is passed on to it, and the files it appends to `list` are
// the ones looked at.
//
// A file of the base that this walk could not see is not taken as deleted
// unless the walk really saw that it is gone: its folder was listed to the
// end without it, or a folder above it is not there. Below a folder that
// could not be opened or listed, and at a file that could not be examined,
// the base's entry is carried over unchanged (held by an earlier archive),
// so that the tree as of this run still holds the file's last saved version
// and the next run that reads it compares against that entry. A folder the
// walk declines by its own rules (a link back into the walk or above the
// root, a folder saved under another path, a system file system) holds no
// file of this backup, as in a full backup: its base files count as deleted.
class ChangeScan final : public TreeWalkVisitor
{
public:
    // `base` may be null: every file is then new (a full backup).
    ChangeScan(TreeWalkVisitor *scan, const PathList *list, const BackupManifest *base);

    void enterFolder(const QByteArray &relative) override { m_scan->enterFolder(relative); }
    void leaveFolder() override { m_scan->leaveFolder(); }
    void file(const QByteArray &relative, int folderFd, const char *name) override;
    void unreadable(const QByteArray &relative, bool isFolder, const QString &reason) override;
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
    // What the walk could not examine: files by their path (and the same
    // path with "/", since a link that cannot be followed may lead to a
    // folder), folders with their "/", the root as "".
    QSet<QByteArray> m_unseen;
    // Whether the base's file `path` lies at or below something unseen.
    bool unseen(const QByteArray &path) const;
};
