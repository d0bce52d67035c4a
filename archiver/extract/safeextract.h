#pragma once

/*
 * What every extraction from an archive into a folder needs to stay inside
 * that folder: a check of the entry's name, folders opened one part at a
 * time without following links, and the entry's time and permission bits.
 * Shared by the self-extractor and the program's restore; POSIX only.
 */

#include "zipreader.h"

#include <stddef.h>
#include <sys/types.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether the `length` bytes of `name` stay below the target folder: not
   empty, no zero byte, not absolute and no ".." part. */
int safeextract_is_safe_name(const char *name, size_t length);

/* Opens (creating it when missing) each folder of the first `length` bytes
   of `name` below the folder `root`, one part at a time, so that no path
   length limit applies and no link on the way is followed out of the target.
   Returns the last folder's descriptor (a duplicate of `root` for no folder),
   or -1 with errno set. */
int safeextract_open_folders(int root, const char *name, size_t length);

/* The modification time: the extended timestamp field when present, else the
   DOS date and time (local time). */
time_t safeextract_entry_time(const struct zipreader_entry *entry);

/* The archive's permission bits of a file as `umask` allows them (0666 when
   the archive holds none). */
mode_t safeextract_file_mode(const struct zipreader_entry *entry, mode_t umask);

#ifdef __cplusplus
}
#endif
