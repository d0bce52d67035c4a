/*
 * Extracts zip entries into a folder held open as m_root, resolving every path through descriptors
 * relative to it, so open() must succeed before any entry is written. prepare() checks an entry's
 * name and type, opens its folder chain and, for a file, runs writeFile. writeFile streams the
 * data into an unnamed or temporary file through writeToFile and hands the result to a Pending.
 * commit() then calls finalName a second time and links or renames the file into place. discard()
 * and Pending's destructor remove whatever never received a name.
 */
#include "restore/restoretarget.h"

#include "engine/runleftovers.h"
#include "safeextract.h"
#include "zipreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Turns an errno value into the C library's message, decoded with the local 8-bit codec, for the
// reason texts below.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// State passed through zipreader_extract's opaque context pointer to writeToFile: the target
// descriptor, the running byte count reported to progress, and the errno of a failed write so
// writeFile can word its reason.
struct WriteContext
{
    int fd = -1;
    qint64 written = 0;
    int error = 0;
    const std::atomic_bool *cancel = nullptr;
    const RestoreTarget::Progress *progress = nullptr;
};

// Sink callback for zipreader_extract, where a nonzero return stops extraction. writeFile sees
// that as ZIPREADER_ERROR_STOPPED and tells a cancel from a write error by checking the flag
// again. The cancel check runs once per chunk, before any byte of that chunk is written.
int writeToFile(void *context, const unsigned char *data, size_t size)
{
    auto *to = static_cast<WriteContext *>(context);
    if (to->cancel && to->cancel->load())
        return 1;
    // write() may take fewer bytes than offered, so the loop writes the rest and restarts after
    // EINTR. A 64-byte chunk written as 40 and then 24 adds 64 to written.
    while (size > 0) {
        const ssize_t written = ::write(to->fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            to->error = errno;
            return 1;
        }
        data += written;
        size -= size_t(written);
        to->written += written;
    }
    // Progress is reported once per chunk with the cumulative total, and an empty std::function is
    // skipped. The pointer itself is dereferenced without a check, so writeFile always sets it.
    if (*to->progress)
        (*to->progress)(to->written);
    return 0;
}

// "name (n).ext": the number goes before the last extension, not before a
// leading dot.
QByteArray numberedName(const QByteArray &base, int number)
{
    // For "photo.jpg" and 2, dot is 5, giving "photo (2).jpg". For ".bashrc" dot is 0, so that dot
    // is no extension and the result is ".bashrc (2)". For "notes" dot is -1, giving "notes (2)".
    const qsizetype dot = base.lastIndexOf('.');
    const QByteArray suffix = " (" + QByteArray::number(number) + ')';
    if (dot <= 0)
        return base + suffix;
    return base.left(dot) + suffix + base.mid(dot);
}

// ".vwrestore-<host>-": the start of this host's temporary names; the host
// tells them apart from another machine's in a shared folder.
const QByteArray &temporaryPrefix()
{
    // A function-local static, built once on first use, so every call in this process shares one
    // prefix and the host name is read only once.
    static const QByteArray prefix = ".vwrestore-" + RunLeftovers::hostName().toUtf8() + '-';
    return prefix;
}

const QByteArray kTemporarySuffix = ".tmp";

// The atomic counter keeps names unique among this process's threads, and the pid keeps them apart
// from other processes on the host; temporaryOwner parses the same layout back.
QByteArray temporaryName()
{
    static std::atomic_uint serial{0};
    return temporaryPrefix() + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(serial++) + kTemporarySuffix;
}

// The process id in this host's temporary name "<prefix><pid>-<n>.tmp";
// -1 for any other name.
qint64 temporaryOwner(const char *name)
{
    const QByteArray &prefix = temporaryPrefix();
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return -1;
    const char *pid = name + prefix.size();
    char *end = nullptr;
    // strtoll alone would accept leading blanks or a sign, so the first character must be a digit.
    // The pid must be followed by '-', then a digit run, then exactly ".tmp". "<prefix>123-4.tmp"
    // gives 123, while "<prefix>123-4.tmp~" gives -1.
    const long long owner = std::strtoll(pid, &end, 10);
    if (end == pid || *pid < '0' || *pid > '9' || *end != '-')
        return -1;
    const char *serial = end + 1;
    std::strtoll(serial, &end, 10);
    if (end == serial || *serial < '0' || *serial > '9' ||
        std::strcmp(end, kTemporarySuffix.constData()) != 0)
        return -1;
    return owner;
}

} // namespace

