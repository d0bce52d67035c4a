#include "winzipaes.h"

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <string.h>

#define ITERATIONS 1000
#define DERIVED_BYTES (2 * WINZIPAES_KEY_BYTES + WINZIPAES_VERIFIER_BYTES)
/* Keystream made at once, so AES runs over many blocks per call. */
#define BATCH_BLOCKS 64

void winzipaes_start(struct winzipaes *state, const uint8_t *password, size_t password_length,
                     const uint8_t salt[WINZIPAES_SALT_BYTES],
                     uint8_t verifier[WINZIPAES_VERIFIER_BYTES])
{
    uint8_t derived[DERIVED_BYTES];
    pbkdf2_hmac_sha1(password_length, password, ITERATIONS, WINZIPAES_SALT_BYTES, salt,
                     DERIVED_BYTES, derived);
    aes256_set_encrypt_key(&state->cipher, derived);
    hmac_sha1_set_key(&state->mac, WINZIPAES_KEY_BYTES, derived + WINZIPAES_KEY_BYTES);
    memcpy(verifier, derived + 2 * WINZIPAES_KEY_BYTES, WINZIPAES_VERIFIER_BYTES);
    memset(state->counter, 0, sizeof state->counter);
    state->used = AES_BLOCK_SIZE;
    memset(derived, 0, sizeof derived);
}

/* WinZip's counter counts up from 1 with its lowest byte first, unlike the
   big-endian counter of NIST's CTR mode (and Nettle's ctr_crypt). */
static void next_counter(uint8_t counter[AES_BLOCK_SIZE])
{
    for (size_t i = 0; i < AES_BLOCK_SIZE && ++counter[i] == 0; ++i) {
    }
}

static void xor_keystream(struct winzipaes *state, uint8_t *data, size_t size)
{
    while (size > 0 && state->used < AES_BLOCK_SIZE) {
        *data++ ^= state->keystream[state->used++];
        --size;
    }
    uint8_t blocks[BATCH_BLOCKS * AES_BLOCK_SIZE];
    while (size >= AES_BLOCK_SIZE) {
        size_t count = size / AES_BLOCK_SIZE;
        if (count > BATCH_BLOCKS)
            count = BATCH_BLOCKS;
        for (size_t i = 0; i < count; ++i) {
            next_counter(state->counter);
            memcpy(blocks + i * AES_BLOCK_SIZE, state->counter, AES_BLOCK_SIZE);
        }
        aes256_encrypt(&state->cipher, count * AES_BLOCK_SIZE, blocks, blocks);
        memxor(data, blocks, count * AES_BLOCK_SIZE);
        data += count * AES_BLOCK_SIZE;
        size -= count * AES_BLOCK_SIZE;
    }
    if (size > 0) {
        next_counter(state->counter);
        aes256_encrypt(&state->cipher, AES_BLOCK_SIZE, state->keystream, state->counter);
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
    hmac_sha1_update(&state->mac, size, data);
}

void winzipaes_decrypt(struct winzipaes *state, uint8_t *data, size_t size)
{
    hmac_sha1_update(&state->mac, size, data);
    xor_keystream(state, data, size);
}

void winzipaes_code(struct winzipaes *state, uint8_t code[WINZIPAES_CODE_BYTES])
{
    hmac_sha1_digest(&state->mac, WINZIPAES_CODE_BYTES, code);
}

int winzipaes_codes_equal(const uint8_t *a, const uint8_t *b)
{
    return memeql_sec(a, b, WINZIPAES_CODE_BYTES);
}

void winzipaes_clear(struct winzipaes *state)
{
    memset(state, 0, sizeof *state);
}
