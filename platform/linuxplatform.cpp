/*
 * Implements the platform on Unix. Folders come from QStandardPaths, and a working drive is a
 * symlink named like "Y:" in a private links folder, pointing at a run folder. mapWorkingDrive
 * clears links of vanished runs, then takes the highest letter whose link can be created and
 * remembers its target. unmapWorkingDrive deletes a link only when this object made it and it
 * still points there.
 */
#include "platform/linuxplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const int kDriveCount = 26;

// Creates the folder with mode 0700 or accepts an existing one. lstat then requires a real
// directory, not a symlink, owned by the current user. Its mode is tightened to 0700 when it
// differs. Any failing step gives false.
bool makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}
} // namespace

bool LinuxPlatform::isJapaneseSystem() const
{
    return QLocale::system().language() == QLocale::Japanese;
}

QString LinuxPlatform::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString LinuxPlatform::applicationDataFolder() const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder =
        makePath(QString(), base, QStringLiteral("Halvorn/Vaultwise"), QString());
    QDir().mkpath(folder);
    return folder;
}

QString LinuxPlatform::drivesFolder() const
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir(runtime).exists()
                               ? runtime + QStringLiteral("/vaultwise")
                               : applicationDataFolder() + QStringLiteral("/Drives");
    return makePrivateFolder(folder) ? folder : QString();
}

quint32 LinuxPlatform::lettersInUse(const QString &drivesFolder) const
{
    quint32 used = 0;
    // Bit i is set when anything named driveName(i) exists, even a dangling link, since lstat does
    // not follow links.
    for (int i = 0; i < kDriveCount; ++i) {
        struct stat st;
        const QByteArray link = QFile::encodeName(drivesFolder + QLatin1Char('/') + driveName(i));
        if (::lstat(link.constData(), &st) == 0)
            used |= 1u << i;
    }
    return used;
}

int LinuxPlatform::mapWorkingDrive(const QString &folder)
{
    // Creating the target first keeps the new link from looking dead to removeDeadDrives.
    QDir().mkdir(folder);
    const QString drives = drivesFolder();
    if (drives.isEmpty())
        return -1;
    const QByteArray target = QFile::encodeName(folder);
    removeDeadDrives(drives);
    // symlink() fails when the name exists, so a run that took the letter a
    // moment ago makes us move on to the next lower one.
    const auto makeLink = [&](int candidate) {
        const QByteArray link = QFile::encodeName(drives + QLatin1Char('/') + driveName(candidate));
        return ::symlink(target.constData(), link.constData()) == 0;
    };
    // With "Z:" and "Y:" present the first try is 23 ("X:"). If symlink fails there because
    // another run just took it, the search goes on from 22 with the letters re-read.
    const int drive = defineHighestFreeDrive([&] { return lettersInUse(drives); }, makeLink);
    if (drive >= 0)
        m_mapped.insert(drive, target);
    return drive;
}

void LinuxPlatform::removeDeadDrives(const QString &drivesFolder) const
{
    // A run's link leads to its run folder; once a run that died is cleared
    // away, its link leads nowhere and its letter is free again.
    for (int i = 0; i < kDriveCount; ++i) {
        struct stat st;
        const QByteArray link = QFile::encodeName(drivesFolder + QLatin1Char('/') + driveName(i));
        // lstat succeeds on the link itself, while stat fails with ENOENT only when its target is
        // gone; other stat errors leave the link in place.
        if (::lstat(link.constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
            ::stat(link.constData(), &st) != 0 && errno == ENOENT)
            ::unlink(link.constData());
    }
}

bool LinuxPlatform::unmapWorkingDrive(int driveIndex)
{
    const QString root = workingDriveRoot(driveIndex);
    if (root.isEmpty())
        return false;
    const QByteArray link = QFile::encodeName(root);
    char buffer[4096];
    // readlink adds no terminating zero, so the target is compared using the returned length.
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    // Remove only a definition this object made, pointing where it made it.
    const auto mapped = m_mapped.constFind(driveIndex);
    if (mapped == m_mapped.constEnd() || *mapped != QByteArray(buffer, int(length)))
        return false;
    if (::unlink(link.constData()) != 0)
        return false;
    m_mapped.remove(driveIndex);
    return true;
}

QString LinuxPlatform::workingDriveRoot(int driveIndex) const
{
    if (driveIndex < 0 || driveIndex >= kDriveCount)
        return QString();
    const QString drives = drivesFolder();
    return drives.isEmpty() ? QString() : drives + QLatin1Char('/') + driveName(driveIndex);
}

int LinuxPlatform::driveType(int driveIndex) const
{
    const QString root = workingDriveRoot(driveIndex);
    // An out-of-range index or a missing links folder gives the same answer as a link that does
    // not lead to a folder.
    if (root.isEmpty())
        return 1;
    return QFileInfo(root).isDir() ? 3 : 1;
}
