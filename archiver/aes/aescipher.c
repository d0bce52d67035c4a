/*
 * Adapts WinZip AES-256 to the archive reader's cipher table. The table's functions work on one
 * heap-allocated struct winzipaes per entry. init creates it from the password and the 18-byte
 * header and checks the verifier. decrypt streams the entry's data through it, and finish checks
 * the 10-byte trailer against the code computed over that data. release wipes the state and frees
 * it, so init must come before every other call on the same state.
 */
#include "aescipher.h"

#include "winzipaes.h"

#include <stdlib.h>

#define HEADER_BYTES (WINZIPAES_SALT_BYTES + WINZIPAES_VERIFIER_BYTES)

/* Only AES entries whose strength value is 3 (AES-256) are taken; other strengths are not handled
   by this cipher. */
static int handles(const struct zipreader_entry *entry)
{
    return entry->encrypted && entry->method == ZIPREADER_METHOD_AES &&
           entry->aes_strength == WINZIPAES_STRENGTH;
}

static size_t header_size(const struct zipreader_entry *entry)
{
    (void)entry;
    /* 16 salt bytes plus 2 verifier bytes, so 18 bytes precede the encrypted data of every entry. */
    return HEADER_BYTES;
}

static size_t trailer_size(const struct zipreader_entry *entry)
{
    (void)entry;
    return WINZIPAES_CODE_BYTES;
}

static int init(void **state, const unsigned char *password, size_t password_length,
                const struct zipreader_entry *entry, const unsigned char *header)
{
    (void)entry;
    struct winzipaes *aes = calloc(1, sizeof *aes);
    if (aes == NULL)
        return ZIPREADER_ERROR_NO_MEMORY;
    *state = aes;
    uint8_t verifier[WINZIPAES_VERIFIER_BYTES];
    /* Only the system's cryptography failing gets here: AES-256 is then not
       available to this reader. */
    if (winzipaes_start(aes, password, password_length, header, verifier) != 0)
        return ZIPREADER_ERROR_UNSUPPORTED_ENCRYPTION;
    /* The verifier is only two bytes, so a wrong password passes this check about once in 65536
       tries; the authentication code checked in finish catches those. */
    const unsigned char *stored = header + WINZIPAES_SALT_BYTES;
    return verifier[0] == stored[0] && verifier[1] == stored[1] ? ZIPREADER_OK
                                                                : ZIPREADER_ERROR_WRONG_PASSWORD;
}

static void decrypt(void *state, unsigned char *data, size_t size)
{
    winzipaes_decrypt(state, data, size);
}

static int finish(void *state, const unsigned char *trailer)
{
    uint8_t code[WINZIPAES_CODE_BYTES];
    /* The code covers every ciphertext byte passed to decrypt, and the comparison reads all 10
       bytes whatever differs first. */
    winzipaes_code(state, code);
    return winzipaes_codes_equal(code, trailer) ? ZIPREADER_OK : ZIPREADER_ERROR_AUTHENTICATION;
}

static void release(void *state)
{
    /* Keys are released and the struct zeroed before its memory goes back to the allocator. */
    winzipaes_clear(state);
    free(state);
}

const struct zipreader_cipher *aes_cipher(void)
{
    /* One static table for the whole program; its initializer order must match the field order of
       struct zipreader_cipher. */
    static const struct zipreader_cipher cipher = {handles, header_size, trailer_size, init,
                                                   decrypt, finish,      release};
    return &cipher;
}
