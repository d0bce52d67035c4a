#include "entrycheck.h"

#include <string.h>

int safeextract_is_safe_name(const char *name, size_t length)
{
    if (length == 0 || name[0] == '/' || memchr(name, '\0', length) != NULL)
        return 0;
    size_t start = 0;
    while (start <= length) {
        const char *slash = memchr(name + start, '/', length - start);
        size_t end = slash ? (size_t)(slash - name) : length;
        if (end - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return 0;
        start = end + 1;
    }
    return 1;
}

static char upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

/* Whether the part (without separators) is a device name of Windows: what
   comes before its first dot, without trailing spaces, compared in any case. */
static int is_device_name(const char *part, size_t length)
{
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    const char *dot = memchr(part, '.', length);
    size_t base = dot ? (size_t)(dot - part) : length;
    while (base > 0 && part[base - 1] == ' ')
        --base;
    char name[8];
    if (base == 0 || base >= sizeof name)
        return 0;
    for (size_t i = 0; i < base; ++i)
        name[i] = upper(part[i]);
    name[base] = '\0';
    for (size_t i = 0; i < sizeof devices / sizeof *devices; ++i)
        if (strcmp(name, devices[i]) == 0)
            return 1;
    /* COM1-COM9 and LPT1-LPT9; Windows also takes the superscript digits
       ¹ ² ³ (UTF-8 C2 B9, C2 B2, C2 B3) there. */
    if (strncmp(name, "COM", 3) != 0 && strncmp(name, "LPT", 3) != 0)
        return 0;
    if (base == 4)
        return name[3] >= '1' && name[3] <= '9';
    return base == 5 && (unsigned char)name[3] == 0xC2 &&
           ((unsigned char)name[4] == 0xB9 || (unsigned char)name[4] == 0xB2 ||
            (unsigned char)name[4] == 0xB3);
}

int safeextract_is_safe_windows_name(const char *name, size_t length)
{
    if (length == 0 || name[0] == '/' || name[0] == '\\')
        return 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)name[i];
        if (c < 0x20 || c == 0x7f || strchr("<>:\"|?*", c) != NULL)
            return 0;
    }
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && name[end] != '/' && name[end] != '\\')
            ++end;
        size_t part = end - start;
        /* An empty part ("a//b", or the end of a folder's name "a/") is no
           name of its own. */
        if (part > 0 &&
            (name[end - 1] == '.' || name[end - 1] == ' ' || is_device_name(name + start, part)))
            return 0;
        start = end + 1;
    }
    return 1;
}

time_t safeextract_entry_time(const struct zipreader_entry *entry)
{
    if (entry->has_mtime)
        return (time_t)entry->mtime;
    struct tm local;
    memset(&local, 0, sizeof local);
    local.tm_sec = (entry->dos_time & 0x1f) * 2;
    local.tm_min = (entry->dos_time >> 5) & 0x3f;
    local.tm_hour = entry->dos_time >> 11;
    local.tm_mday = entry->dos_date & 0x1f;
    local.tm_mon = ((entry->dos_date >> 5) & 0x0f) - 1;
    local.tm_year = (entry->dos_date >> 9) + 80;
    local.tm_isdst = -1;
    return mktime(&local);
}
