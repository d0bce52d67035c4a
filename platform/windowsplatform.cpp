#include "platform/windowsplatform.h"

#include <QDir>
#include <qt_windows.h>
#include <shlobj.h>
#include <shlwapi.h>

// SHCreateDirectory (the shell's ordinal 165) is used as <shlobj.h> declares
// it and linked by name through shell32's import library, like the other
// shell calls here.

namespace {
// Path buffers of this implementation: longer paths are not supported.
constexpr DWORD PathBufferSize = MAX_PATH;
static_assert(PathBufferSize == 260, "path buffers hold 260 wide characters");

constexpr LCID JapaneseJapan = 1041;
constexpr int PersonalFolder = CSIDL_PERSONAL;
constexpr int RoamingDataFolder = CSIDL_APPDATA;
static_assert(PersonalFolder == 5 && RoamingDataFolder == 26, "shell folder identifiers");

// Removes exactly the definition that QueryDosDeviceW reported, in the raw
// form it reported it.
constexpr DWORD RemoveOwnDefinition =
    DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE;
static_assert(RemoveOwnDefinition == 7, "raw target, remove, exact match");

QString specialFolder(int folder)
{
    wchar_t buffer[PathBufferSize] = {};
    if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return QString();
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer));
}
} // namespace

bool WindowsPlatform::isJapaneseSystem() const
{
    return GetSystemDefaultLCID() == JapaneseJapan;
}

QString WindowsPlatform::documentsFolder() const
{
    return specialFolder(PersonalFolder);
}

QString WindowsPlatform::applicationDataFolder() const
{
    const QString folder = makePath(QString(), specialFolder(RoamingDataFolder),
                                    QStringLiteral("Halvorn\\Vaultwise"), QString());
    const QString native = QDir::toNativeSeparators(folder);
    // Creates every missing parent too; a failure shows later, when a file
    // cannot be written there.
    if (!PathIsDirectoryW(qUtf16Printable(native)))
        SHCreateDirectory(nullptr, qUtf16Printable(native));
    return folder;
}

int WindowsPlatform::mapWorkingDrive(const QString &folder)
{
    QDir().mkdir(folder);
    const QString target = QDir::toNativeSeparators(folder);
    // Flags 0: the target is an ordinary path, made reachable as "X:".
    const auto defineDevice = [&](int candidate) {
        return DefineDosDeviceW(0, qUtf16Printable(driveName(candidate)),
                                qUtf16Printable(target)) != 0;
    };
    return defineHighestFreeDrive([] { return quint32(GetLogicalDrives()); }, defineDevice);
}

bool WindowsPlatform::unmapWorkingDrive(int driveIndex)
{
    const QString device = driveName(driveIndex);
    if (device.isEmpty())
        return false;
    wchar_t target[PathBufferSize] = {};
    if (QueryDosDeviceW(qUtf16Printable(device), target, PathBufferSize) == 0)
        return false;
    return DefineDosDeviceW(RemoveOwnDefinition, qUtf16Printable(device), target) != 0;
}

QString WindowsPlatform::workingDriveRoot(int driveIndex) const
{
    return driveName(driveIndex);
}

int WindowsPlatform::driveType(int driveIndex) const
{
    const QString device = driveName(driveIndex);
    if (device.isEmpty())
        return DRIVE_NO_ROOT_DIR;
    const QString root = device + QLatin1Char('\\');
    return int(GetDriveTypeW(qUtf16Printable(root)));
}
