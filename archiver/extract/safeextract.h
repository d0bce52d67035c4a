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

/* The process's umask, read from /proc/self/status (Linux 4.7 and later)
   without setting it: setting it to read it would give every other thread
   of the process a umask of 0 for that moment. Only where the status does
   not tell it is it set and set back. */
mode_t safeextract_umask(void);

/* Opens an unnamed file (O_TMPFILE) in the folder `parent` to write an entry
   into, so that nothing is left when the process dies before it is named.
   -1 with errno set; errno is EOPNOTSUPP when unnamed files cannot be used
   here (the file system has none, or /proc is missing to name them by), and
   the caller then writes under a temporary name of its own. */
int safeextract_open_unnamed(int parent);

/* Gives the unnamed file `fd` the name `name` in `parent` through
   /proc/self/fd (which needs no privilege, unlike AT_EMPTY_PATH). Never
   replaces: fails with EEXIST when the name is taken. 0, or -1 with errno
   set. */
int safeextract_link_unnamed(int fd, int parent, const char *name);

#ifdef __cplusplus
}
#endif
