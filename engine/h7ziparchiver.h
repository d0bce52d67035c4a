/*
 * Implements HArchiver over an H7Zip32 binding that it owns. Both command forms, 8-bit and wide,
 * go to the binding's first or second command entry, and the reserved operations only fail. The
 * wide forms share callWide for their text conversion.
 */
#pragma once

#include "engine/h7zip32.h"
#include "engine/harchiver.h"

// The archiver over the 7-zip32 library binding. Created once per backup run;
// destroying it unloads the library.
class H7ZipArchiver final : public HArchiver
{
public:
    // An empty name lets H7Zip32 search its usual places.
    explicit H7ZipArchiver(const QString &libraryFile = QString());

    bool isLoaded() const { return m_library.isLoaded(); }
    const H7Zip32 &library() const { return m_library; }

    int reserved1(WId window, const char *text, char *output, unsigned long size) override;
    int reserved2(WId window, const char *text, char *output, unsigned long size) override;
    int command(WId window, const char *commandLine, char *output,
                unsigned long outputSize) override;
    int commandW(WId window, const wchar_t *commandLine, wchar_t *output,
                 unsigned long outputSize) override;
    int command2(WId window, const char *commandLine, char *output,
                 unsigned long outputSize) override;
    int command2W(WId window, const wchar_t *commandLine, wchar_t *output,
                  unsigned long outputSize) override;

private:
    // Shared by commandW and command2W, which differ only in the entry they pass.
    int callWide(H7Zip32::CommandEntry entry, WId window, const wchar_t *commandLine,
                 wchar_t *output, unsigned long outputSize);

    H7Zip32 m_library;
};
