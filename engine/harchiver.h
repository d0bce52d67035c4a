#pragma once

#include <QtGlobal>
#include <QtGui/qwindowdefs.h>
#include <cwchar>

// An archiver that takes one command line in the style of a command-line
// archiver and returns a numeric code.
class HArchiver
{
public:
    virtual ~HArchiver() = default;

    // Reserved operations, unused by this program.
    virtual int reserved1(WId window, const char *text, char *output, unsigned long size) = 0;
    virtual int reserved2(WId window, const char *text, char *output, unsigned long size) = 0;
    // Runs an 8-bit command line; the archiver writes its report to `output`.
    virtual int command(WId window, const char *commandLine, char *output,
                        unsigned long outputSize) = 0;
    // The same with wide text.
    virtual int commandW(WId window, const wchar_t *commandLine, wchar_t *output,
                         unsigned long outputSize) = 0;
    virtual int command2(WId window, const char *commandLine, char *output,
                         unsigned long outputSize) = 0;
    virtual int command2W(WId window, const wchar_t *commandLine, wchar_t *output,
                          unsigned long outputSize) = 0;
};
