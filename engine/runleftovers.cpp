/*
 * Builds the names a backup run gives its temporary archives and its run folder, each carrying the
 * process id (and for archives this host's name), and removes such leftovers once their process no
 * longer runs. The names made by markedPath and runFolderTemplate are parsed again by the patterns
 * in removeTemporaryArchives and removeRunFolders, so both sides must change together.
 * renameWithoutReplacingAt tries an atomic no-replace rename, then a hard link, then a check just
 * before a plain rename.
 */
#include "engine/runleftovers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QLatin1String kTemporaryMark(".vw-");
const QLatin1String kTemporarySuffix(".tmp");
const QLatin1String kUnverifiedSuffix(".unverified");
const QLatin1String kRunPrefix("run-");

// The process id a leftover's name carries when it is this host's; -1 for
// anything else.
qint64 deadOwner(const QString &name, const QString &host, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(name);
    // Another host's name gives -1 even if no local process has that id, so its files stay.
    if (!match.hasMatch() || match.captured(QStringLiteral("host")) != host)
        return -1;
    const qint64 pid = match.captured(QStringLiteral("pid")).toLongLong();
    // toLongLong yields 0 when the digits do not parse or overflow, and kill() with pid 0
    // addresses the caller's process group, so 0 must never reach isRunning.
    return pid > 0 && !RunLeftovers::isRunning(pid) ? pid : -1;
}

} // namespace

QString RunLeftovers::hostName()
{
    char name[256] = {};
    // One byte is kept back so a truncated name still ends in a zero; a failed call or an empty
    // name falls back to "localhost".
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return QStringLiteral("localhost");
    // A "-" would make the name ambiguous where it is parsed again.
    return QString::fromUtf8(name).replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool RunLeftovers::isRunning(qint64 pid)
{
    // Signal 0 sends nothing and only checks the id; EPERM means the process exists under another
    // user, so it counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

namespace {

QString markedPath(const QString &archivePath, QLatin1String suffix)
{
    const QFileInfo target(archivePath);
    // Example: "/b/x.zip" on host "box" in process 42 gives "/b/.x.zip.vw-box-42.tmp"; the leading
    // dot hides it and is what the removal pattern's "^\\." expects.
    return target.absolutePath() + QLatin1String("/.") + target.fileName() + kTemporaryMark +
           RunLeftovers::hostName() + QLatin1Char('-') + QString::number(::getpid()) + suffix;
}

} // namespace

QString RunLeftovers::temporaryArchivePath(const QString &archivePath)
{
    return markedPath(archivePath, kTemporarySuffix);
}

QString RunLeftovers::unverifiedArchivePath(const QString &archivePath)
{
    return markedPath(archivePath, kUnverifiedSuffix);
}

bool RunLeftovers::renameWithoutReplacing(const char *from, const char *to)
{
    return renameWithoutReplacingAt(AT_FDCWD, from, AT_FDCWD, to);
}

bool RunLeftovers::renameWithoutReplacingAt(int fromFolder, const char *from, int toFolder,
                                            const char *to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the flag or the call is not supported here; any other error, EEXIST
    // included, is returned with errno as the call left it.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails just the same when the
    // name is taken.
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        ::unlinkat(fromFolder, from, 0);
        return true;
    }
    // EPERM or EOPNOTSUPP mean the file system makes no hard links; an EEXIST from linkat returns
    // false here.
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    // Without hard links either (FAT): only a check just before the rename.
    if (::faccessat(toFolder, to, F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        // Set so callers see the same errno as when an atomic step found the name taken.
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFolder, from, toFolder, to) == 0;
}

QString RunLeftovers::runFolderTemplate(const QString &workFolder)
{
    // Example: work folder "/w" in process 42 gives "/w/run-42-XXXXXX"; QTemporaryDir replaces the
    // X's, and removeRunFolders reads 42 back.
    return workFolder + QLatin1Char('/') + kRunPrefix + QString::number(::getpid()) +
           QStringLiteral("-XXXXXX");
}

int RunLeftovers::removeTemporaryArchives(const QString &backupFolder)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.vw-(?<host>[^-/]+)-(?<pid>[0-9]+)\\.(tmp|unverified)$"));
    const QString host = hostName();
    int removed = 0;
    const QStringList names =
        QDir(backupFolder)
            .entryList({QStringLiteral(".*.tmp"), QStringLiteral(".*.unverified")},
                       QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // This process's own files carry its running pid, so they are never removed here.
        if (deadOwner(name, host, pattern) > 0 &&
            QFile::remove(backupFolder + QLatin1Char('/') + name))
            ++removed;
    }
    return removed;
}

int RunLeftovers::removeRunFolders(const QString &workFolder)
{
    // Run folders carry no host name, so only the process id decides.
    static const QRegularExpression pattern(QStringLiteral("^run-(?<pid>[0-9]+)-[^/]+$"));
    int removed = 0;
    const QStringList names =
        QDir(workFolder).entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        const qint64 pid =
            match.hasMatch() ? match.captured(QStringLiteral("pid")).toLongLong() : -1;
        // A folder counts as removed only when its whole tree is gone.
        if (pid > 0 && !isRunning(pid) &&
            QDir(workFolder + QLatin1Char('/') + name).removeRecursively())
            ++removed;
    }
    return removed;
}
