/*
 * Chooses the platform object and holds the drive-letter and path rules shared by every platform.
 * instance() falls back to a function-local object of the build's system class unless setInstance
 * installed another. Drive indices 0 to 25 stand for "A:" to "Z:" and are searched from the top
 * down.
 */
#include "platform/platform.h"

#include "platform/hversion.h"

#if defined(Q_OS_WIN)
#include "platform/windowsplatform.h"
using SystemPlatform = WindowsPlatform;
#else
#include "platform/linuxplatform.h"
using SystemPlatform = LinuxPlatform;
#endif

namespace {
Platform *g_platform = nullptr;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString toQtSeparators(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
} // namespace

Platform *Platform::instance()
{
    if (!g_platform) {
        static SystemPlatform systemPlatform;
        g_platform = &systemPlatform;
    }
    return g_platform;
}

void Platform::setInstance(Platform *platform)
{
    g_platform = platform;
}

QString Platform::driveName(int driveIndex)
{
    if (driveIndex < 0 || driveIndex > 25)
        return QString();
    return QChar(QLatin1Char('A').unicode() + driveIndex) + QLatin1Char(':');
}

// Walks down from candidate, clamped to 25, to the first clear bit. Bits 25 and 24 set with
// candidate 25 give 23; a full mask gives -1.
int Platform::highestFreeDrive(quint32 lettersInUse, int candidate)
{
    for (int index = qMin(candidate, 25); index >= 0; --index) {
        if (!(lettersInUse & (1u << index)))
            return index;
    }
    return -1;
}

int Platform::defineHighestFreeDrive(const std::function<quint32()> &lettersInUse,
                                     const std::function<bool(int)> &define)
{
    // Each failed define moves below the letter just tried and re-reads the letters in use, so a
    // letter taken meanwhile is skipped.
    int candidate = 25;
    while (candidate >= 0) {
        candidate = highestFreeDrive(lettersInUse(), candidate);
        if (candidate < 0 || define(candidate))
            return candidate;
        --candidate;
    }
    return -1;
}

void Platform::splitPath(const QString &path, QString *drive, QString *directory, QString *fileName,
                         QString *extension) const
{
    const QString p = toQtSeparators(path);
    int pos = 0;
    // A leading letter and colon counts as the drive, so "C:\a\b.txt" splits into "C:", "/a/", "b"
    // and ".txt".
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter())
        pos = 2;
    int lastSeparator = -1;
    for (int i = p.size() - 1; i >= pos; --i) {
        if (isSeparator(p.at(i))) {
            lastSeparator = i;
            break;
        }
    }
    const int nameStart = lastSeparator < 0 ? pos : lastSeparator + 1;
    int dot = p.lastIndexOf(QLatin1Char('.'));
    // A dot before the name, as in "a.b/c", belongs to the directory, so "c" has no extension.
    if (dot < nameStart)
        dot = -1;
    const int nameEnd = dot < 0 ? p.size() : dot;

    if (drive)
        *drive = p.left(pos);
    if (directory)
        *directory = p.mid(pos, nameStart - pos);
    if (fileName)
        *fileName = p.mid(nameStart, nameEnd - nameStart);
    if (extension)
        *extension = dot < 0 ? QString() : p.mid(dot);
}

QString Platform::makePath(const QString &drive, const QString &directory, const QString &fileName,
                           const QString &extension) const
{
    QString result;
    // Only the drive's first character is kept, so "C" and "C:" both give "C:".
    if (!drive.isEmpty())
        result += drive.at(0) + QLatin1Char(':');
    if (!directory.isEmpty()) {
        result += directory;
        if (!isSeparator(directory.back()))
            result += QLatin1Char('/');
    }
    result += fileName;
    if (!extension.isEmpty()) {
        if (extension.at(0) != QLatin1Char('.'))
            result += QLatin1Char('.');
        result += extension;
    }
    // Backslashes from any argument become '/', so the result uses Qt separators throughout.
    return toQtSeparators(result);
}

QString Platform::fileVersion(const QString &path) const
{
    return HVersion(path).value(HVersion::FileVersion);
}
