/*
 * The Linux self-extractor module (7zlinux.sfx): the program that stands in
 * front of a self-extracting archive for Linux recipients. Run as that
 * archive, it finds the ZIP appended to its own file and extracts it into the
 * folder given with -o<folder> or -d (created when missing) or the current
 * one. For encrypted entries it takes the password of -p<password> or asks
 * for it and reads it from standard input (without echo on a terminal),
 * checking it before anything is written; WinZip AES entries are
 * authenticated before they get their names. With -y it asks nothing and
 * overwrites. Needs nothing but the C library: the archive reader, zlib and
 * Nettle are linked in. The switches are those of the Windows stub
 * (sfxoptions.h).
 *
 * Exit codes (sfxarchive.h): 0 everything extracted, 1 some entries failed,
 * 2 nothing done (bad arguments, no archive, wrong or missing password).
 */

#include "manifestentry.h"
#include "safeextract.h"
#include "sfxarchive.h"
#include "sfxoptions.h"
#include "zipreader.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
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

/* Set by SIGINT, SIGTERM or SIGHUP: the entry being written stops, its
   temporary file goes, and the run ends as cancelled. */
static volatile sig_atomic_t stop_requested = 0;

static void request_stop(int signal_number)
{
    (void)signal_number;
    stop_requested = 1;
}

/* Without SA_RESTART, so that a blocked read or write returns at once. */
static void catch_stop_signals(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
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

/* Sets the password when an entry is encrypted: the one of -p, or asked for
   until it fits (not with -y). 0 when the archive can be extracted, -1 when
   no right password was given. */
static int set_password(struct zipreader *archive, const struct sfx_options *options,
                        char *password, size_t size)
{
    int needed = sfx_needs_password(archive);
    if (needed <= 0)
        return 0;
    if (options->password == NULL && options->yes) {
        fprintf(stderr, "The archive is encrypted: give its password with -p<password>.\n");
        return -1;
    }
    int attempts = options->password != NULL ? 1 : PASSWORD_ATTEMPTS;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (options->password == NULL && read_password(password, size) != 0)
            return -1;
        int status =
            sfx_try_password(archive, options->password != NULL ? options->password : password);
        if (status == ZIPREADER_OK)
            return 0;
        if (status != ZIPREADER_ERROR_WRONG_PASSWORD) {
            fprintf(stderr, "%s: %s\n", zipreader_error_text(status),
                    zipreader_error_detail(archive));
            return -1;
        }
        fprintf(stderr, "Wrong password.\n");
    }
    return -1;
}

static int write_all(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR && !stop_requested)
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
    if (stop_requested)
        return -1;
    return write_all(*(const int *)context, data, size);
}

/* Numbers the temporary names of this run. */
static unsigned temporary_serial = 0;

/* Gives the complete unnamed file `fd` a temporary name in `parent`, written
   into `temporary`; 0 on success. */
static int link_unnamed(int fd, int parent, char *temporary, size_t size)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        snprintf(temporary, size, ".sfx%ld-%u.tmp", (long)getpid(), temporary_serial++);
        if (safeextract_link_unnamed(fd, parent, temporary) == 0)
            return 0;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

/* Opens a new file in `parent` to write an entry into: an unnamed one where
   it can be, so that nothing is left when the run is killed, whatever the
   signal; else one under a temporary name in `temporary`. -1 on failure. */
