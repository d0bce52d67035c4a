#pragma once

/*
 * What every extraction from an archive into a folder needs to stay inside
 * that folder: folders opened one part at a time without following links,
 * and the entry's permission bits; the name checks and the time are portable
 * and in entrycheck.h. Shared by the Linux self-extractor and the program's
 * restore; POSIX only.
 */

#include "entrycheck.h"
#include "zipreader.h"

#include <stddef.h>
#include <sys/types.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens (creating it when missing) each folder of the first `length` bytes
   of `name` below the folder `root`, one part at a time, so that no path
   length limit applies and no link on the way is followed out of the target.
   Returns the last folder's descriptor (a duplicate of `root` for no folder),
   or -1 with errno set. */
int safeextract_open_folders(int root, const char *name, size_t length);

/* The archive's permission bits of a file as `umask` allows them (0666 when
   the archive holds none). */
mode_t safeextract_file_mode(const struct zipreader_entry *entry, mode_t umask);

#ifdef __cplusplus
}
#endif
