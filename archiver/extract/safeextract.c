#include "safeextract.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

int safeextract_open_folders(int root, const char *name, size_t length)
{
    int fd = dup(root);
    size_t start = 0;
    while (fd >= 0 && start < length) {
        const char *slash = memchr(name + start, '/', length - start);
        size_t end = slash ? (size_t)(slash - name) : length;
        size_t part = end - start;
        if (part > 0) {
            char *folder = strndup(name + start, part);
            int next = -1;
            if (folder != NULL) {
                if (mkdirat(fd, folder, 0777) != 0 && errno != EEXIST)
                    next = -1;
                else
                    next = openat(fd, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            int saved = errno;
            free(folder);
            close(fd);
            errno = saved;
            fd = next;
        }
        start = end + 1;
    }
    return fd;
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

mode_t safeextract_file_mode(const struct zipreader_entry *entry, mode_t umask)
{
    mode_t mode = (mode_t)(entry->unix_mode & 0777);
    if (mode == 0)
        mode = 0666;
    return mode & ~umask;
}
