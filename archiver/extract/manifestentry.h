#pragma once

/*
 * A differential or incremental backup carries its manifest (the list of the
 * backed-up tree at its run) as the entry ".vaultwise/manifest", or
 * ".vaultwise/manifest-2", "-3", ... when a file of the tree takes that name.
 * The manifest describes the backup and is no file of the tree: every
 * extraction leaves it out. Portable C, compiled into both self-extractors
 * and the program's restore.
 */

#include "zipreader.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether the `length` bytes of `name` are a manifest's entry name. */
int manifestentry_has_name(const char *name, size_t length);

/* Whether `bytes` begin with a manifest's first line: "Vaultwise manifest ",
   a version of digits, then a line feed or the end of `bytes`. */
int manifestentry_has_first_line(const unsigned char *bytes, size_t length);

/* Whether the entry may be a manifest: its name is one, and its data begin
   with a manifest's first line. Reads the beginning of the entry's data when
   the name fits; an entry whose data cannot be read is none. */
int manifestentry_is_candidate(struct zipreader *archive, const struct zipreader_entry *entry);

/* The index of the backup's own manifest: the last candidate in the
   archive. The archiver adds the manifest after every file of the tree, so a
   file of the tree that took the name (a copy of an old manifest, say) comes
   before it and is extracted as usual. -1 when there is none; the reader is
   left rewound. */
int64_t manifestentry_find(struct zipreader *archive);

#ifdef __cplusplus
}
#endif
