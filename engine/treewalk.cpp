/*
 * Walks a folder tree through open folder descriptors: walk opens the root, records its ancestors
 * and the device of /dev, then walkFolder lists each folder with getdents64 and visitEntry hands
 * each entry to the visitor or descends through enterFolder, or visitLink for symbolic links. One
 * `relative` buffer is shared by all levels: each step appends its name or "/" and truncates back
 * before it returns. refusal uses m_visited, m_ancestors and device ids to keep links and pseudo
 * file systems from leading the walk astray. walkFolder closes the descriptor it is given.
 */
#include "engine/treewalk.h"

#include "engine/entryname.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// What one getdents64 call may fill, as much as a directory stream takes.
constexpr size_t kListingBytes = 32 * 1024;
// Depths whose listing buffer is kept from folder to folder.
constexpr size_t kCachedDepths = 64;

// Appends a name to the path: QByteArray's own append takes the general road
// of an insert, which for a name per entry costs more than the copy itself.
void appendName(QByteArray &relative, const char *name)
{
    const qsizetype start = relative.size();
    const size_t size = std::strlen(name);
    // QByteArray keeps its own terminating zero after a resize, so only the name's bytes are
    // copied.
    relative.resize(start + qsizetype(size));
    std::memcpy(relative.data() + start, name, size);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Each level of the walk holds its folder open; deep trees need more than
// the usual soft limit of 1024, so the walk may use what the hard limit
// allows.
void raiseOpenFileLimit()
{
    static bool raised = false;
    if (raised)
        return;
    // Tried once per process; if setrlimit fails the walk goes on, and a folder that cannot be
    // opened is reported as unreadable.
    raised = true;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// File systems that show the kernel's state rather than files: their trees
// may be endless (/proc/self leads back into /proc) and their files are not
// the user's data.
bool isPseudoType(long type)
{
    // Compared against the f_type that fstatfs gives.
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
        return true;
    default:
        return false;
    }
}

QString specialKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("TreeWalk",
                                           "a FIFO (named pipe), which holds no file content");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("TreeWalk", "a socket, which holds no file content");
    // Any type that is not a FIFO or a socket is reported as a device.
    return QCoreApplication::translate("TreeWalk", "a device, which holds no file content");
}

} // namespace

bool TreeWalk::walk(const QString &root, QString *error, bool *missing)
{
    raiseOpenFileLimit();
    m_visited.clear();
    // Cleared so a reused TreeWalk does not refuse folders met in an earlier walk.
    m_ancestors.clear();
    *missing = false;
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    // O_DIRECTORY makes a root that is a file fail with ENOTDIR, which counts as missing.
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        *missing = code == ENOENT || code == ENOTDIR;
        *error = systemError(code);
        return false;
    }
    struct stat dev;
    struct stat top;
    // /dev is refused by device only when it is mounted apart from "/"; when it is a plain folder
    // of the root file system its device is the root's.
    m_devIsMounted =
        ::stat("/dev", &dev) == 0 && ::stat("/", &top) == 0 && dev.st_dev != top.st_dev;
    m_devDevice = dev.st_dev;
    // The root is stored with an empty path, which refusal reads as "the root folder".
    m_visited.insert({info.st_dev, info.st_ino}, QByteArray());
    rememberAncestors(fd);
    QByteArray relative;
    walkFolder(fd, relative, info.st_dev);
    return true;
}

void TreeWalk::rememberAncestors(int rootFd)
{
    struct stat previous;
    if (::fstat(rootFd, &previous) != 0)
        return;
    // Duplicated so the root descriptor stays open for walkFolder; each round opens ".." and
    // closes the folder below it.
    int fd = ::dup(rootFd);
    while (fd >= 0) {
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        struct stat info;
        // A parent that cannot be opened ends the chain early, leaving fewer ancestors recorded.
        if (fd < 0 || ::fstat(fd, &info) != 0)
            break;
        // "/" is its own parent.
        if (info.st_dev == previous.st_dev && info.st_ino == previous.st_ino)
            break;
        m_ancestors.insert({info.st_dev, info.st_ino});
        previous = info;
    }
    if (fd >= 0)
        ::close(fd);
}

void TreeWalk::walkFolder(int fd, QByteArray &relative, dev_t device)
{
    // The entries are read with getdents64 into a buffer kept for this depth:
    // no directory stream per folder, so neither its allocation nor the
    // status calls fdopendir makes (the folder was checked when opened).
    std::unique_ptr<char[]> own;
    char *buffer = nullptr;
    if (m_depth < kCachedDepths) {
        // Depth d's buffer is used by one walkFolder at a time: its subfolders list into d+1, and
        // siblings run one after another.
        if (m_listingBuffers.size() <= m_depth)
            m_listingBuffers.emplace_back(new char[kListingBytes]);
        buffer = m_listingBuffers[m_depth].get();
    } else {
        own.reset(new char[kListingBytes]);
        buffer = own.get();
    }
    ++m_depth;
    bool listing = true;
    while (listing && !m_visitor->stopped()) {
        // Returns the bytes of whole records filled, 0 at the end of the folder; EINTR just
        // retries.
        const ssize_t got = ::getdents64(fd, buffer, kListingBytes);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                m_visitor->unreadable(relative, true,
                                      QCoreApplication::translate("TreeWalk", "listing stopped: %1")
                                          .arg(systemError(errno)));
            }
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + at);
            // Records differ in length, so the offset moves by d_reclen before the entry is used.
            at += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            visitEntry(fd, name, entry->d_type, relative, device);
            // Clearing `listing` also ends the outer loop, so no further getdents64 call is made.
            if (m_visitor->stopped()) {
                listing = false;
                break;
            }
        }
    }
    --m_depth;
    ::close(fd);
}

