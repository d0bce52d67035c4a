#pragma once

/*
 * WinZip AES-256 (the 0x9901 format, AE-1 and AE-2): the keys
 * derived from the password and a salt with PBKDF2-HMAC-SHA1 (1000
 * iterations), the two-byte password verifier, AES-256 in WinZip's counter
 * mode (a 16-byte little-endian counter from 1, one keystream block per data
 * block) and the HMAC-SHA1 authentication code over the encrypted data, of
 * which the first 10 bytes are stored after it. Both directions: the
 * archiver encrypts with it, the reader and the self-extractors decrypt.
 *
 * The counter mode is here; AES, PBKDF2 and HMAC come from the system's
 * cryptography: Nettle on Linux (winzipaesnettle.c), BCrypt on Windows
 * (winzipaesbcrypt.c), declared in winzipaesbackend.h.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
/* windows.h first: bcrypt.h uses its types. */
/* clang-format off */
#include <windows.h>
#include <bcrypt.h>
/* clang-format on */
#else
#include <nettle/aes.h>
#include <nettle/hmac.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define WINZIPAES_SALT_BYTES 16
#define WINZIPAES_VERIFIER_BYTES 2
#define WINZIPAES_CODE_BYTES 10
#define WINZIPAES_KEY_BYTES 32
/* The extra field's strength value for AES-256. */
#define WINZIPAES_STRENGTH 3

#define WINZIPAES_BLOCK_BYTES 16

/* The keys of one entry as the system's cryptography holds them. */
#ifdef _WIN32
struct winzipaes_keys
{
    BCRYPT_KEY_HANDLE cipher;
    BCRYPT_HASH_HANDLE mac;
};
#else
struct winzipaes_keys
{
    struct aes256_ctx cipher;
    struct hmac_sha1_ctx mac;
};
#endif

struct winzipaes
{
    struct winzipaes_keys keys;
    uint8_t counter[WINZIPAES_BLOCK_BYTES];
    uint8_t keystream[WINZIPAES_BLOCK_BYTES];
    /* Keystream bytes of the current block already used (16: none left). */
    size_t used;
};

/* The keys of one entry from the password and its salt; `verifier` receives
   the two verifier bytes that follow the salt in the entry. Returns 0, or -1
   when the system's cryptography fails (then nothing needs clearing). */
int winzipaes_start(struct winzipaes *state, const uint8_t *password, size_t password_length,
                    const uint8_t salt[WINZIPAES_SALT_BYTES],
                    uint8_t verifier[WINZIPAES_VERIFIER_BYTES]);
/* Encrypts `size` bytes in place and adds them to the authentication code. */
void winzipaes_encrypt(struct winzipaes *state, uint8_t *data, size_t size);
/* Adds `size` encrypted bytes to the authentication code and decrypts them
   in place. */
void winzipaes_decrypt(struct winzipaes *state, uint8_t *data, size_t size);
/* The authentication code of everything encrypted or decrypted so far. */
void winzipaes_code(struct winzipaes *state, uint8_t code[WINZIPAES_CODE_BYTES]);
/* Compares two codes in time that does not depend on where they differ;
   1 when equal. */
int winzipaes_codes_equal(const uint8_t *a, const uint8_t *b);
/* Clears the keys from memory. */
void winzipaes_clear(struct winzipaes *state);

#ifdef __cplusplus
}
#endif
