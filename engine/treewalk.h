#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <sys/types.h>
#include <vector>

// What a walk meets besides files and folders, and what it cannot read.
class TreeWalkVisitor
{
public:
    virtual ~TreeWalkVisitor() = default;
    // A folder the walk goes into next; `relative` ends with "/". Its
    // entries follow until leaveFolder().
    virtual void enterFolder(const QByteArray &relative) = 0;
    virtual void leaveFolder() = 0;
    // A regular file, or a link to one: `name` in the open folder `folderFd`.
    virtual void file(const QByteArray &relative, int folderFd, const char *name) = 0;
    // A folder or file that could not be listed or examined.
    virtual void unreadable(const QByteArray &relative, bool isFolder, const QString &reason) = 0;
    // A folder that is not entered, so that the walk ends and stays below
    // the root (a link back into the walk or above the root, a pseudo file
    // system); `relative` ends with "/".
    virtual void notEntered(const QByteArray &relative, const QString &reason) = 0;
    // A FIFO, socket, device or dangling link: nothing an archive can keep.
    virtual void special(const QByteArray &relative, const QString &reason) = 0;
    // True to end the walk early (checked before each entry).
    virtual bool stopped() const { return false; }
};

// Walks a folder on its directory entries: names as bytes (any byte Linux
// allows), entry types from the directory where it gives them, folders opened
// relative to their parent so that no path length limit applies. Depth first,
// in the order the file system lists each folder.
//
// Links to folders are followed, within bounds that make every walk end in
// time proportional to the number of distinct folders: no folder is entered
// twice (device and inode, wherever in the walk it was met first), no pseudo
// file system (proc, sysfs, devtmpfs and their kin) is entered, and no link
// leads to the root or above it.
class TreeWalk final
{
public:
    explicit TreeWalk(TreeWalkVisitor *visitor) : m_visitor(visitor) {}

    // Names beginning with "." and special files are listed only when asked.
    void setListHidden(bool listHidden) { m_listHidden = listHidden; }

    // Walks `root`. False when the root itself cannot be opened as a folder;
    // `error` then says why and `missing` whether it does not exist at all.
    bool walk(const QString &root, QString *error, bool *missing);

private:
    struct Identity
    {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity &other) const
        {
            return device == other.device && inode == other.inode;
        }
    };
    friend size_t qHash(const Identity &identity, size_t seed)
    {
        return qHashMulti(seed, quint64(identity.device), quint64(identity.inode));
    }

    void walkFolder(int fd, QByteArray &relative, dev_t device);
    void visitEntry(int folderFd, const char *name, unsigned char type, QByteArray &relative,
                    dev_t device);
    void visitLink(int folderFd, const char *name, QByteArray &relative, dev_t device);
    void enterFolder(int folderFd, const char *name, QByteArray &relative, dev_t parentDevice,
                     bool viaLink);
    // Why a folder is not entered; empty when it is.
    QString refusal(int fd, const struct stat &info, dev_t parentDevice, bool viaLink) const;
    void rememberAncestors(int rootFd);
    bool isPseudoFileSystem(int fd, dev_t device) const;

    TreeWalkVisitor *m_visitor;
    bool m_listHidden = false;
    // Every folder entered, with the path where it was first met.
    QHash<Identity, QByteArray> m_visited;
    // The root's parent folders up to "/".
    QSet<Identity> m_ancestors;
    dev_t m_devDevice = 0;
    bool m_devIsMounted = false;
    // The buffers folders are listed into, one per depth, kept from folder
    // to folder down to kCachedDepths; deeper folders take one of their own.
    std::vector<std::unique_ptr<char[]>> m_listingBuffers;
    size_t m_depth = 0;
};
