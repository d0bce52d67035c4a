/*
 * Replaces a file by writing ".<name>.<pid>.new" beside it, syncing it, and renaming it over the
 * target, so a reader sees either the old content or the complete new content. Each write first
 * clears such files left by processes that no longer exist. The first error met becomes the
 * message, and the temporary file is removed on any failure.
 */
#include "settings/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Retries short writes and EINTR; false leaves errno from the failed write.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Removes what a save of the same file by a process that died left behind
// (".<name>.<pid>.new"), so crashes do not pile files up beside it.
void removeDeadSaves(const QFileInfo &info)
{
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({prefix + QStringLiteral("*.new")},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        bool number = false;
        const qint64 pid =
            name.mid(prefix.size(), name.size() - prefix.size() - 4).toLongLong(&number);
        // Signal 0 only probes for the process. ESRCH means no such process, while any other
        // answer keeps the file.
        if (number && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(info.absolutePath() + QLatin1Char('/') + name);
    }
}

} // namespace

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    const QFileInfo info(path);
    removeDeadSaves(info);
    const QByteArray temporary =
        QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() +
                          QLatin1String(".") + QString::number(::getpid()) + QLatin1String(".new"));
    // The new file keeps the old one's permission bits.
    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    const mode_t mode = existed ? (old.st_mode & 07777) : 0666;
    ::unlink(temporary.constData());
    // The leftover of this same pid is unlinked just above because O_EXCL would otherwise fail on
    // it.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, since the calls below may change errno.
    int reason = errno;
    // open's mode was reduced by the umask, so fchmod reapplies the old bits exactly; EPERM is
    // tolerated.
    if (ok && existed && ::fchmod(fd, mode) != 0 && errno != EPERM) {
        ok = false;
        reason = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    // The rename happens only after write, fsync and close all succeeded, so a failure leaves the
    // target untouched.
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        *error = qt_error_string(reason);
    }
    return ok;
}
