/*
 * Implements WinZip's AES counter mode and its authentication code on top of a backend that
 * supplies PBKDF2, AES block encryption and HMAC-SHA1. winzipaes_start derives keys and the
 * verifier from password and salt and resets the counter. encrypt and decrypt then share one
 * keystream position, so an entry's data may be passed in pieces of any size with the same result
 * as one call. winzipaes_code reads the HMAC so far, and winzipaes_clear releases and wipes the
 * state.
 */
#include "winzipaes.h"

#include "winzipaesbackend.h"

#include <string.h>

#define ITERATIONS 1000
/* 2 * 32 + 2 = 66 bytes, used in this order: AES key, HMAC key, verifier. */
#define DERIVED_BYTES (2 * WINZIPAES_KEY_BYTES + WINZIPAES_VERIFIER_BYTES)
/* Keystream made at once, so AES runs over many blocks per call. */
#define BATCH_BLOCKS 64

int winzipaes_start(struct winzipaes *state, const uint8_t *password, size_t password_length,
                    const uint8_t salt[WINZIPAES_SALT_BYTES],
                    uint8_t verifier[WINZIPAES_VERIFIER_BYTES])
{
    uint8_t derived[DERIVED_BYTES];
    int result = winzipaes_derive(password, password_length, salt, WINZIPAES_SALT_BYTES, ITERATIONS,
                                  derived, DERIVED_BYTES);
    if (result == 0)
        result = winzipaes_set_keys(&state->keys, derived, derived + WINZIPAES_KEY_BYTES);
    if (result == 0)
        memcpy(verifier, derived + 2 * WINZIPAES_KEY_BYTES, WINZIPAES_VERIFIER_BYTES);
    /* The counter is incremented before each use, so starting from zero makes the first keystream
       block use counter 1. */
    memset(state->counter, 0, sizeof state->counter);
    /* used = 16 marks the keystream as empty, so the first call computes a fresh block instead of
       using leftover bytes. */
    state->used = WINZIPAES_BLOCK_BYTES;
    /* The derived keys are wiped from the stack whether or not the backend succeeded. */
    memset(derived, 0, sizeof derived);
    return result;
}

/* WinZip's counter counts up from 1 with its lowest byte first, unlike the
   big-endian counter of NIST's CTR mode (and Nettle's ctr_crypt). */
static void next_counter(uint8_t counter[WINZIPAES_BLOCK_BYTES])
{
    /* Adds one with the carry moving to higher bytes only when a byte wraps to 0, e.g. ff 00 …
       becomes 00 01 …. */
    for (size_t i = 0; i < WINZIPAES_BLOCK_BYTES && ++counter[i] == 0; ++i) {
    }
}

static void xor_keystream(struct winzipaes *state, uint8_t *data, size_t size)
{
    /* Uses up the rest of the previous partial block first; e.g. after a 5-byte call used is 5 and
       this call starts at keystream[5]. */
    while (size > 0 && state->used < WINZIPAES_BLOCK_BYTES) {
        *data++ ^= state->keystream[state->used++];
        --size;
    }
    uint8_t blocks[BATCH_BLOCKS * WINZIPAES_BLOCK_BYTES];
    /* Whole blocks go in batches of up to 64 (1024 bytes of stack), one backend call per batch;
       used is 16 whenever this loop runs. */
    while (size >= WINZIPAES_BLOCK_BYTES) {
        size_t count = size / WINZIPAES_BLOCK_BYTES;
        if (count > BATCH_BLOCKS)
            count = BATCH_BLOCKS;
        for (size_t i = 0; i < count; ++i) {
            next_counter(state->counter);
            memcpy(blocks + i * WINZIPAES_BLOCK_BYTES, state->counter, WINZIPAES_BLOCK_BYTES);
        }
        winzipaes_encrypt_blocks(&state->keys, blocks, count * WINZIPAES_BLOCK_BYTES);
        for (size_t i = 0; i < count * WINZIPAES_BLOCK_BYTES; ++i)
            data[i] ^= blocks[i];
        data += count * WINZIPAES_BLOCK_BYTES;
        size -= count * WINZIPAES_BLOCK_BYTES;
    }
    /* A tail shorter than a block takes one more keystream block and keeps its unused bytes; e.g.
       20 bytes give one batched block and 4 tail bytes, leaving used = 4. */
    if (size > 0) {
        next_counter(state->counter);
        memcpy(state->keystream, state->counter, WINZIPAES_BLOCK_BYTES);
        winzipaes_encrypt_blocks(&state->keys, state->keystream, WINZIPAES_BLOCK_BYTES);
        state->used = 0;
        while (size > 0) {
            *data++ ^= state->keystream[state->used++];
            --size;
        }
    }
}

void winzipaes_encrypt(struct winzipaes *state, uint8_t *data, size_t size)
{
    xor_keystream(state, data, size);
    /* The HMAC covers the encrypted bytes, so it is fed after they are encrypted in place. */
    winzipaes_mac_update(&state->keys, data, size);
}

void winzipaes_decrypt(struct winzipaes *state, uint8_t *data, size_t size)
{
    /* Here the ciphertext must reach the HMAC before it is decrypted in place; swapping the calls
       would authenticate plaintext and no stored code would match. */
    winzipaes_mac_update(&state->keys, data, size);
    xor_keystream(state, data, size);
}

void winzipaes_code(struct winzipaes *state, uint8_t code[WINZIPAES_CODE_BYTES])
{
    uint8_t digest[WINZIPAES_DIGEST_BYTES];
    winzipaes_mac_digest(&state->keys, digest);
    /* Only the first 10 of the 20 HMAC-SHA1 bytes are kept, the part stored after the entry's
       data. */
    memcpy(code, digest, WINZIPAES_CODE_BYTES);
}

int winzipaes_codes_equal(const uint8_t *a, const uint8_t *b)
{
    /* Every byte is looked at, whatever differs first. */
    volatile uint8_t difference = 0;
    for (size_t i = 0; i < WINZIPAES_CODE_BYTES; ++i)
        difference |= (uint8_t)(a[i] ^ b[i]);
    return difference == 0;
}

void winzipaes_clear(struct winzipaes *state)
{
    winzipaes_release_keys(&state->keys);
    /* Zeroing after the release also clears the counter, the keystream and the keys. */
    memset(state, 0, sizeof *state);
}
