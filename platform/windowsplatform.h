#pragma once

#include "platform/platform.h"

// Platform services on Windows, straight from the Win32 kernel and shell
// calls. The working drive is a DOS device name ("Y:") defined for the work
// folder until unmapWorkingDrive removes it; it lives for the signed-in user,
// so a crash in between leaves the letter defined. Keeps no state.
class WindowsPlatform final : public Platform
{
public:
    WindowsPlatform() = default;

    bool isJapaneseSystem() const override;
    QString documentsFolder() const override;
    QString applicationDataFolder() const override;
    int mapWorkingDrive(const QString &folder) override;
    bool unmapWorkingDrive(int driveIndex) override;
    QString workingDriveRoot(int driveIndex) const override;
    int driveType(int driveIndex) const override;
};