// A Pending that goes out of scope removes its temporary file and closes its descriptors, so an
// uncommitted prepare leaves nothing behind.
RestoreTarget::Pending::~Pending()
{
    RestoreTarget::discard(this);
}

// Setting the source's descriptors to -1 makes it empty, so its destructor's discard neither
// closes nor unlinks what the new owner now holds.
RestoreTarget::Pending::Pending(Pending &&other) noexcept
    : m_parent(other.m_parent), m_file(other.m_file), m_base(std::move(other.m_base)),
      m_temporary(std::move(other.m_temporary)), m_entry(std::move(other.m_entry))
{
    other.m_parent = -1;
    other.m_file = -1;
}

RestoreTarget::Pending &RestoreTarget::Pending::operator=(Pending &&other) noexcept
{
    if (this != &other) {
        // The target's own waiting file is removed first, so assigning over a filled Pending drops
        // that file rather than leaking its descriptors.
        RestoreTarget::discard(this);
        m_parent = other.m_parent;
        m_file = other.m_file;
        m_base = std::move(other.m_base);
        m_temporary = std::move(other.m_temporary);
        m_entry = std::move(other.m_entry);
        other.m_parent = -1;
        other.m_file = -1;
    }
    return *this;
}

// Forgets the file without unlinking any name. commit calls it once the file has its final name,
// and discard calls it after unlinking the temporary name.
void RestoreTarget::Pending::clear()
{
    // Closing an unnamed file that has no name yet removes it.
    if (m_file >= 0)
        ::close(m_file);
    if (m_parent >= 0)
        ::close(m_parent);
    m_file = -1;
    m_parent = -1;
    m_temporary.clear();
}

RestoreTarget::RestoreTarget(ExistingFiles existing, const std::atomic_bool *cancel,
                             const ExistingQuestion &ask)
    : m_existing(existing), m_ask(ask), m_cancel(cancel)
{
    // Read once here; safeextract_file_mode applies it to each entry's mode in writeFile.
    m_umask = safeextract_umask();
}

RestoreTarget::~RestoreTarget()
{
    if (m_root >= 0)
        ::close(m_root);
}

bool RestoreTarget::open(const QString &folder, QString *error)
{
    // The target itself is the user's choice and may be reached through
    // links; only what lies below it is opened without following them.
    QDir().mkpath(folder);
    // O_DIRECTORY makes a path that names a file fail with ENOTDIR. mkpath's result is not checked
    // because this open reports any failure through errno.
    m_root = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_root < 0) {
        *error = tr("The folder %1 cannot be used: %2")
                     .arg(QDir::toNativeSeparators(folder), systemError(errno));
        return false;
    }
    return true;
}

// A folder entry, a skipped file or a failure leaves pending empty, and then prepare's outcome is
// final; only a written file goes on to commit. On every early return, pending's destructor
// removes the temporary file.
RestoreTarget::Outcome RestoreTarget::write(zipreader *reader, const zipreader_entry *entry,
                                            const Progress &progress, QString *reason)
{
    Pending pending;
    const Outcome prepared = prepare(reader, entry, progress, &pending, reason);
    if (prepared != Restored || pending.isEmpty())
        return prepared;
    return commit(&pending, reason);
}

RestoreTarget::Outcome RestoreTarget::prepare(zipreader *reader, const zipreader_entry *entry,
                                              const Progress &progress, Pending *pending,
                                              QString *reason)
{
    const char *name = reinterpret_cast<const char *>(entry->name);
    const size_t length = entry->name_length;
    if (!safeextract_is_safe_name(name, length)) {
        *reason = tr("its name leads outside the target folder");
        return NotRestored;
    }
    // A type of 0, meaning no Unix file type was recorded, is accepted; a trailing '/' then
    // decides between folder and file.
    const mode_t type = mode_t(entry->unix_mode) & S_IFMT;
    if (type == S_IFLNK) {
        *reason = tr("it is a symbolic link, which restore does not create");
        return NotRestored;
    }
    const bool folder = name[length - 1] == '/' || type == S_IFDIR;
    if (type != 0 && type != S_IFREG && type != S_IFDIR) {
        *reason = tr("it is not a regular file or folder");
        return NotRestored;
    }
    const char *slash = nullptr;
    // Searches backward for the last '/' of a file name. For "a/b/c.txt", slash is at index 3, so
    // folderLength is 3 ("a/b") and the base name is "c.txt". A name without '/' gives
    // folderLength 0, the root itself, and a folder entry opens its full name.
    for (size_t i = length; i > 0 && !folder && !slash; --i) {
        if (name[i - 1] == '/')
            slash = name + i - 1;
    }
    const size_t folderLength = folder ? length : slash ? size_t(slash - name) : 0;
    // The returned descriptor is owned from here on and is either closed or handed to pending on
    // every path below.
    const int parent = safeextract_open_folders(m_root, name, folderLength);
    if (parent < 0) {
        const int error = errno;
        *reason = error == ELOOP || error == ENOTDIR
                      ? tr("a folder on its way is a link or a file")
                      : tr("its folder cannot be made: %1").arg(systemError(error));
        return NotRestored;
    }
    // A folder entry is complete once its chain exists, so nothing is pending.
    if (folder) {
        ::close(parent);
        return Restored;
    }
    const char *base = slash ? slash + 1 : name;
    return writeFile(reader, entry, parent, QByteArray(base, name + length - base), progress,
                     pending, reason);
}

