#pragma once

#include <QLibrary>
#include <QString>
#include <cstdint>

// Binds the archiver library at run time: loads it, resolves its entries by
// name and tells whether everything needed is there. On Windows the library
// is "7-zip32.dll"; elsewhere the program's own "lib7-zip32.so", looked for in
// the program folder first, then in the system's library search path.
class H7Zip32
{
public:
    using CommandEntry = int (*)(std::uintptr_t window, const char *commandLine, char *output,
                                 unsigned long outputSize);
    using RunningEntry = int (*)();
    using VersionEntry = unsigned short (*)();

    // Loads the library from `fileName`, or from the usual places when empty.
    explicit H7Zip32(const QString &fileName = QString());
    virtual ~H7Zip32();

    H7Zip32(const H7Zip32 &) = delete;
    H7Zip32 &operator=(const H7Zip32 &) = delete;

    // True only when the library loaded and all four entries resolved.
    bool isLoaded() const { return m_loaded; }
    CommandEntry commandEntry() const { return m_command; }
    CommandEntry secondCommandEntry() const { return m_command2; }
    // The library's own version number (e.g. 0x0203), 0 when not loaded.
    unsigned short version() const;

private:
    QLibrary m_module;
    VersionEntry m_version = nullptr;
    RunningEntry m_running = nullptr;
    CommandEntry m_command = nullptr;
    CommandEntry m_command2 = nullptr;
    bool m_loaded = false;
};
