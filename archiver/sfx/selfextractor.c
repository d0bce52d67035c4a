/*
 * The self-extractor module (7z.sfx): the program that stands in front of a
 * self-extracting archive. Run as that archive, it finds the ZIP appended to
 * its own file and extracts it into the folder given with -d (created when
 * missing) or the current one. For encrypted entries it asks for the password
 * and reads it from standard input (without echo on a terminal), checking it
 * before anything is written; WinZip AES entries are authenticated before
 * they get their names. Needs nothing but the C library: the archive reader,
 * zlib and Nettle are linked in.
 *
 * Exit codes: 0 everything extracted, 1 some entries failed, 2 nothing done
 * (bad arguments, no archive, wrong password).
 */

#include "aescipher.h"
#include "safeextract.h"
#include "zipreader.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#define PASSWORD_BYTES 1024
#define PASSWORD_ATTEMPTS 3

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
static int ask_password(struct zipreader *archive, char *password, size_t size)
{
    const struct zipreader_entry *entry = NULL;
    while (zipreader_next(archive, &entry) == ZIPREADER_OK && !entry->encrypted) {
    }
    int result = 0;
    for (int attempt = 0; entry != NULL && attempt < PASSWORD_ATTEMPTS; ++attempt) {
        result = -1;
        if (read_password(password, size) != 0 ||
            zipreader_set_password(archive, password, strlen(password)) != ZIPREADER_OK)
            break;
        int status = zipreader_check_password(archive, entry);
        if (status == ZIPREADER_OK) {
            result = 1;
            break;
        }
        if (status != ZIPREADER_ERROR_WRONG_PASSWORD) {
            fprintf(stderr, "%s\n", zipreader_error_detail(archive));
            break;
        }
        fprintf(stderr, "Wrong password.\n");
    }
    zipreader_rewind(archive);
    return result;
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

static int write_to_fd(void *context, const unsigned char *data, size_t size)
{
    return write_all(*(const int *)context, data, size);
}

/* Writes the current entry into the folder `parent` under `base`; 0 on
   success. The data goes to a temporary file that gets the entry's name only
   when it is complete and its CRC is right. */
static int write_entry(struct zipreader *archive, const struct zipreader_entry *entry,
                       const char *name, int parent, const char *base,
                       const struct options *options)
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
    int status = zipreader_extract(archive, entry, write_to_fd, &fd);
    int failed = status != ZIPREADER_OK;
    if (failed)
        fprintf(stderr, "%s: %s: %s\n", name, zipreader_error_text(status),
                zipreader_error_detail(archive));
    /* The archive's permission bits, as the umask allows them. */
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = safeextract_file_mode(entry, mask);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = safeextract_entry_time(entry);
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
static int extract_entry(struct zipreader *archive, const struct zipreader_entry *entry, int root,
                         const struct options *options)
{
    char *name = malloc(entry->name_length + 1);
    if (name == NULL) {
        fprintf(stderr, "Out of memory.\n");
        return -1;
    }
    memcpy(name, entry->name, entry->name_length);
    name[entry->name_length] = '\0';
    int result = -1;
    if (!safeextract_is_safe_name(name, entry->name_length)) {
        fprintf(stderr, "Skipped unsafe name: %s\n", name);
    } else if (S_ISLNK((mode_t)entry->unix_mode)) {
        fprintf(stderr, "Skipped a symbolic link (not extracted): %s\n", name);
    } else {
        size_t length = strlen(name);
        const char *slash = strrchr(name, '/');
        int is_folder = name[length - 1] == '/';
        size_t folder_length = is_folder ? length : slash ? (size_t)(slash - name) : 0;
        int parent = safeextract_open_folders(root, name, folder_length);
        if (parent < 0)
            fprintf(stderr, "%s: %s\n", name, strerror(errno));
        else if (is_folder)
            result = 0;
        else
            result = write_entry(archive, entry, name, parent,
                                 name + folder_length + (slash ? 1 : 0), options);
        if (parent >= 0)
            close(parent);
    }
    free(name);
    return result;
}

static struct zipreader *open_self(const char *program)
{
    struct zipreader *archive = NULL;
    if (zipreader_open_path(&archive, "/proc/self/exe", NULL, 0) != ZIPREADER_OK && program != NULL)
        zipreader_open_path(&archive, program, NULL, 0);
    if (archive != NULL && zipreader_add_cipher(archive, aes_cipher()) != ZIPREADER_OK) {
        zipreader_close(archive);
        archive = NULL;
    }
    return archive;
}

int main(int argc, char **argv)
{
    struct options options;
    int parsed = parse_arguments(argc, argv, &options);
    if (parsed != 0)
        return parsed > 0 ? 0 : 2;
    struct zipreader *archive = open_self(argv[0]);
    if (archive == NULL) {
        fprintf(stderr, "No archive is attached to this program.\n");
        return 2;
    }
    char password[PASSWORD_BYTES] = "";
    if (ask_password(archive, password, sizeof password) < 0) {
        fprintf(stderr, "No valid password; nothing extracted.\n");
        zipreader_close(archive);
        return 2;
    }
    int root = -1;
    if (make_folders(options.folder) != 0 ||
        (root = open(options.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
        perror(options.folder);
        zipreader_close(archive);
        return 2;
    }
    int failures = 0;
    const struct zipreader_entry *entry = NULL;
    int status;
    while ((status = zipreader_next(archive, &entry)) == ZIPREADER_OK) {
        if (extract_entry(archive, entry, root, &options) != 0)
            ++failures;
    }
    if (status != ZIPREADER_END) {
        fprintf(stderr, "The archive is damaged: %s\n", zipreader_error_detail(archive));
        ++failures;
    }
    close(root);
    zipreader_close(archive);
    memset(password, 0, sizeof password);
    if (failures > 0) {
        fprintf(stderr, "%d entries could not be extracted.\n", failures);
        return 1;
    }
    return 0;
}
