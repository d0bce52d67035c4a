/* A stand-in for the archiver library: returns the code named in
 * FAKE_SEVENZIP_CODE and appends to the file named in FAKE_SEVENZIP_LOG the
 * command line it received, a line "--", and the bytes of the list file the
 * command line names, as they were at the time of the call. Built once with
 * all three entries and once without SevenZipGetRunning. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static void appendListFile(FILE *log, const char *commandLine)
{
    const char *at = strstr(commandLine, "@\"");
    if (!at)
        return;
    at += 2;
    const char *end = strchr(at, '"');
    if (!end)
        return;
    size_t length = (size_t)(end - at);
    char *path = malloc(length + 1);
    if (!path)
        return;
    for (size_t i = 0; i < length; ++i)
        path[i] = at[i] == '\\' ? '/' : at[i];
    path[length] = '\0';
    FILE *list = fopen(path, "rb");
    free(path);
    if (!list)
        return;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, list)) > 0)
        fwrite(buffer, 1, n, log);
    fclose(list);
}

/* With FAKE_SEVENZIP_WRITE set, an "a" command writes a small file under the
   archive name it is given (the first quoted path). */
static void writeArchive(const char *commandLine)
{
    const char *start = strchr(commandLine, '"');
    const char *end = start ? strchr(start + 1, '"') : NULL;
    if (!end)
        return;
    size_t length = (size_t)(end - start - 1);
    char *path = malloc(length + 1);
    if (!path)
        return;
    for (size_t i = 0; i < length; ++i)
        path[i] = start[1 + i] == '\\' ? '/' : start[1 + i];
    path[length] = '\0';
    FILE *archive = fopen(path, "wb");
    free(path);
    if (archive) {
        fputs("fake archive", archive);
        fclose(archive);
    }
}

EXPORT int SevenZip(uintptr_t window, const char *commandLine, char *output, unsigned long size)
{
    (void)window;
    const char *logName = getenv("FAKE_SEVENZIP_LOG");
    if (logName) {
        FILE *log = fopen(logName, "ab");
        if (log) {
            fputs(commandLine, log);
            fputs("\n--\n", log);
            appendListFile(log, commandLine);
            fclose(log);
        }
    }
    /* "t" reads an archive back: FAKE_SEVENZIP_TEST_CODE is its result. */
    if (strncmp(commandLine, "t ", 2) == 0) {
        const char *test = getenv("FAKE_SEVENZIP_TEST_CODE");
        if (output && size > 0)
            snprintf(output, size, "Error: fake damage\n");
        return test ? (int)strtol(test, NULL, 0) : 0;
    }
    if (getenv("FAKE_SEVENZIP_WRITE"))
        writeArchive(commandLine);
    if (output && size > 0)
        snprintf(output, size, "fake archiver");
    const char *code = getenv("FAKE_SEVENZIP_CODE");
    return code ? (int)strtol(code, NULL, 0) : 0;
}

#ifndef FAKE_WITHOUT_RUNNING
EXPORT int SevenZipGetRunning(void)
{
    return 0;
}
#endif

EXPORT unsigned short SevenZipGetVersion(void)
{
    return 0x0100;
}
