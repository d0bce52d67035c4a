#pragma once

/* The window of the Windows self-extractor: the destination folder with a
   browse button, a password box when an entry is encrypted, Extract and
   Cancel, then progress with Cancel and a question before a file is
   replaced. */

#include "sfxoptions.h"
#include "zipreader.h"

#include <wchar.h>

/* Shows the window until the user is done; returns an exit code of
   sfxarchive.h. `folder` is the destination shown first. */
int windialog_run(struct zipreader *archive, const struct sfx_options *options,
                  const wchar_t *folder);
