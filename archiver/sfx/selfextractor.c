/*
 * The self-extractor module (7z.sfx): the program that stands in front of a
 * self-extracting archive. Run as that archive, it finds the ZIP appended to
 * its own file and extracts it into the folder given with -d (created when
 * missing) or the current one. For encrypted entries it asks for the password
 * and reads it from standard input (without echo on a terminal), checking it
 * before anything is written. Needs nothing but the C library: zlib and
 * minizip are linked in.
 *
 * Exit codes: 0 everything extracted, 1 some entries failed, 2 nothing done
 * (bad arguments, no archive, wrong password).
 */

#include <errno.h>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#define PASSWORD_BYTES 1024
#define BUFFER_BYTES (256 * 1024)
#define PASSWORD_ATTEMPTS 3
#define HOST_UNIX 3
#define EXTENDED_TIMESTAMP 0x5455
#define ENCRYPTION_HEADER 12

struct options
{
    const char *folder;
    int overwrite;
};

static void usage(const char *program)
{
    printf("Usage: %s [-d folder] [-o]\n"
           "Extracts this self-extracting archive.\n"
           "  -d folder  extract into folder (default: the current folder)\n"
           "  -o         overwrite existing files\n",
           program);
}

/* 0 to go on, 1 when help was shown, -1 on a bad argument. */
static int parse_arguments(int argc, char **argv, struct options *options)
{
    options->folder = ".";
    options->overwrite = 0;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0) {
            usage(argv[0]);
            return 1;
        }
        if (strcmp(argument, "-o") == 0) {
            options->overwrite = 1;
        } else if (strcmp(argument, "-d") == 0 && i + 1 < argc) {
            options->folder = argv[++i];
        } else if (strncmp(argument, "-d", 2) == 0 && argument[2] != '\0') {
            options->folder = argument + 2;
        } else {
            fprintf(stderr, "Unknown argument: %s\n", argument);
            usage(argv[0]);
            return -1;
        }
    }
    return 0;
}

/* Creates every missing folder of `path`, the folder the user named. */
static int make_folders(const char *path)
{
    size_t length = strlen(path);
    char *buffer = malloc(length + 1);
    if (length == 0 || buffer == NULL) {
        free(buffer);
        errno = EINVAL;
        return -1;
    }
    memcpy(buffer, path, length + 1);
    int result = 0;
    for (size_t i = 1; i <= length && result == 0; ++i) {
        if (buffer[i] != '/' && buffer[i] != '\0')
            continue;
        const char kept = buffer[i];
        buffer[i] = '\0';
        if (mkdir(buffer, 0777) != 0 && errno != EEXIST)
            result = -1;
        buffer[i] = kept;
    }
    free(buffer);
    return result;
}

/* Opens (creating it when missing) each folder of the first `length` bytes
   of `name` below `root`, one part at a time, so that no path length limit
   applies and no link on the way is followed out of the target. Returns the
   last folder's descriptor (a duplicate of `root` for no folder), or -1 with
   errno set. */
static int open_folders(int root, const char *name, size_t length)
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

/* Names that would land outside the target folder are refused. */
static int is_safe_name(const char *name)
{
    if (name[0] == '\0' || name[0] == '/')
        return 0;
    const char *part = name;
    while (*part != '\0') {
        const char *end = strchr(part, '/');
        size_t length = end ? (size_t)(end - part) : strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return 0;
        if (end == NULL)
            break;
        part = end + 1;
    }
    return 1;
}

/* Classic ZIP encryption (ZipCrypto). The minizip of the system may be built
   without decryption, so entries are read raw and decrypted here. */
static void update_keys(uint32_t keys[3], unsigned char c)
{
    const z_crc_t *table = get_crc_table();
    keys[0] = (uint32_t)table[(keys[0] ^ c) & 0xff] ^ (keys[0] >> 8);
    keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
    keys[2] = (uint32_t)table[(keys[2] ^ (keys[1] >> 24)) & 0xff] ^ (keys[2] >> 8);
}

static void init_keys(uint32_t keys[3], const char *password)
{
    keys[0] = 305419896u;
    keys[1] = 591751049u;
    keys[2] = 878082192u;
    for (const char *p = password; *p != '\0'; ++p)
        update_keys(keys, (unsigned char)*p);
}

