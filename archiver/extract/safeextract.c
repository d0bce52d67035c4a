/* O_TMPFILE and linkat. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include "safeextract.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int safeextract_open_folders(int root, const char *name, size_t length)
{
    /* A duplicate leaves the caller's root open, since each step below closes the descriptor it
       came from. */
    int fd = dup(root);
    size_t start = 0;
    while (fd >= 0 && start < length) {
        const char *slash = memchr(name + start, '/', length - start);
        size_t end = slash ? (size_t)(slash - name) : length;
        size_t part = end - start;
        /* Empty parts, as in "a//b" or after a trailing '/', are skipped. */
        if (part > 0) {
            char *folder = strndup(name + start, part);
            int next = -1;
            if (folder != NULL) {
                /* EEXIST lets an existing folder be reused; O_NOFOLLOW and O_DIRECTORY then make
                   openat fail when that part is a symbolic link or not a folder. */
                if (mkdirat(fd, folder, 0777) != 0 && errno != EEXIST)
                    next = -1;
                else
                    next = openat(fd, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            /* free and close may change errno, which the caller reads after -1. */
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
    /* Only the permission bits are taken; e.g. 0100755 gives 0755, and 0 gives 0666, which a umask
       of 022 turns into 0644. */
    mode_t mode = (mode_t)(entry->unix_mode & 0777);
    if (mode == 0)
        mode = 0666;
    return mode & ~umask;
}

mode_t safeextract_umask(void)
{
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char status[8192];
        size_t size = 0;
        ssize_t got;
        while (size < sizeof status - 1 &&
               ((got = read(fd, status + size, sizeof status - 1 - size)) > 0 ||
                (got < 0 && errno == EINTR)))
            size += got > 0 ? (size_t)got : 0;
        close(fd);
        status[size] = '\0';
        /* The leading newline anchors the match at the start of a line. */
        const char *line = strstr(status, "\nUmask:");
        if (line != NULL) {
            char *end = NULL;
            /* 7 skips "\nUmask:"; strtol skips the tab after it and reads octal, so "\t0022" gives
               022. */
            long mask = strtol(line + 7, &end, 8);
            /* end past line + 7 means at least one digit was read. */
            if (end != line + 7 && mask >= 0 && mask <= 0777)
                return (mode_t)mask;
        }
    }
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

int safeextract_open_unnamed(int parent)
{
    static int proc_checked = 0, proc_there = 0;
    if (!proc_checked) {
        /* X_OK on a folder means it can be searched, which the /proc/self/fd path needs; the
           answer is kept for later calls. */
        proc_there = access("/proc/self/fd", X_OK) == 0;
        proc_checked = 1;
    }
    if (!proc_there) {
        errno = EOPNOTSUPP;
        return -1;
    }
    /* "." with O_TMPFILE makes the file in parent itself, with no name until linked. */
    int fd = openat(parent, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    /* File systems without unnamed files (or kernels before 3.11) answer
       with one of these. */
    if (fd < 0 && (errno == EISDIR || errno == EINVAL))
        errno = EOPNOTSUPP;
    return fd;
}

int safeextract_link_unnamed(int fd, int parent, const char *name)
{
    char source[64];
    snprintf(source, sizeof source, "/proc/self/fd/%d", fd);
    /* AT_SYMLINK_FOLLOW makes linkat link the open file that the /proc entry stands for, not the
       entry itself. */
    return linkat(AT_FDCWD, source, parent, name, AT_SYMLINK_FOLLOW);
}
