/*
 * Wraps the backup's scan: each visitor call is forwarded, and a change in the list's size after
 * file() shows that the scan kept the file. A kept file whose stat state equals its base entry
 * reuses that entry's CRC and is marked not stored. Other kept files join the changed list and are
 * read for a new CRC. Paths recorded as unreadable let fillManifest() carry over base files that
 * were out of sight and list the rest as deleted.
 */
#include "engine/changescan.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
constexpr qsizetype kReadSize = 1024 * 1024;

qint64 nanoseconds(const struct timespec &time)
{
    // Both parts go into one count: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_nsec);
}
} // namespace

ChangeScan::ChangeScan(TreeWalkVisitor *scan, const PathList *list, const BackupManifest *base)
    : m_scan(scan), m_list(list)
{
    if (base != nullptr)
        m_base = base->byPath();
}

FileState ChangeScan::stateOf(const struct stat &info)
{
    FileState state;
    state.size = info.st_size;
    state.modifiedNs = nanoseconds(info.st_mtim);
    state.changedNs = nanoseconds(info.st_ctim);
    state.inode = quint64(info.st_ino);
    return state;
}

bool ChangeScan::readCrc(int folderFd, const char *name, quint32 *crc, FileState *state)
{
    // Never waits on a FIFO put in the file's place.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // The state comes from the opened descriptor, so it matches the bytes summed; anything that is
    // not a regular file is refused.
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (read)
        *state = stateOf(info);
    uLong sum = ::crc32(0L, Z_NULL, 0);
    std::unique_ptr<char[]> buffer(new char[kReadSize]);
    while (read) {
        const ssize_t got = ::read(fd, buffer.get(), size_t(kReadSize));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a success. Any other failure returns false, with *crc
        // still set to the partial sum.
        if (got <= 0) {
            read = got == 0;
            break;
        }
        sum = ::crc32(sum, reinterpret_cast<const Bytef *>(buffer.get()), uInt(got));
    }
    ::close(fd);
    *crc = quint32(sum);
    return read;
}

void ChangeScan::file(const QByteArray &relative, int folderFd, const char *name)
{
    const qsizetype before = m_list->size();
    m_scan->file(relative, folderFd, name);
    if (m_list->size() == before)
        return; // left out by the rules
    BackupManifest::Entry entry;
    entry.path = relative;
    const BackupManifest::Entry *base = m_base.value(relative, nullptr);
    struct stat info;
    if (base != nullptr && ::fstatat(folderFd, name, &info, 0) == 0 &&
        stateOf(info) == base->state) {
        entry.state = base->state;
        entry.crc = base->crc;
        entry.stored = false;
        m_entries.append(entry);
        return;
    }
    // Listed before reading, so a file that cannot be read here is still handed on for storing.
    m_changed.append(relative);
    if (readCrc(folderFd, name, &entry.crc, &entry.state)) {
        m_entries.append(entry);
    } else if (base != nullptr) {
        // Unreadable now (the archiver names it as missing): the manifest
        // keeps the version the chain holds, and the next run tries again,
        // since its state differs.
        BackupManifest::Entry kept = *base;
        kept.stored = false;
        m_entries.append(kept);
    }
}

void ChangeScan::unreadable(const QByteArray &relative, bool isFolder, const QString &reason)
{
    m_unseen.insert(relative);
    // A file goes in bare and with "/", so base entries below it count as unseen if it led to a
    // folder.
    if (!isFolder)
        m_unseen.insert(relative + '/');
    m_scan->unreadable(relative, isFolder, reason);
}

bool ChangeScan::unseen(const QByteArray &path) const
{
    if (m_unseen.isEmpty())
        return false;
    // The empty key is the root, and it hides every base file.
    if (m_unseen.contains(path) || m_unseen.contains(QByteArray()))
        return true;
    // Each folder above the file, deepest first.
    for (qsizetype slash = path.lastIndexOf('/'); slash > 0;
         slash = path.lastIndexOf('/', slash - 1)) {
        // For "a/b/c.txt" this tries "a/b/", then "a/".
        if (m_unseen.contains(path.left(slash + 1)))
            return true;
    }
    return false;
}

void ChangeScan::fillManifest(BackupManifest *manifest) const
{
    manifest->entries = m_entries;
    manifest->deleted.clear();
    QSet<QByteArray> present;
    present.reserve(m_entries.size());
    for (const BackupManifest::Entry &entry : m_entries)
        present.insert(entry.path);
    QList<const BackupManifest::Entry *> carried;
    for (auto it = m_base.cbegin(); it != m_base.cend(); ++it) {
        if (present.contains(it.key()))
            continue;
        // A base file absent from this walk is carried over when it was out of sight, and is
        // otherwise counted as deleted.
        if (unseen(it.key()))
            carried.append(it.value());
        else
            manifest->deleted.append(it.key());
    }
    // In path order, as the base may list them in any.
    std::sort(carried.begin(), carried.end(),
              [](const BackupManifest::Entry *a, const BackupManifest::Entry *b) {
                  return a->path < b->path;
              });
    for (const BackupManifest::Entry *entry : carried) {
        BackupManifest::Entry kept = *entry;
        // Carried entries keep their state and CRC but are not stored in this archive.
        kept.stored = false;
        manifest->entries.append(kept);
    }
    std::sort(manifest->deleted.begin(), manifest->deleted.end());
}