static void decrypt(uint32_t keys[3], unsigned char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        unsigned temp = (keys[2] & 0xffff) | 2;
        data[i] ^= (unsigned char)((temp * (temp ^ 1)) >> 8);
        update_keys(keys, data[i]);
    }
}

/* The last byte of the decrypted 12-byte header of the current entry must
   match the CRC's top byte (or the time's, with a data descriptor). */
static int password_matches(unzFile archive, const unz_file_info64 *info, const char *password)
{
    unsigned char header[ENCRYPTION_HEADER];
    if (unzOpenCurrentFile2(archive, NULL, NULL, 1) != UNZ_OK)
        return 0;
    int got = unzReadCurrentFile(archive, header, sizeof header);
    unzCloseCurrentFile(archive);
    if (got != (int)sizeof header)
        return 0;
    uint32_t keys[3];
    init_keys(keys, password);
    decrypt(keys, header, sizeof header);
    unsigned expected = (info->flag & 8) ? (info->dosDate >> 8) & 0xff : (info->crc >> 24) & 0xff;
    return header[ENCRYPTION_HEADER - 1] == expected;
}

/* Reads one line from standard input, without echo on a terminal. */
static int read_password(char *buffer, size_t size)
{
    struct termios saved, quiet;
    int terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    fprintf(stderr, "Password: ");
    fflush(stderr);
    if (terminal) {
        quiet = saved;
        quiet.c_lflag &= ~(tcflag_t)ECHO;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char *line = fgets(buffer, (int)size, stdin);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        fprintf(stderr, "\n");
    }
    if (line == NULL)
        return -1;
    buffer[strcspn(buffer, "\r\n")] = '\0';
    return 0;
}

/* Finds the first encrypted entry; asks for the password until it fits.
   Returns 1 with `password` filled, 0 when nothing is encrypted, -1 when no
   right password was given. */
static int ask_password(unzFile archive, char *password, size_t size)
{
    unz_file_info64 info;
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        if (unzGetCurrentFileInfo64(archive, &info, NULL, 0, NULL, 0, NULL, 0) == UNZ_OK &&
            (info.flag & 1))
            break;
        status = unzGoToNextFile(archive);
    }
    if (status != UNZ_OK)
        return 0;
    for (int attempt = 0; attempt < PASSWORD_ATTEMPTS; ++attempt) {
        if (read_password(password, size) != 0)
            return -1;
        if (password_matches(archive, &info, password))
            return 1;
        fprintf(stderr, "Wrong password.\n");
    }
    return -1;
}

/* The modification time: the extended timestamp field when present, else the
   DOS date and time (local time). */
static time_t entry_time(const unz_file_info64 *info, const unsigned char *extra, size_t size)
{
    size_t at = 0;
    while (at + 4 <= size) {
        unsigned tag = extra[at] | (unsigned)extra[at + 1] << 8;
        size_t length = extra[at + 2] | (size_t)extra[at + 3] << 8;
        if (tag == EXTENDED_TIMESTAMP && length >= 5 && at + 4 + length <= size &&
            (extra[at + 4] & 1)) {
            const unsigned char *v = extra + at + 5;
            return (time_t)((uint32_t)v[0] | (uint32_t)v[1] << 8 | (uint32_t)v[2] << 16 |
                            (uint32_t)v[3] << 24);
        }
        at += 4 + length;
    }
    struct tm local;
    memset(&local, 0, sizeof local);
    local.tm_sec = (int)info->tmu_date.tm_sec;
    local.tm_min = (int)info->tmu_date.tm_min;
    local.tm_hour = (int)info->tmu_date.tm_hour;
    local.tm_mday = (int)info->tmu_date.tm_mday;
    local.tm_mon = (int)info->tmu_date.tm_mon;
    local.tm_year = (int)info->tmu_date.tm_year - 1900;
    local.tm_isdst = -1;
    return mktime(&local);
}

static int write_all(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        data += written;
        size -= (size_t)written;
    }
    return 0;
}

/* Inflates `size` bytes of the entry's stream into `fd`. 1 at the end of the
   stream, 0 when more is wanted, -1 on damaged data or a write error. */
