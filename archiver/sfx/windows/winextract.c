/*
 * Extracts every entry of a zip archive below one target folder for the Windows self-extractor,
 * reporting through the caller's callbacks. winextract_run builds an extended-length root with
 * make_root, counts the bytes for progress, finds the manifest entry, then walks the entries with
 * zipreader_next and hands each to extract_entry. extract_entry checks the name, turns separators
 * into backslashes, creates folders with make_folders and passes files to write_file. write_file
 * streams the data through write_output into a hidden temporary file and moves it into place. The
 * shared struct run carries the overwrite choice, the byte counters and the cancel flag, which is
 * checked before each entry and each written block.
 */
#include "winextract.h"

#include "entrycheck.h"
#include "manifestentry.h"
#include "sfxarchive.h"
#include "wintext.h"

#include <shlobj.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Size in wide characters of each message buffer; longer messages are cut off. */
#define MESSAGE_CHARS 1024

/* State shared by every step of one extraction; it lives on winextract_run's stack. */
struct run
{
    struct zipreader *archive;
    const struct winextract_ui *ui;
    /* The target folder as an extended-length path ("\\?\C:\..."), so that
       neither MAX_PATH nor Windows' name rewriting applies below it. */
    wchar_t *root;
    /* Starts as WINEXTRACT_YES, which means ask for each file; only YES_ALL and NO_ALL are ever
       stored here by may_replace. */
    enum winextract_answer overwrite_all;
    /* Uncompressed bytes counted so far; skipped and failed entries still add their full size, so
       progress ends at the total. */
    uint64_t done;
    uint64_t total;
    /* Once set it stays set; is_cancelled copies the UI's flag into it. */
    int cancelled;
    /* The index of the backup's manifest, which is not extracted; -1 when
       the archive has none. */
    int64_t manifest;
};

static void say(const struct run *run, int error, const wchar_t *format, ...)
{
    wchar_t text[MESSAGE_CHARS];
    va_list arguments;
    va_start(arguments, format);
    /* At most MESSAGE_CHARS - 1 characters are written, and _vsnwprintf leaves no terminator when
       the text fills them, so the last slot is set explicitly. */
    _vsnwprintf(text, MESSAGE_CHARS - 1, format, arguments);
    va_end(arguments);
    text[MESSAGE_CHARS - 1] = L'\0';
    run->ui->message(run->ui->context, error, text);
}

/* The system's text for `code`, without its line end. */
static void system_text(DWORD code, wchar_t *text, size_t size)
{
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                  code, 0, text, (DWORD)size, NULL);
    /* Trailing line ends, full stops and spaces are stripped so the text reads well after "name:
       ", e.g. "Access is denied.\r\n" becomes "Access is denied". */
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' ||
                          text[length - 1] == L'.' || text[length - 1] == L' '))
        --length;
    /* A code without system text is shown as its bare number. */
    if (length == 0)
        _snwprintf(text, size, L"error %lu", (unsigned long)code);
    else
        text[length] = L'\0';
}

static void say_system_error(const struct run *run, const wchar_t *name, DWORD code)
{
    wchar_t text[512];
    system_text(code, text, sizeof text / sizeof *text);
    say(run, 1, L"%ls: %ls", name, text);
}

static int is_cancelled(struct run *run)
{
    /* The UI's flag may be null, as in the console run; a set flag is latched into run so later
       checks see it too. */
    if (run->ui->cancelled != NULL && *run->ui->cancelled)
        run->cancelled = 1;
    return run->cancelled;
}

/* A new string: `a` and `b` joined with a backslash. */
static wchar_t *join(const wchar_t *a, const wchar_t *b)
{
    /* Room for both parts, the backslash and the terminator; null is returned when allocation
       fails. */
    size_t length = wcslen(a) + 1 + wcslen(b) + 1;
    wchar_t *joined = malloc(length * sizeof *joined);
    if (joined != NULL)
        _snwprintf(joined, length, L"%ls\\%ls", a, b);
    return joined;
}

