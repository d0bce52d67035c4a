#include "safeextract.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

mode_t safeextract_file_mode(const struct zipreader_entry *entry, mode_t umask)
{
    mode_t mode = (mode_t)(entry->unix_mode & 0777);
    if (mode == 0)
        mode = 0666;
    return mode & ~umask;
}
