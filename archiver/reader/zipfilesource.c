/* pread, O_CLOEXEC and 64-bit offsets from the C library. */
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200809L
#endif
/* Makes off_t 64 bits wide on 32-bit systems, so pread and fstat can reach files larger than 2
   GiB. */
#define _FILE_OFFSET_BITS 64

#include "zipfilesource.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

/* The context behind each file source. read_at reads through fd; close_context closes fd only when
   owned is set, and always frees the context. */
struct file_context
{
    int fd;
    int owned;
};

#ifdef _WIN32
/* Windows has no pread for descriptors: seek, then read. */
static int64_t read_some(int fd, uint64_t offset, void *buffer, size_t size)
{
    if (_lseeki64(fd, (__int64)offset, SEEK_SET) < 0)
        return -1;
    /* _read takes an unsigned count, so one call is capped at 1 GiB. read_at keeps calling until
       the request is filled, so a capped call is only a short read. */
    return _read(fd, buffer, size > 0x40000000u ? 0x40000000u : (unsigned)size);
}

static int file_size(int fd, uint64_t *size)
{
    struct _stati64 status;
    if (_fstati64(fd, &status) != 0 || status.st_size < 0)
        return -1;
    *size = (uint64_t)status.st_size;
    return 0;
}

static int open_path(const char *path)
{
    /* This first call only measures the path in wide characters, counting the terminator because
       the length is -1. Invalid UTF-8 makes it fail, and the open then fails. */
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, NULL, 0);
    if (length <= 0)
        return -1;
    wchar_t *wide = malloc((size_t)length * sizeof *wide);
    if (wide == NULL)
        return -1;
    int fd = -1;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, length) == length)
        fd = _wopen(wide, _O_RDONLY | _O_BINARY);
    free(wide);
    return fd;
}

static void close_fd(int fd)
{
    _close(fd);
}
#else
static int64_t read_some(int fd, uint64_t offset, void *buffer, size_t size)
{
    ssize_t got;
    do {
        /* A read cut off by a signal is retried. Any other error comes back as -1. */
        got = pread(fd, buffer, size, (off_t)offset);
    } while (got < 0 && errno == EINTR);
    return got;
}

static int file_size(int fd, uint64_t *size)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || status.st_size < 0)
        return -1;
    *size = (uint64_t)status.st_size;
    return 0;
}

static int open_path(const char *path)
{
    return open(path, O_RDONLY | O_CLOEXEC);
}

static void close_fd(int fd)
{
    close(fd);
}
#endif

static int64_t read_at(void *context, uint64_t offset, void *buffer, size_t size)
{
    const struct file_context *file = context;
    size_t done = 0;
    while (done < size) {
        /* Offsets above INT64_MAX cannot be passed as the signed offset that pread and _lseeki64
           take. */
        if (offset + done > (uint64_t)INT64_MAX)
            return -1;
        int64_t got = read_some(file->fd, offset + done, (char *)buffer + done, size - done);
        if (got < 0)
            return -1;
        /* At the end of the file the byte count so far is returned, short of size. read_exact in
           the reader reports that as truncation. */
        if (got == 0)
            break;
        done += (size_t)got;
    }
    return (int64_t)done;
}

static void close_context(void *context)
{
    struct file_context *file = context;
    if (file->owned)
        close_fd(file->fd);
    free(file);
}

/* A negative fd, or one whose size cannot be read, gives ZIPREADER_ERROR_IO. On every failure an
   owned descriptor is closed here, so the caller must not close it again. */
int zipfilesource_from_fd(struct zipreader_source *source, int fd, int owned)
{
    uint64_t size = 0;
    if (fd < 0 || file_size(fd, &size) != 0) {
        if (owned && fd >= 0)
            close_fd(fd);
        return ZIPREADER_ERROR_IO;
    }
    struct file_context *file = malloc(sizeof *file);
    if (file == NULL) {
        if (owned)
            close_fd(fd);
        return ZIPREADER_ERROR_NO_MEMORY;
    }
    file->fd = fd;
    file->owned = owned;
    source->read_at = read_at;
    source->context = file;
    source->size = size;
    source->close = close_context;
    return ZIPREADER_OK;
}

int zipfilesource_from_path(struct zipreader_source *source, const char *path)
{
    /* The descriptor is handed on as owned, so closing the source closes it, and a failure inside
       zipfilesource_from_fd closes it too. */
    int fd = open_path(path);
    if (fd < 0)
        return ZIPREADER_ERROR_IO;
    return zipfilesource_from_fd(source, fd, 1);
}