static int open_output(int parent, int *unnamed, char *temporary, size_t size)
{
    int fd = safeextract_open_unnamed(parent);
    *unnamed = fd >= 0;
    if (fd >= 0 || errno != EOPNOTSUPP)
        return fd;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        snprintf(temporary, size, ".sfx%ld-%u.tmp", (long)getpid(), temporary_serial++);
        fd = openat(parent, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

/* Writes the current entry into the folder `parent` under `base`; 0 on
   success. The data goes to a file that gets the entry's name only when it
   is complete and its CRC is right. */
static int write_entry(struct zipreader *archive, const struct zipreader_entry *entry,
                       const char *name, int parent, const char *base,
                       const struct sfx_options *options)
{
    struct stat existing;
    if (!options->overwrite && fstatat(parent, base, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        fprintf(stderr, "Exists, not overwritten (use -y): %s\n", name);
        return -1;
    }
    char temporary[64];
    int unnamed = 0;
    int fd = open_output(parent, &unnamed, temporary, sizeof temporary);
    if (fd < 0) {
        fprintf(stderr, "%s: %s\n", name, strerror(errno));
        return -1;
    }
    /* Whether `temporary` names the file and is to go on failure. */
    int named = !unnamed;
    printf("  extracting: %s\n", name);
    int status = zipreader_extract(archive, entry, write_to_fd, &fd);
    int failed = status != ZIPREADER_OK;
    if (failed && !stop_requested)
        fprintf(stderr, "%s: %s: %s\n", name, zipreader_error_text(status),
                zipreader_error_detail(archive));
    /* The archive's permission bits, as the umask allows them. */
    mode_t mode = safeextract_file_mode(entry, safeextract_umask());
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = safeextract_entry_time(entry);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (!failed && (fchmod(fd, mode) != 0 || futimens(fd, times) != 0))
        failed = 1;
    /* A temporary name first, so that the file replaces an existing one in
       one step. */
    if (!failed && unnamed) {
        if (link_unnamed(fd, parent, temporary, sizeof temporary) == 0) {
            named = 1;
        } else {
            fprintf(stderr, "%s: %s\n", name, strerror(errno));
            failed = 1;
        }
    }
    if (close(fd) != 0)
        failed = 1;
    if (!failed && renameat(parent, temporary, parent, base) != 0) {
        fprintf(stderr, "%s: %s\n", name, strerror(errno));
        failed = 1;
    }
    if (failed && named)
        unlinkat(parent, temporary, 0);
    return failed ? -1 : 0;
}

/* Extracts the current entry below the folder `root`, unless it is the
   backup's manifest (the entry `manifest`); 0 on success. */
static int extract_entry(struct zipreader *archive, const struct zipreader_entry *entry, int root,
                         int64_t manifest, const struct sfx_options *options)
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
    } else if ((int64_t)entry->index == manifest) {
        printf("  left out the backup's manifest (no file of the tree): %s\n", name);
        result = 0;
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
    struct zipreader *archive = sfx_open_archive("/proc/self/exe");
    if (archive == NULL && program != NULL)
        archive = sfx_open_archive(program);
    return archive;
}

int main(int argc, char **argv)
{
    struct sfx_options options;
    char error[256];
    if (sfx_parse_options(argc, argv, &options, error, sizeof error) != 0) {
        fprintf(stderr, "%s\nUsage: %s [-y] [-o<folder>] [-p<password>]\n%s", error, argv[0],
                sfx_usage());
        return SFX_EXIT_NOTHING_DONE;
    }
    if (options.help) {
        printf("Usage: %s [-y] [-o<folder>] [-p<password>]\n%s", argv[0], sfx_usage());
        return SFX_EXIT_OK;
    }
    if (options.folder == NULL)
        options.folder = ".";
    struct zipreader *archive = open_self(argv[0]);
    if (archive == NULL) {
        fprintf(stderr, "No archive is attached to this program.\n");
        return SFX_EXIT_NOTHING_DONE;
    }
    catch_stop_signals();
    char password[PASSWORD_BYTES] = "";
    if (set_password(archive, &options, password, sizeof password) < 0) {
        if (stop_requested) {
            fprintf(stderr, "Cancelled; nothing extracted.\n");
            zipreader_close(archive);
            return SFX_EXIT_CANCELLED;
        }
        fprintf(stderr, "No valid password; nothing extracted.\n");
        zipreader_close(archive);
        return SFX_EXIT_NOTHING_DONE;
    }
    int root = -1;
    if (make_folders(options.folder) != 0 ||
        (root = open(options.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
        perror(options.folder);
        zipreader_close(archive);
        return SFX_EXIT_NOTHING_DONE;
    }
    int failures = 0;
    const int64_t manifest = manifestentry_find(archive);
    const struct zipreader_entry *entry = NULL;
    int status = ZIPREADER_END;
    while (!stop_requested && (status = zipreader_next(archive, &entry)) == ZIPREADER_OK) {
        if (extract_entry(archive, entry, root, manifest, &options) != 0 && !stop_requested)
            ++failures;
    }
    if (stop_requested) {
        close(root);
        zipreader_close(archive);
        memset(password, 0, sizeof password);
        fprintf(stderr, "Cancelled.\n");
        return SFX_EXIT_CANCELLED;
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
        return SFX_EXIT_SOME_FAILED;
    }
    return SFX_EXIT_OK;
}
