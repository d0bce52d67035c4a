#pragma once

/*
 * WinZip AES-256 (AE-1 and AE-2) as a cipher of the archive reader: a wrong
 * password fails at the verifier before any data is read, and the
 * authentication code after the entry's data is checked before the entry
 * counts as read. Kept apart from the reader's own sources because it needs
 * the system's cryptography (Nettle or BCrypt, see winzipaes.h).
 */

#include "zipreader.h"

#ifdef __cplusplus
extern "C" {
#endif

const struct zipreader_cipher *aes_cipher(void);

#ifdef __cplusplus
}
#endif
