/*
 * The Windows self-extractor module (7z.sfx): the program that stands in
 * front of a self-extracting archive for Windows recipients. Run as that
 * archive (double-clicked), it shows a small window: the folder to extract
 * to (by default a folder named after the archive beside it), the password
 * when an entry is encrypted, then progress. With -y it shows nothing, asks
 * nothing, overwrites existing files and writes its messages to the console
 * it was started from. The switches are those of the Linux stub
 * (sfxoptions.h), the exit codes those of sfxarchive.h.
 *
 * It needs nothing but Windows: the archive reader and zlib are linked in
 * statically, AES, PBKDF2 and HMAC come from BCrypt.
 */

#include "sfxarchive.h"
#include "sfxoptions.h"
#include "winconsole.h"
#include "windialog.h"
#include "winextract.h"
#include "wintext.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#define TITLE L"Self-extracting archive"

/* Tells the user: on the console with -y, else in a message box. */
static void tell(int quiet, int error, const char *text)
{
    wchar_t *wide = wintext_wide(text, strlen(text), 0);
    if (wide == NULL)
        return;
    if (quiet)
        winconsole_write(error, wide);
    else
        MessageBoxW(NULL, wide, TITLE, MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    free(wide);
}

static void console_message(void *context, int error, const wchar_t *text)
{
    (void)context;
    winconsole_write(error, text);
}

/* This program's file, in UTF-8; null on failure. */
static char *own_path(wchar_t **wide_path)
{
    DWORD size = MAX_PATH;
    for (;;) {
        wchar_t *path = malloc(size * sizeof *path);
        if (path == NULL)
            return NULL;
        DWORD length = GetModuleFileNameW(NULL, path, size);
        if (length > 0 && length < size) {
            *wide_path = path;
            return wintext_utf8(path);
        }
        free(path);
        if (length == 0 || size >= 32768)
            return NULL;
        size *= 2;
    }
}

/* The folder named after the archive beside it: its path without the
   extension. */
static wchar_t *default_folder(const wchar_t *program)
{
    static const wchar_t suffix[] = L"_files";
    size_t length = wcslen(program);
    wchar_t *folder = malloc((length + sizeof suffix / sizeof *suffix) * sizeof *folder);
    if (folder == NULL)
        return NULL;
    memcpy(folder, program, (length + 1) * sizeof *folder);
    wchar_t *dot = wcsrchr(folder, L'.');
    wchar_t *slash = wcsrchr(folder, L'\\');
    if (dot != NULL && (slash == NULL || dot > slash + 1))
        *dot = L'\0';
    else /* Without an extension the file has the folder's name: "B_files". */
        wcscat(folder, suffix);
    return folder;
}

static int run_quietly(struct zipreader *archive, const struct sfx_options *options,
                       const wchar_t *folder)
{
    int needed = sfx_needs_password(archive);
    if (needed < 0) {
        tell(1, 1, zipreader_error_detail(archive));
        return SFX_EXIT_NOTHING_DONE;
    }
    if (needed > 0) {
        if (options->password == NULL) {
            tell(1, 1, "The archive is encrypted: give its password with -p<password>.");
            return SFX_EXIT_NOTHING_DONE;
        }
        int status = sfx_try_password(archive, options->password);
        if (status != ZIPREADER_OK) {
            tell(1, 1,
                 status == ZIPREADER_ERROR_WRONG_PASSWORD ? "Wrong password; nothing extracted."
                                                          : zipreader_error_detail(archive));
            return SFX_EXIT_NOTHING_DONE;
        }
    }
    struct winextract_ui ui = {NULL, console_message, NULL, NULL, NULL};
    return winextract_run(archive, folder, &ui);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR line, int show)
{
    (void)instance;
    (void)previous;
    (void)line;
    (void)show;
    int argc = 0;
    wchar_t **wide_argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    char **argv = calloc((size_t)(argc > 0 ? argc : 1) + 1, sizeof *argv);
    if (wide_argv == NULL || argv == NULL)
        return SFX_EXIT_NOTHING_DONE;
    for (int i = 0; i < argc; ++i)
        if ((argv[i] = wintext_utf8(wide_argv[i])) == NULL)
            return SFX_EXIT_NOTHING_DONE;

    struct sfx_options options;
    char error[256];
    char usage[2048];
    if (sfx_parse_options(argc, argv, &options, error, sizeof error) != 0) {
        snprintf(usage, sizeof usage, "%s\nUsage: [-y] [-o<folder>] [-p<password>]\n%s", error,
                 sfx_usage());
        tell(options.yes, 1, usage);
        return SFX_EXIT_NOTHING_DONE;
    }
    if (options.help) {
        snprintf(usage, sizeof usage, "Usage: [-y] [-o<folder>] [-p<password>]\n%s", sfx_usage());
        tell(options.yes, 0, usage);
        return SFX_EXIT_OK;
    }
    wchar_t *program = NULL;
    char *path = own_path(&program);
    struct zipreader *archive = path != NULL ? sfx_open_archive(path) : NULL;
    if (archive == NULL) {
        tell(options.yes, 1, "No archive is attached to this program.");
        return SFX_EXIT_NOTHING_DONE;
    }
    wchar_t *folder = options.folder != NULL
                          ? wintext_wide(options.folder, strlen(options.folder), 1)
                          : default_folder(program);
    int result = SFX_EXIT_NOTHING_DONE;
    if (folder == NULL)
        tell(options.yes, 1, "The folder's name is not valid.");
    else if (options.yes)
        result = run_quietly(archive, &options, folder);
    else
        result = windialog_run(archive, &options, folder);
    zipreader_close(archive);
    free(folder);
    free(program);
    free(path);
    for (int i = 0; i < argc; ++i)
        free(argv[i]);
    free(argv);
    LocalFree(wide_argv);
    return result;
}