/* The absolute, extended-length form of `folder`, which is created. */
static wchar_t *make_root(const struct run *run, const wchar_t *folder)
{
    /* Called with size 0, GetFullPathNameW returns the size needed including the terminator; the
       second call gets one more. */
    DWORD size = GetFullPathNameW(folder, 0, NULL, NULL);
    wchar_t *full = size ? malloc((size + 1) * sizeof *full) : NULL;
    if (full == NULL || GetFullPathNameW(folder, size + 1, full, NULL) == 0) {
        say_system_error(run, folder, GetLastError());
        free(full);
        return NULL;
    }
    size_t length = wcslen(full);
    /* Trailing backslashes are dropped except at a drive root such as "C:\", whose length is 3. */
    while (length > 3 && full[length - 1] == L'\\')
        full[--length] = L'\0';
    /* SHCreateDirectoryExW creates every missing level; an existing entry is accepted here and
       must pass the folder check that follows. */
    int made = SHCreateDirectoryExW(NULL, full, NULL);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
        say_system_error(run, full, (DWORD)made);
        free(full);
        return NULL;
    }
    DWORD attributes = GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        say(run, 1, L"%ls: not a folder", full);
        free(full);
        return NULL;
    }
    /* "\\?\" paths are kept, "\\server\share" becomes "\\?\UNC\server\share", and any other path,
       such as "C:\out", becomes "\\?\C:\out". */
    const wchar_t *prefix = L"\\\\?\\";
    const wchar_t *rest = full;
    if (wcsncmp(full, L"\\\\?\\", 4) == 0) {
        prefix = L"";
    } else if (wcsncmp(full, L"\\\\", 2) == 0) {
        prefix = L"\\\\?\\UNC\\";
        rest = full + 2;
    }
    size_t total = wcslen(prefix) + wcslen(rest) + 1;
    wchar_t *root = malloc(total * sizeof *root);
    if (root != NULL)
        _snwprintf(root, total, L"%ls%ls", prefix, rest);
    free(full);
    /* A drive's root keeps its backslash; no other folder ends in one. */
    if (root != NULL && root[wcslen(root) - 1] == L'\\')
        root[wcslen(root) - 1] = L'\0';
    return root;
}

/* Creates each folder of `path` after the root, one part at a time; an
   existing part must be a real folder, not a link or junction that could
   lead out of the target. 0 on success. */
static int make_folders(const struct run *run, wchar_t *path, const wchar_t *name)
{
    /* The scan starts past the root and its separator, so the root is never created again; each
       backslash and the final terminator close one level, e.g. root "\\?\C:\out" and path
       "\\?\C:\out\a\b" create "...\out\a", then "...\out\a\b". */
    size_t start = wcslen(run->root) + 1;
    size_t length = wcslen(path);
    for (size_t i = start; i <= length; ++i) {
        if (path[i] != L'\\' && path[i] != L'\0')
            continue;
        /* The path is cut at the separator only for the two calls and restored before any return,
           so the caller's buffer comes back unchanged. */
        wchar_t kept = path[i];
        path[i] = L'\0';
        DWORD error = CreateDirectoryW(path, NULL) ? 0 : GetLastError();
        /* Attributes are read whether the level was just made or existed, so both pass the same
           check. */
        DWORD attributes = GetFileAttributesW(path);
        path[i] = kept;
        if (error != 0 && error != ERROR_ALREADY_EXISTS) {
            say_system_error(run, name, error);
            return -1;
        }
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            say(run, 1, L"%ls: a folder on the way is a file or a link", name);
            return -1;
        }
    }
    return 0;
}

/* Context given to zipreader_extract and handed back to write_output with each block. */
struct output
{
    HANDLE file;
    struct run *run;
};

static void report_progress(const struct run *run, const wchar_t *name)
{
    if (run->ui->progress != NULL)
        run->ui->progress(run->ui->context, name, run->done, run->total);
}

/* A nonzero return makes zipreader_extract stop: on cancel or on a failed write. */
static int write_output(void *context, const unsigned char *data, size_t size)
{
    struct output *output = context;
    if (is_cancelled(output->run))
        return 1;
    while (size > 0) {
        /* WriteFile takes a DWORD count, so large blocks go out in pieces of at most 0x10000000
           bytes; a write of zero bytes counts as failure so the loop cannot spin. */
        DWORD part = size > 0x10000000u ? 0x10000000u : (DWORD)size;
        DWORD written = 0;
        if (!WriteFile(output->file, data, part, &written, NULL) || written == 0)
            return 1;
        data += written;
        size -= written;
        output->run->done += written;
    }
    /* A null name tells the UI this is progress within an entry already announced. */
    report_progress(output->run, NULL);
    return 0;
}

