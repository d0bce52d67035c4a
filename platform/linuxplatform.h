#pragma once

#include "platform/platform.h"

#include <QHash>

// Platform services on Linux and other Unix systems. The working drive is a
// symbolic link named like a drive ("Y:") inside a private (0700) per-user
// folder: a name is in use while its link exists, so two runs at once get
// different names, and each run removes only the link it made.
class LinuxPlatform final : public Platform
{
public:
    LinuxPlatform() = default;

    bool isJapaneseSystem() const override;
    QString documentsFolder() const override;
    QString applicationDataFolder() const override;
    int mapWorkingDrive(const QString &folder) override;
    bool unmapWorkingDrive(int driveIndex) override;
    QString workingDriveRoot(int driveIndex) const override;
    int driveType(int driveIndex) const override;

    // The private folder that holds the drive links: $XDG_RUNTIME_DIR/vaultwise,
    // or "Drives" in the data folder when that variable is unset. Created
    // with mode 0700 when missing; empty when it cannot be made private.
    QString drivesFolder() const;

private:
    // Removes drive links whose run folder is gone (a run that died).
    void removeDeadDrives(const QString &drivesFolder) const;
    quint32 lettersInUse(const QString &drivesFolder) const;

    // Link targets this object created, by drive index.
    QHash<int, QByteArray> m_mapped;
};
