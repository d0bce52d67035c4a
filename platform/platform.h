#pragma once

#include <QString>
#include <functional>

// Everything the program asks of the operating system beyond what Qt offers.
// Exactly one instance exists per process (see instance()); the logic code
// calls only this interface, so it can run against any implementation.
class Platform
{
public:
    virtual ~Platform() = default;

    // True when the system locale is Japanese.
    virtual bool isJapaneseSystem() const = 0;
    // The user's documents folder, "/" separators.
    virtual QString documentsFolder() const = 0;
    // The per-user data folder of the program (…/Halvorn/Vaultwise), created
    // when missing; returned whether or not that creation worked.
    virtual QString applicationDataFolder() const = 0;

    // Splits a path like the C runtime's _wsplitpath: drive ("X:" or empty),
    // directory (ending with "/" when not empty), file name, extension (with
    // its dot). Accepts "/" and "\"; returns "/" only. Null pointers are
    // skipped. The string code is the same on every system.
    virtual void splitPath(const QString &path, QString *drive, QString *directory,
                           QString *fileName, QString *extension) const;
    // Joins parts like _wmakepath; empty parts are left out. Returns "/" form.
    virtual QString makePath(const QString &drive, const QString &directory,
                             const QString &fileName, const QString &extension) const;

    // Makes `folder` reachable under a free drive name for one backup; the
    // highest free name (Z down to A) is taken. Returns its index (0 = A) or -1.
    virtual int mapWorkingDrive(const QString &folder) = 0;
    // Removes exactly the definition made by mapWorkingDrive; false when there
    // is none for that index or removing it failed.
    virtual bool unmapWorkingDrive(int driveIndex) = 0;
    // The folder path under which a mapped drive's files are reached: "Y:" on
    // Windows, the drive-named link on other systems. Empty for a bad index.
    virtual QString workingDriveRoot(int driveIndex) const = 0;
    // Kind of drive: 0 unknown, 1 no root directory, 2 removable, 3 fixed,
    // 4 remote, 5 optical, 6 RAM disk.
    virtual int driveType(int driveIndex) const = 0;

    // The FileVersion text of a file's version resource; empty when none.
    virtual QString fileVersion(const QString &path) const;

    // The drive text "X:" of a drive index (0 = A … 25 = Z); empty outside.
    static QString driveName(int driveIndex);
    // The highest drive index from `candidate` down whose bit is clear in
    // `lettersInUse` (bit 0 = A), or -1 when every one of them is in use.
    static int highestFreeDrive(quint32 lettersInUse, int candidate);
    // The working-drive choice of every system: from Z downwards, the highest
    // letter free in lettersInUse() (read afresh before each try) for which
    // define(index) succeeds; a letter that cannot be defined is passed over.
    // The index defined, or -1 when no letter is left.
    static int defineHighestFreeDrive(const std::function<quint32()> &lettersInUse,
                                      const std::function<bool(int)> &define);

    // The process-wide platform. When none was published yet, the one for the
    // system the program was built for is created and published.
    static Platform *instance();
    // Publishes `platform` (not owned; it must outlive every user).
    static void setInstance(Platform *platform);
};
