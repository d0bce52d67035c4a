#pragma once

/* Text conversions of the Windows self-extractor: UTF-8 (the archive's
   names, the shared C code) and UTF-16 (every Windows call). */

#include <stddef.h>
#include <wchar.h>

/* A new UTF-16 copy of `length` bytes of UTF-8 (or of the OEM code page 437
   when the bytes are no valid UTF-8 and `utf8_only` is not set); null on
   failure. free() it. */
wchar_t *wintext_wide(const char *text, size_t length, int utf8_only);
/* A new UTF-8 copy of a zero-terminated UTF-16 text; null on failure. */
char *wintext_utf8(const wchar_t *text);