static FILETIME file_time(time_t seconds)
{
    /* FILETIME counts 100 ns from 1601; time_t seconds from 1970. */
    uint64_t ticks = ((uint64_t)((int64_t)seconds + 11644473600LL)) * 10000000ULL;
    FILETIME time;
    time.dwLowDateTime = (DWORD)ticks;
    time.dwHighDateTime = (DWORD)(ticks >> 32);
    return time;
}

/* Whether the existing `path` is to be replaced; may cancel the run. */
static int may_replace(struct run *run, const wchar_t *path, const wchar_t *name)
{
    /* A path whose attributes cannot be read is treated as absent and written. */
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 1;
    /* Without a question callback, as in the quiet run, every existing file is replaced. */
    if (run->ui->ask_overwrite == NULL || run->overwrite_all == WINEXTRACT_YES_ALL)
        return 1;
    if (run->overwrite_all == WINEXTRACT_NO_ALL)
        return 0;
    enum winextract_answer answer = run->ui->ask_overwrite(run->ui->context, name);
    if (answer == WINEXTRACT_CANCEL)
        run->cancelled = 1;
    if (answer == WINEXTRACT_YES_ALL || answer == WINEXTRACT_NO_ALL)
        run->overwrite_all = answer;
    /* NO and CANCEL both keep the file; CANCEL also ends the run after this entry. */
    return answer == WINEXTRACT_YES || answer == WINEXTRACT_YES_ALL;
}

/* Writes the current entry to `path` through a temporary file in the same
   folder, renamed only when the data is complete and its CRC right. */
static int write_file(struct run *run, const struct zipreader_entry *entry, const wchar_t *path,
                      const wchar_t *name)
{
    /* A skipped file still adds its size to done so progress stays consistent. */
    if (!may_replace(run, path, name)) {
        run->done += entry->uncompressed_size;
        if (!run->cancelled)
            say(run, 0, L"Skipped (exists): %ls", name);
        return run->cancelled ? -1 : 0;
    }
    const wchar_t *slash = wcsrchr(path, L'\\');
    size_t folder_length = (size_t)(slash - path);
    /* 48 characters cover the backslash, ".sfx", the process id, the dash, the serial, ".tmp" and
       the terminator. */
    size_t size = folder_length + 48;
    wchar_t *temporary = malloc(size * sizeof *temporary);
    if (temporary == NULL) {
        say(run, 1, L"%ls: out of memory", name);
        return -1;
    }
    /* Shared by every call, so each attempt in this process tries a new name. */
    static unsigned serial = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    /* At most 100 names are tried; only a name collision moves to the next one, and any other
       error ends the loop at once. */
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        _snwprintf(temporary, size, L"%.*ls\\.sfx%lu-%u.tmp", (int)folder_length, path,
                   (unsigned long)GetCurrentProcessId(), serial++);
        /* CREATE_NEW fails on an existing name instead of opening it; the file stays hidden while
           it is incomplete. */
        file = CreateFileW(temporary, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, NULL);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (error != 0 && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        say_system_error(run, name, error);
        free(temporary);
        return -1;
    }
    struct output output = {file, run};
    /* Remembered so that done ends at exactly this entry's size, whatever write_output counted
       before a failure. */
    uint64_t done_before = run->done;
    int status = zipreader_extract(run->archive, entry, write_output, &output);
    int failed = status != ZIPREADER_OK;
    /* A stop caused by cancelling is not shown as an error; winextract_run reports "Cancelled." at
       the end. */
    if (failed && !is_cancelled(run)) {
        wchar_t *detail = wintext_wide(zipreader_error_detail(run->archive),
                                       strlen(zipreader_error_detail(run->archive)), 0);
        say(run, 1, L"%ls: %hs: %ls", name, zipreader_error_text(status),
            detail != NULL ? detail : L"");
        free(detail);
    }
    FILETIME modified = file_time(safeextract_entry_time(entry));
    /* The time is set on the open temporary file, so the rename carries it to the final name. */
    if (!failed && !SetFileTime(file, NULL, NULL, &modified)) {
        say_system_error(run, name, GetLastError());
        failed = 1;
    }
    if (!CloseHandle(file))
        failed = 1;
    if (!failed) {
        /* Clears the hidden attribute the temporary file was created with. */
        SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);
        /* A read-only file in the way would refuse to be replaced. */
        DWORD existing = GetFileAttributesW(path);
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(path, existing & ~(DWORD)FILE_ATTRIBUTE_READONLY);
        if (!MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
            say_system_error(run, name, GetLastError());
            failed = 1;
        }
    }
    /* On any failure the temporary file is removed and an existing file at path is left as it was. */
    if (failed)
        DeleteFileW(temporary);
    run->done = done_before + entry->uncompressed_size;
    free(temporary);
    return failed ? -1 : 0;
}

