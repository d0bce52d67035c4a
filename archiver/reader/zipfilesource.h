#pragma once

/* Sources of the archive reader that read a file: through a descriptor the
   caller keeps, or a file opened by name (UTF-8 on Windows). */

#include "zipreader.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills `source` for the open descriptor `fd`; when `owned` is set, closing
   the source closes the descriptor too. Returns ZIPREADER_OK or an error. */
int zipfilesource_from_fd(struct zipreader_source *source, int fd, int owned);
/* Opens the file `path` for reading. */
int zipfilesource_from_path(struct zipreader_source *source, const char *path);

#ifdef __cplusplus
}
#endif
