/*
 * Runs archiver commands through the bound library and returns the library's own code, or -1 when
 * the needed entry did not resolve. The 8-bit calls pass text straight through. The wide calls go
 * through callWide, which converts the command line to the locale's multibyte text, lets the
 * library write into a byte buffer of its own, and converts that report back into the caller's
 * wide buffer.
 */
#include "engine/h7ziparchiver.h"

#include <QByteArray>
#include <cstdlib>
#include <vector>

H7ZipArchiver::H7ZipArchiver(const QString &libraryFile) : m_library(libraryFile) {}

// Both reserved operations do nothing and report -1 whatever they are given.
int H7ZipArchiver::reserved1(WId, const char *, char *, unsigned long)
{
    return -1;
}

int H7ZipArchiver::reserved2(WId, const char *, char *, unsigned long)
{
    return -1;
}

int H7ZipArchiver::command(WId window, const char *commandLine, char *output,
                           unsigned long outputSize)
{
    // An entry that did not resolve gives -1 without calling anything; the window handle is passed
    // on as a plain integer.
    if (!m_library.commandEntry())
        return -1;
    return m_library.commandEntry()(std::uintptr_t(window), commandLine, output, outputSize);
}

int H7ZipArchiver::command2(WId window, const char *commandLine, char *output,
                            unsigned long outputSize)
{
    if (!m_library.secondCommandEntry())
        return -1;
    return m_library.secondCommandEntry()(std::uintptr_t(window), commandLine, output, outputSize);
}

int H7ZipArchiver::commandW(WId window, const wchar_t *commandLine, wchar_t *output,
                            unsigned long outputSize)
{
    return callWide(m_library.commandEntry(), window, commandLine, output, outputSize);
}

int H7ZipArchiver::command2W(WId window, const wchar_t *commandLine, wchar_t *output,
                             unsigned long outputSize)
{
    return callWide(m_library.secondCommandEntry(), window, commandLine, output, outputSize);
}

int H7ZipArchiver::callWide(H7Zip32::CommandEntry entry, WId window, const wchar_t *commandLine,
                            wchar_t *output, unsigned long outputSize)
{
    // A null command line is refused here because wcstombs cannot measure it.
    if (!entry || !commandLine)
        return -1;
    // The command line in the multibyte text of the current locale.
    const std::size_t length = std::wcstombs(nullptr, commandLine, 0);
    if (length == std::size_t(-1))
        return -1;
    // The first wcstombs call only measured the length in bytes; one more byte holds the
    // terminating zero.
    std::vector<char> narrow(length + 1);
    std::wcstombs(narrow.data(), commandLine, narrow.size());

    // With no output buffer or a zero size, the library gets a null buffer and size 0, and nothing
    // is converted back.
    std::vector<char> buffer(output && outputSize ? outputSize : 0);
    const int code = entry(std::uintptr_t(window), narrow.data(),
                           buffer.empty() ? nullptr : buffer.data(), buffer.size());
    if (!buffer.empty()) {
        // The library's last byte is forced to zero so that mbstowcs always finds an end, even
        // when the report filled the buffer.
        buffer.back() = '\0';
        // The caller's size counts bytes; convert as many characters as fit.
        const std::size_t room = outputSize / sizeof(wchar_t);
        if (room > 0) {
            // For example, outputSize 512 with a 4-byte wchar_t gives room 128: at most 127
            // characters plus the terminator, although the library was offered all 512 bytes.
            const std::size_t converted = std::mbstowcs(output, buffer.data(), room - 1);
            // A report that cannot be converted leaves the caller an empty string.
            output[converted == std::size_t(-1) ? 0 : converted] = L'\0';
        }
    }
    return code;
}