/* Extracts the current entry; 0 on success. */
static int extract_entry(struct run *run, const struct zipreader_entry *entry)
{
    const char *name = (const char *)entry->name;
    /* Names are raw bytes; without the entry's UTF-8 flag, wintext_wide may fall back to code page
       437. */
    wchar_t *wide = wintext_wide(name, entry->name_length, entry->utf8);
    if (wide == NULL) {
        say(run, 1, L"Skipped a name that is not valid UTF-8 (entry %llu)",
            (unsigned long long)entry->index);
        return -1;
    }
    int result = -1;
    /* The name check runs on the original bytes, before separators are changed. */
    if (!safeextract_is_safe_windows_name(name, entry->name_length)) {
        say(run, 1, L"Skipped unsafe name: %ls", wide);
    } else if ((entry->unix_mode & 0170000) == 0120000) {
        say(run, 1, L"Skipped a symbolic link (not extracted): %ls", wide);
    } else if ((int64_t)entry->index == run->manifest) {
        /* The manifest counts as success, not as a failure. */
        say(run, 0, L"  left out the backup's manifest (no file of the tree): %ls", wide);
        result = 0;
    } else {
        for (wchar_t *c = wide; *c; ++c)
            if (*c == L'/')
                *c = L'\\';
        size_t length = wcslen(wide);
        /* A trailing separator marks a folder entry, e.g. "docs/" becomes folder "docs" once the
           separators are stripped. */
        int is_folder = wide[length - 1] == L'\\';
        while (length > 0 && wide[length - 1] == L'\\')
            wide[--length] = L'\0';
        wchar_t *path = join(run->root, wide);
        if (path == NULL) {
            say(run, 1, L"%ls: out of memory", wide);
        } else if (is_folder) {
            result = make_folders(run, path, wide);
        } else {
            /* Cut at the last backslash so that only parent folders are created; restored before
               the file is written. */
            wchar_t *slash = wcsrchr(path, L'\\');
            *slash = L'\0';
            int folders = make_folders(run, path, wide);
            *slash = L'\\';
            if (folders == 0) {
                say(run, 0, L"  extracting: %ls", wide);
                /* Progress with a name marks the start of this entry. */
                report_progress(run, wide);
                result = write_file(run, entry, path, wide);
            }
        }
        free(path);
    }
    free(wide);
    return result;
}

int winextract_run(struct zipreader *archive, const wchar_t *folder, const struct winextract_ui *ui)
{
    struct run run;
    /* Zeroing starts done and cancelled at 0. */
    memset(&run, 0, sizeof run);
    run.archive = archive;
    run.ui = ui;
    run.overwrite_all = WINEXTRACT_YES;
    /* make_root reports its own error through ui->message. */
    run.root = make_root(&run, folder);
    if (run.root == NULL)
        return SFX_EXIT_NOTHING_DONE;
    uint64_t entries = 0;
    /* Only the byte total is used, for progress. */
    sfx_count(archive, &entries, &run.total);
    run.manifest = manifestentry_find(archive);
    int failures = 0;
    const struct zipreader_entry *entry = NULL;
    int status = ZIPREADER_END;
    /* Cancel is checked before each entry; status stays ZIPREADER_END when the run is cancelled
       before the first zipreader_next. */
    while (!is_cancelled(&run) && (status = zipreader_next(archive, &entry)) == ZIPREADER_OK) {
        /* Entries that fail because of a cancel are not counted as failures. */
        if (extract_entry(&run, entry) != 0 && !run.cancelled)
            ++failures;
    }
    free(run.root);
    /* A cancel is reported in place of damage or failures. */
    if (run.cancelled) {
        say(&run, 1, L"Cancelled.");
        return SFX_EXIT_CANCELLED;
    }
    /* The loop ended on a read error rather than the end of the entries. */
    if (status != ZIPREADER_END) {
        say(&run, 1, L"The archive is damaged: %hs", zipreader_error_detail(archive));
        ++failures;
    }
    if (failures > 0) {
        say(&run, 1, L"%d entries could not be extracted.", failures);
        return SFX_EXIT_SOME_FAILED;
    }
    return SFX_EXIT_OK;
}