static int inflate_into(z_stream *stream, unsigned char *data, size_t size, int fd,
                        unsigned char *out, uLong *crc, ZPOS64_T *total)
{
    stream->next_in = data;
    stream->avail_in = (uInt)size;
    do {
        stream->next_out = out;
        stream->avail_out = BUFFER_BYTES;
        int status = inflate(stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return -1;
        size_t produced = BUFFER_BYTES - stream->avail_out;
        if (write_all(fd, out, produced) != 0)
            return -1;
        *crc = crc32(*crc, out, (uInt)produced);
        *total += produced;
        if (status == Z_STREAM_END)
            return 1;
        if (status == Z_BUF_ERROR)
            return 0;
    } while (stream->avail_in > 0 || stream->avail_out == 0);
    return 0;
}

/* Copies the current entry, decrypted and inflated, into `fd`, and checks
   its size and CRC. 0 on success. */
static int copy_entry(unzFile archive, const unz_file_info64 *info, const char *password, int fd,
                      unsigned char *in, unsigned char *out)
{
    int method = 0;
    if (unzOpenCurrentFile2(archive, &method, NULL, 1) != UNZ_OK)
        return -1;
    if (method != 0 && method != Z_DEFLATED) {
        unzCloseCurrentFile(archive);
        return -1;
    }
    int encrypted = (info->flag & 1) != 0;
    uint32_t keys[3];
    size_t header = 0;
    if (encrypted) {
        init_keys(keys, password);
        header = ENCRYPTION_HEADER;
    }
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        unzCloseCurrentFile(archive);
        return -1;
    }
    uLong crc = crc32(0, NULL, 0);
    ZPOS64_T total = 0;
    int ended = method == 0;
    int failed = 0;
    for (;;) {
        int got = unzReadCurrentFile(archive, in, BUFFER_BYTES);
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        size_t size = (size_t)got;
        unsigned char *data = in;
        if (encrypted)
            decrypt(keys, data, size);
        size_t skipped = header < size ? header : size;
        data += skipped;
        size -= skipped;
        header -= skipped;
        if (method == 0) {
            failed = write_all(fd, data, size) != 0;
            crc = crc32(crc, data, (uInt)size);
            total += size;
        } else if (!ended && size > 0) {
            int status = inflate_into(&stream, data, size, fd, out, &crc, &total);
            failed = status < 0;
            ended = status > 0;
        }
        if (failed)
            break;
    }
    if (method == Z_DEFLATED)
        inflateEnd(&stream);
    unzCloseCurrentFile(archive);
    return failed || !ended || crc != info->crc || total != info->uncompressed_size ? -1 : 0;
}

/* The current entry's name (zero-terminated, allocated) and extra field. */
static int entry_header(unzFile archive, unz_file_info64 *info, char **name, unsigned char **extra)
{
    *name = NULL;
    *extra = NULL;
    if (unzGetCurrentFileInfo64(archive, info, NULL, 0, NULL, 0, NULL, 0) != UNZ_OK)
        return -1;
    *name = malloc((size_t)info->size_filename + 1);
    *extra = malloc((size_t)info->size_file_extra + 1);
    if (*name == NULL || *extra == NULL)
        return -1;
    if (unzGetCurrentFileInfo64(archive, info, *name, info->size_filename + 1, *extra,
                                info->size_file_extra, NULL, 0) != UNZ_OK)
        return -1;
    (*name)[info->size_filename] = '\0';
    return 0;
}

/* Writes the current entry into the folder `parent` under `base`; 0 on
   success. The data goes to a temporary file that gets the entry's name only
   when it is complete and its CRC is right. */
