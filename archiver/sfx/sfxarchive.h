#pragma once

/*
 * What both self-extractors do with their archive before extracting: open
 * it (the ZIP appended to the program's own file) with the AES cipher,
 * find out whether a password is needed and check one.
 */

#include "zipreader.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The exit codes of both self-extractors. */
enum sfx_exit
{
    SFX_EXIT_OK = 0,
    /* Some entries could not be extracted. */
    SFX_EXIT_SOME_FAILED = 1,
    /* Nothing extracted: bad switches, no archive, wrong or no password,
       no target folder. */
    SFX_EXIT_NOTHING_DONE = 2,
    /* The user cancelled. */
    SFX_EXIT_CANCELLED = 3
};

/* Opens the archive in the file `path` (UTF-8) with the AES cipher added.
   Null when it holds no archive. */
struct zipreader *sfx_open_archive(const char *path);

/* Whether any entry is encrypted: 1, 0, or a negative zipreader status when
   the directory cannot be read. Leaves the reader rewound. */
int sfx_needs_password(struct zipreader *archive);

/* Sets `password` and checks it against the first encrypted entries: a
   zipreader status (ZIPREADER_OK when it fits or nothing is encrypted,
   ZIPREADER_ERROR_WRONG_PASSWORD when not). Leaves the reader rewound. */
int sfx_try_password(struct zipreader *archive, const char *password);

/* The number of entries and the sum of their sizes, for progress. */
void sfx_count(struct zipreader *archive, uint64_t *entries, uint64_t *bytes);

#ifdef __cplusplus
}
#endif
