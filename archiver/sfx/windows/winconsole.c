#include "winconsole.h"

#include "wintext.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int usable(HANDLE handle)
{
    return handle != NULL && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

/* A program of the GUI subsystem gets no console of its own: its standard
   handles are usable only when they were redirected. Else the console of the
   parent (cmd.exe, PowerShell) is attached once and its output opened. */
static HANDLE output(int error)
{
    HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (usable(handle))
        return handle;
    static int attached = -1;
    static HANDLE console = INVALID_HANDLE_VALUE;
    if (attached < 0) {
        attached = AttachConsole(ATTACH_PARENT_PROCESS) ? 1 : 0;
        if (attached)
            console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    }
    return console;
}

static void write_to(HANDLE handle, const wchar_t *text)
{
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text, (DWORD)wcslen(text), &written, NULL);
        return;
    }
    /* A file or a pipe gets UTF-8. */
    char *utf8 = wintext_utf8(text);
    if (utf8 != NULL)
        WriteFile(handle, utf8, (DWORD)strlen(utf8), &written, NULL);
    free(utf8);
}

void winconsole_write(int error, const wchar_t *text)
{
    HANDLE handle = output(error);
    if (handle == INVALID_HANDLE_VALUE || handle == NULL)
        return;
    write_to(handle, text);
    write_to(handle, L"\r\n");
}
