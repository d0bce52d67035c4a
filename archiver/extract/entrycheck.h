#pragma once

/*
 * What an archive entry's name and time mean for extraction, in portable C:
 * compiled into both self-extractors (Linux and Windows) and the program's
 * restore, so that every one of them refuses the same names.
 */

#include "zipreader.h"

#include <stddef.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether the `length` bytes of `name` stay below the target folder on
   Linux: not empty, no zero byte, not absolute and no ".." part. */
int safeextract_is_safe_name(const char *name, size_t length);

/* Whether the `length` bytes of `name` (UTF-8, parts separated by '/' or
   '\') make a name that stays below the target folder on Windows and names a
   plain file there: not empty, no zero byte or control character, not
   absolute (no leading separator, so no UNC path either), no drive letter or
   other ':' (which would also name a stream), none of < > " | ? *, no part
   that is "." or "..", ends in a dot or a space (Windows drops those, so
   ".. " would become "..") or is a reserved device name (CON, PRN, AUX, NUL,
   COM1-9, LPT1-9, CONIN$, CONOUT$, also with an extension). */
int safeextract_is_safe_windows_name(const char *name, size_t length);

/* The modification time: the extended timestamp field when present, else the
   DOS date and time (local time). */
time_t safeextract_entry_time(const struct zipreader_entry *entry);

#ifdef __cplusplus
}
#endif
