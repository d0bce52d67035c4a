#pragma once

/*
 * Classic ZIP encryption (ZipCrypto) as a cipher of the archive reader. It is
 * part of the ZIP format itself and no library offers it, so it is written
 * here; it is weak and only read for archives that use it.
 */

#include "zipreader.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The cipher for entries with the encryption flag and neither strong
   encryption nor the WinZip AES method. */
const struct zipreader_cipher *zipcrypto_cipher(void);

#ifdef __cplusplus
}
#endif