void TreeWalk::visitEntry(int folderFd, const char *name, unsigned char type, QByteArray &relative,
                          dev_t device)
{
    // Hidden entries and special files are listed only when asked for.
    if (name[0] == '.' && !m_listHidden)
        return;
    // The path length before this entry, restored on every way out.
    const qsizetype kept = relative.size();
    appendName(relative, name);
    // Some file systems leave d_type unknown; fstatat without following links keeps symbolic links
    // as DT_LNK.
    if (type == DT_UNKNOWN) {
        struct stat info;
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            m_visitor->unreadable(relative, false, systemError(errno));
            relative.truncate(kept);
            return;
        }
        type = IFTODT(info.st_mode);
    }
    switch (type) {
    case DT_REG:
        m_visitor->file(relative, folderFd, name);
        break;
    case DT_DIR:
        enterFolder(folderFd, name, relative, device, false);
        break;
    case DT_LNK:
        visitLink(folderFd, name, relative, device);
        break;
    default:
        // Special files are reported only when hidden entries are listed.
        if (m_listHidden)
            m_visitor->special(relative, specialKind(DTTOIF(type)));
        break;
    }
    relative.truncate(kept);
}

void TreeWalk::visitLink(int folderFd, const char *name, QByteArray &relative, dev_t device)
{
    struct stat info;
    // Flag 0 follows the link, so `info` describes its target.
    if (::fstatat(folderFd, name, &info, 0) != 0) {
        const int code = errno;
        // A dangling or looping link is special, not an error; other failures are unreadable.
        if (code == ENOENT || code == ENOTDIR || code == ELOOP) {
            if (m_listHidden)
                m_visitor->special(relative, QCoreApplication::translate(
                                                 "TreeWalk", "a link that leads nowhere (%1)")
                                                 .arg(systemError(code)));
        } else {
            m_visitor->unreadable(relative, false, systemError(code));
        }
        return;
    }
    // A link to a file is passed on under the link's own name in this folder.
    if (S_ISREG(info.st_mode))
        m_visitor->file(relative, folderFd, name);
    else if (S_ISDIR(info.st_mode))
        enterFolder(folderFd, name, relative, device, true);
    else if (m_listHidden)
        m_visitor->special(
            relative,
            QCoreApplication::translate("TreeWalk", "a link to %1").arg(specialKind(info.st_mode)));
}

void TreeWalk::enterFolder(int folderFd, const char *name, QByteArray &relative, dev_t parentDevice,
                           bool viaLink)
{
    // The "/" goes on first so every visitor call for this folder, errors included, sees a path
    // ending in "/".
    relative.append('/');
    // Without O_NOFOLLOW, a folder replaced by a link after listing would be followed; with it,
    // openat fails with ELOOP instead.
    const int fd =
        ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (viaLink ? 0 : O_NOFOLLOW));
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        m_visitor->unreadable(relative, true, systemError(errno));
        if (fd >= 0)
            ::close(fd);
        relative.chop(1);
        return;
    }
    const QString reason = refusal(fd, info, parentDevice, viaLink);
    if (!reason.isEmpty()) {
        m_visitor->notEntered(relative, reason);
        ::close(fd);
        relative.chop(1);
        return;
    }
    // Recorded before its entries are walked, so a link inside back to this folder is refused.
    m_visited.insert({info.st_dev, info.st_ino}, relative);
    m_visitor->enterFolder(relative);
    // walkFolder closes fd.
    walkFolder(fd, relative, info.st_dev);
    m_visitor->leaveFolder();
    relative.chop(1);
}

QString TreeWalk::refusal(int fd, const struct stat &info, dev_t parentDevice, bool viaLink) const
{
    const Identity identity{info.st_dev, info.st_ino};
    // Only a link can lead above the root; a plain subfolder cannot be an ancestor.
    if (viaLink && m_ancestors.contains(identity))
        return QCoreApplication::translate(
            "TreeWalk", "a link to a folder that holds the root folder, not followed");
    const auto seen = m_visited.constFind(identity);
    if (seen != m_visited.constEnd()) {
        // The empty path belongs only to the root.
        if (seen->isEmpty())
            return QCoreApplication::translate("TreeWalk",
                                               "a link to the root folder, not followed");
        return QCoreApplication::translate("TreeWalk",
                                           "the same folder as %1, which is saved there")
            .arg(EntryName::display(*seen));
    }
    // Checked only where the device changes from the parent's, sparing fstatfs in most folders;
    // /proc under "/" has a device of its own.
    if (info.st_dev != parentDevice) {
        struct statfs system;
        // If fstatfs fails, the folder is refused only when it is on the /dev device.
        if ((::fstatfs(fd, &system) == 0 && isPseudoType(long(system.f_type))) ||
            (m_devIsMounted && info.st_dev == m_devDevice))
            return QCoreApplication::translate(
                "TreeWalk", "a system file system (such as /proc or /dev), not entered");
    }
    return QString();
}
