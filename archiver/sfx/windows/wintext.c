/*
 * Converts between byte text, as in archive names and the shared C code, and the UTF-16 of Windows
 * calls, returning new buffers from malloc.
 */
#include "wintext.h"

#include <limits.h>
#include <stdlib.h>
#include <windows.h>

static wchar_t *convert(UINT code_page, DWORD flags, const char *text, size_t length)
{
    /* MultiByteToWideChar takes an int length, so longer input is refused. */
    if (length > INT_MAX - 1)
        return NULL;
    /* Empty input skips the API and yields an empty string. */
    int size = length == 0 ? 0 : MultiByteToWideChar(code_page, flags, text, (int)length, NULL, 0);
    if (size <= 0 && length > 0)
        return NULL;
    wchar_t *wide = malloc(((size_t)size + 1) * sizeof *wide);
    if (wide == NULL)
        return NULL;
    if (size > 0 && MultiByteToWideChar(code_page, flags, text, (int)length, wide, size) != size) {
        free(wide);
        return NULL;
    }
    wide[size] = L'\0';
    return wide;
}

wchar_t *wintext_wide(const char *text, size_t length, int utf8_only)
{
    wchar_t *wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, text, length);
    /* Strict UTF-8 comes first; code page 437 is tried only when that fails and utf8_only is
       clear. */
    if (wide == NULL && !utf8_only)
        wide = convert(437, 0, text, length);
    return wide;
}

char *wintext_utf8(const wchar_t *text)
{
    /* A length of -1 makes the size and the output include the terminator. */
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    if (size <= 0)
        return NULL;
    char *utf8 = malloc((size_t)size);
    if (utf8 != NULL && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL) != size) {
        free(utf8);
        utf8 = NULL;
    }
    return utf8;
}