static int write_entry(unzFile archive, const unz_file_info64 *info, const char *name,
                       const unsigned char *extra, int parent, const char *base,
                       const struct options *options, const char *password, unsigned char *in,
                       unsigned char *out)
{
    struct stat existing;
    if (!options->overwrite && fstatat(parent, base, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        fprintf(stderr, "Exists, not overwritten (use -o): %s\n", name);
        return -1;
    }
    static unsigned serial = 0;
    char temporary[64];
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        snprintf(temporary, sizeof temporary, ".sfx%ld-%u.tmp", (long)getpid(), serial++);
        fd = openat(parent, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fprintf(stderr, "%s: %s\n", name, strerror(errno));
        return -1;
    }
    printf("  extracting: %s\n", name);
    int failed = copy_entry(archive, info, password, fd, in, out) != 0;
    if (failed)
        fprintf(stderr, "Damaged data or wrong password: %s\n", name);
    /* The archive's permission bits, as the umask allows them. */
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0;
    if ((info->version >> 8) == HOST_UNIX)
        mode = (mode_t)((info->external_fa >> 16) & 0777);
    if (mode == 0)
        mode = 0666;
    mode &= ~mask;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = entry_time(info, extra, info->size_file_extra);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (!failed && (fchmod(fd, mode) != 0 || futimens(fd, times) != 0))
        failed = 1;
    if (close(fd) != 0)
        failed = 1;
    if (!failed && renameat(parent, temporary, parent, base) != 0) {
        fprintf(stderr, "%s: %s\n", name, strerror(errno));
        failed = 1;
    }
    if (failed)
        unlinkat(parent, temporary, 0);
    return failed ? -1 : 0;
}

/* Extracts the current entry below the folder `root`; 0 on success. */
static int extract_entry(unzFile archive, int root, const struct options *options,
                         const char *password, unsigned char *in, unsigned char *out)
{
    unz_file_info64 info;
    char *name = NULL;
    unsigned char *extra = NULL;
    int result = -1;
    if (entry_header(archive, &info, &name, &extra) != 0) {
        fprintf(stderr, "Cannot read the archive directory.\n");
    } else if (strlen(name) != info.size_filename || !is_safe_name(name)) {
        fprintf(stderr, "Skipped unsafe name: %s\n", name);
    } else if ((info.version >> 8) == HOST_UNIX && S_ISLNK((mode_t)(info.external_fa >> 16))) {
        fprintf(stderr, "Skipped a symbolic link (not extracted): %s\n", name);
    } else {
        size_t length = strlen(name);
        const char *slash = strrchr(name, '/');
        int is_folder = name[length - 1] == '/';
        size_t folder_length = is_folder ? length : slash ? (size_t)(slash - name) : 0;
        int parent = open_folders(root, name, folder_length);
        if (parent < 0)
            fprintf(stderr, "%s: %s\n", name, strerror(errno));
        else if (is_folder)
            result = 0;
        else
            result =
                write_entry(archive, &info, name, extra, parent,
                            name + folder_length + (slash ? 1 : 0), options, password, in, out);
        if (parent >= 0)
            close(parent);
    }
    free(name);
    free(extra);
    return result;
}

static unzFile open_self(const char *program)
{
    unzFile archive = unzOpen64("/proc/self/exe");
    if (archive == NULL && program != NULL)
        archive = unzOpen64(program);
    return archive;
}

int main(int argc, char **argv)
{
    struct options options;
    int parsed = parse_arguments(argc, argv, &options);
    if (parsed != 0)
        return parsed > 0 ? 0 : 2;
    unzFile archive = open_self(argv[0]);
    if (archive == NULL) {
        fprintf(stderr, "No archive is attached to this program.\n");
        return 2;
    }
    char password[PASSWORD_BYTES] = "";
    if (ask_password(archive, password, sizeof password) < 0) {
        fprintf(stderr, "No valid password; nothing extracted.\n");
        unzClose(archive);
        return 2;
    }
    int root = -1;
    if (make_folders(options.folder) != 0 ||
        (root = open(options.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
        perror(options.folder);
        unzClose(archive);
        return 2;
    }
    unsigned char *in = malloc(BUFFER_BYTES);
    unsigned char *out = malloc(BUFFER_BYTES);
    if (in == NULL || out == NULL) {
        unzClose(archive);
        return 2;
    }
    int failures = 0;
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        if (extract_entry(archive, root, &options, password, in, out) != 0)
            ++failures;
        status = unzGoToNextFile(archive);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        fprintf(stderr, "The archive is damaged.\n");
        ++failures;
    }
    free(in);
    free(out);
    close(root);
    unzClose(archive);
    memset(password, 0, sizeof password);
    if (failures > 0) {
        fprintf(stderr, "%d entries could not be extracted.\n", failures);
        return 1;
    }
    return 0;
}