ExistingFiles RestoreTarget::policyFor(const ExistingFile &entry, const struct stat &existing,
                                       bool asking)
{
    // The lock lets only one question be shown at a time. It also makes an apply-to-all answer the
    // policy before another thread reads m_existing.
    QMutexLocker locker(&m_policyLock);
    // With asking false, Ask is returned unchanged so the caller can defer the question; a missing
    // callback or an answer of Ask counts as Skip.
    if (m_existing != ExistingFiles::Ask || !asking)
        return m_existing;
    if (!m_ask)
        return ExistingFiles::Skip;
    ExistingFile file = entry;
    file.size = qint64(existing.st_size);
    file.modified = qint64(existing.st_mtime);
    const ExistingDecision decision = m_ask(file);
    const ExistingFiles action =
        decision.action == ExistingFiles::Ask ? ExistingFiles::Skip : decision.action;
    if (decision.applyToAll)
        m_existing = action;
    return action;
}

RestoreTarget::Outcome RestoreTarget::finalName(int parent, const QByteArray &base,
                                                const ExistingFile &entry, bool asking,
                                                QByteArray *name, bool *replace, QString *reason)
{
    *name = base;
    *replace = false;
    struct stat existing;
    // AT_SYMLINK_NOFOLLOW makes a link in the file's place show as a link rather than as its
    // target, so it is refused. Any fstatat failure counts as a free name.
    if (::fstatat(parent, base.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return Restored;
    if (S_ISLNK(existing.st_mode)) {
        *reason = tr("a symbolic link is in its place");
        return NotRestored;
    }
    if (!S_ISREG(existing.st_mode)) {
        *reason = tr("something other than a file is in its place");
        return NotRestored;
    }
    const ExistingFiles policy = policyFor(entry, existing, asking);
    // Answering a question may take long, and a cancel made meanwhile wins over the answer.
    if (m_cancel && m_cancel->load())
        return Cancelled;
    switch (policy) {
    case ExistingFiles::Skip:
        *reason = tr("the file exists and was kept");
        return NotRestored;
    // Reached only with asking false, since policyFor returns Ask in no other case.
    case ExistingFiles::Ask:
        // Asked when the file takes its place.
        return Restored;
    case ExistingFiles::Older:
        // Whole seconds are compared, so an existing file with the same time as the entry counts
        // as not older and is kept.
        if (existing.st_mtime >= entry.entryModified) {
            *reason = tr("the existing file is not older and was kept");
            return NotRestored;
        }
        *replace = true;
        return Restored;
    case ExistingFiles::Overwrite:
        *replace = true;
        return Restored;
    case ExistingFiles::Rename:
        // Tries "name (1).ext" through "name (99999).ext". A candidate is free only when fstatat
        // fails with ENOENT, so a name that cannot be checked is passed over.
        for (int number = 1; number < 100000; ++number) {
            *name = numberedName(base, number);
            if (::fstatat(parent, name->constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0 &&
                errno == ENOENT)
                return Restored;
        }
        *reason = tr("no free name was found beside the existing file");
        return NotRestored;
    }
    // Reached only for a policy value that no case above handles.
    return NotRestored;
}

RestoreTarget::Outcome RestoreTarget::writeFile(zipreader *reader, const zipreader_entry *entry,
                                                int parent, const QByteArray &base,
                                                const Progress &progress, Pending *pending,
                                                QString *reason)
{
    // info carries the entry's full name, size and time to finalName, to the question asked at
    // commit, and into pending.
    ExistingFile info;
    info.name =
        QByteArray(reinterpret_cast<const char *>(entry->name), qsizetype(entry->name_length));
    info.entrySize = qint64(entry->uncompressed_size);
    info.entryModified = safeextract_entry_time(entry);
    {
        // What needs no question is decided before anything is written.
        QByteArray name;
        bool replace = false;
        // The name and replace flag found here are thrown away; commit decides again, because the
        // folder may change and a question may still be due while other entries are prepared.
        const Outcome placed = finalName(parent, base, info, false, &name, &replace, reason);
        if (placed != Restored) {
            ::close(parent);
            return placed;
        }
    }

    // Runs before the temporary file is created, and does its work only for the first entry in
    // each folder.
    removeLeftovers(parent);
    QByteArray temporary;
    WriteContext context;
    context.cancel = m_cancel;
    context.progress = &progress;
    context.fd = createFile(parent, &temporary);
    if (context.fd < 0) {
        *reason = tr("the file cannot be written: %1").arg(systemError(errno));
        ::close(parent);
        return NotRestored;
    }
    const int status = zipreader_extract(reader, entry, writeToFile, &context);
    Outcome outcome = Restored;
    // STOPPED comes from writeToFile returning 1: with the cancel flag set it was a cancel,
    // otherwise context.error holds the failed write's errno.
    if (status == ZIPREADER_ERROR_STOPPED && m_cancel && m_cancel->load()) {
        outcome = Cancelled;
    } else if (status == ZIPREADER_ERROR_STOPPED) {
        *reason = tr("the file cannot be written: %1").arg(systemError(context.error));
        outcome = NotRestored;
    } else if (status != ZIPREADER_OK) {
        *reason = QString::fromUtf8(zipreader_error_text(status)) + QStringLiteral(": ") +
                  QString::fromUtf8(zipreader_error_detail(reader));
        outcome = NotRestored;
    }
    // Both access and modification time are set to the entry's time, in whole seconds.
    const struct timespec times[2] = {{time_t(info.entryModified), 0},
                                      {time_t(info.entryModified), 0}};
    // Set through the descriptor, so mode and times apply to an unnamed file too, and only after
    // extraction succeeded.
    if (outcome == Restored && (::fchmod(context.fd, safeextract_file_mode(entry, m_umask)) != 0 ||
                                ::futimens(context.fd, times) != 0)) {
        *reason = tr("its time or permissions cannot be set: %1").arg(systemError(errno));
        outcome = NotRestored;
    }
    // An unnamed file stays open until it has its name.
    const bool unnamed = temporary.isEmpty();
    // A named temporary is closed now because commit works on its name; an unnamed file is closed
    // only on failure, which discards it. A close error fails the entry only if nothing failed
    // before it.
    if ((!unnamed || outcome != Restored) && ::close(context.fd) != 0 && outcome == Restored) {
        *reason = tr("the file cannot be written: %1").arg(systemError(errno));
        outcome = NotRestored;
    }
    // pending is not filled yet, so on failure the named temporary is unlinked and the parent
    // closed here.
    if (outcome != Restored) {
        if (!unnamed)
            ::unlinkat(parent, temporary.constData(), 0);
        ::close(parent);
        return outcome;
    }
    // Anything an earlier call left in pending is removed first. pending then owns the parent and,
    // for an unnamed file, its descriptor as well.
    discard(pending);
    pending->m_parent = parent;
    pending->m_file = unnamed ? context.fd : -1;
    pending->m_base = base;
    pending->m_temporary = temporary;
    pending->m_entry = info;
    return Restored;
}

RestoreTarget::Outcome RestoreTarget::commit(Pending *pending, QString *reason)
{
    if (pending->isEmpty())
        return Restored;
    // Checked before finalName so that a cancelled restore asks no further questions.
    if (m_cancel && m_cancel->load()) {
        discard(pending);
        return Cancelled;
    }
    QByteArray name;
    bool replace = false;
    // Runs again with asking true: another entry may have taken the name since prepare, or the
    // user must be asked now.
    Outcome outcome = finalName(pending->m_parent, pending->m_base, pending->m_entry, true, &name,
                                &replace, reason);
    if (outcome == Restored) {
        // Without replacing, a file that appeared in the meantime is kept.
        // (Also on file systems without RENAME_NOREPLACE, such as FAT.)
        const int parent = pending->m_parent;
        const char *temporary = pending->m_temporary.constData();
        // An unnamed file is linked in by linkFile. A named temporary is renamed over the existing
        // file when replacing, and otherwise with a no-replace rename that fails with EEXIST if
        // the name was taken meanwhile. The reason below reads errno left by that failed call.
        const bool renamed = pending->m_file >= 0 ? linkFile(*pending, name, replace)
                             : replace
                                 ? ::renameat(parent, temporary, parent, name.constData()) == 0
                                 : RunLeftovers::renameWithoutReplacingAt(parent, temporary, parent,
                                                                          name.constData());
        if (renamed) {
            pending->clear();
            return Restored;
        }
        *reason = errno == EEXIST ? tr("the file exists and was kept")
                                  : tr("the file cannot be written: %1").arg(systemError(errno));
        outcome = NotRestored;
    }
    // Every outcome other than a successful naming removes the temporary, so a refused or
    // cancelled file never appears.
    discard(pending);
    return outcome;
}

void RestoreTarget::discard(Pending *pending)
{
    // An unnamed file has no temporary name; it vanishes when clear closes its descriptor.
    if (pending->m_parent >= 0 && !pending->m_temporary.isEmpty())
        ::unlinkat(pending->m_parent, pending->m_temporary.constData(), 0);
    pending->clear();
}

int RestoreTarget::createFile(int parent, QByteArray *temporary) const
{
    // Cleared first, so an empty name after a successful call tells the caller the file is
    // unnamed.
    temporary->clear();
    if (m_unnamed) {
        // Where unnamed files cannot be used, a named temporary file.
        const int fd = safeextract_open_unnamed(parent);
        // Only EOPNOTSUPP falls back to a named file; any other failure of the unnamed open is
        // returned as it is.
        if (fd >= 0 || errno != EOPNOTSUPP)
            return fd;
    }
    int fd = -1;
    // O_EXCL with O_NOFOLLOW refuses an existing name or a link. A clash (EEXIST) tries the next
    // serial, up to 100 times, and any other error stops at once. Mode 0600 holds until writeFile
    // sets the entry's mode.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        *temporary = temporaryName();
        fd = ::openat(parent, temporary->constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Cleared on failure so the caller never unlinks a name it did not create.
    if (fd < 0)
        temporary->clear();
    return fd;
}

bool RestoreTarget::linkFile(const Pending &pending, const QByteArray &name, bool replace)
{
    const int parent = pending.m_parent;
    if (!replace)
        return safeextract_link_unnamed(pending.m_file, parent, name.constData()) == 0;
    // Replacing takes a temporary name first, then the rename over the
    // existing file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = temporaryName();
        // A clash with another temporary name tries the next serial; any other link error goes
        // back to commit with errno set.
        if (safeextract_link_unnamed(pending.m_file, parent, temporary.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (::renameat(parent, temporary.constData(), parent, name.constData()) == 0)
            return true;
        // A failed rename unlinks the temporary link and restores errno so commit words the reason
        // from the rename's error.
        const int error = errno;
        ::unlinkat(parent, temporary.constData(), 0);
        errno = error;
        return false;
    }
    // Reached only after 100 temporary names were all taken.
    errno = EEXIST;
    return false;
}

void RestoreTarget::removeLeftovers(int parent)
{
    struct stat folder;
    if (::fstat(parent, &folder) != 0)
        return;
    {
        QMutexLocker locker(&m_leftoverLock);
        // Folders are told apart by device and inode, so one folder reached through two
        // descriptors is scanned once. The lock covers only the set, letting scans of different
        // folders run in parallel.
        if (!m_clearedFolders.insert({folder.st_dev, folder.st_ino}).second)
            return;
    }
    // Its own descriptor: reading the folder moves the position.
    const int copy = ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return;
    // On success the DIR owns copy and closedir below closes it; on failure copy is closed by
    // hand.
    DIR *listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return;
    }
    // A process id that runs again belongs to another process now; its
    // leftovers stay until a later restore finds the id free.
    while (const dirent *found = ::readdir(listing)) {
        const qint64 owner = temporaryOwner(found->d_name);
        struct stat file;
        // Removed only when the name carries this host's prefix, its pid is neither this process
        // nor running, and it is a regular file rather than a link.
        if (owner > 0 && owner != qint64(::getpid()) && !RunLeftovers::isRunning(owner) &&
            ::fstatat(parent, found->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(file.st_mode))
            ::unlinkat(parent, found->d_name, 0);
    }
    ::closedir(listing);
}
