#include "zipcrypto.h"

#include <stdlib.h>
#include <zlib.h>

#define HEADER_BYTES 12

struct zipcrypto_state
{
    uint32_t keys[3];
};

static void update_keys(uint32_t keys[3], unsigned char c)
{
    const z_crc_t *table = get_crc_table();
    keys[0] = (uint32_t)table[(keys[0] ^ c) & 0xff] ^ (keys[0] >> 8);
    keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
    keys[2] = (uint32_t)table[(keys[2] ^ (keys[1] >> 24)) & 0xff] ^ (keys[2] >> 8);
}

static void decrypt(void *state, unsigned char *data, size_t size)
{
    uint32_t *keys = ((struct zipcrypto_state *)state)->keys;
    for (size_t i = 0; i < size; ++i) {
        unsigned temp = (keys[2] & 0xffff) | 2;
        data[i] ^= (unsigned char)((temp * (temp ^ 1)) >> 8);
        update_keys(keys, data[i]);
    }
}

static int handles(const struct zipreader_entry *entry)
{
    return entry->encrypted && entry->method != ZIPREADER_METHOD_AES &&
           (entry->flags & ZIPREADER_FLAG_STRONG_ENCRYPTION) == 0;
}

static size_t header_size(const struct zipreader_entry *entry)
{
    (void)entry;
    return HEADER_BYTES;
}

static size_t trailer_size(const struct zipreader_entry *entry)
{
    (void)entry;
    return 0;
}

/* The last byte of the decrypted 12-byte header must match the CRC's top
   byte, or the top byte of the time when a data descriptor follows the data
   (the CRC is not known when such a header is written). Only one byte: a
   wrong password passes this check once in 256 times and then fails the
   CRC check. */
static int init(void **state, const unsigned char *password, size_t password_length,
                const struct zipreader_entry *entry, const unsigned char *header)
{
    struct zipcrypto_state *crypto = malloc(sizeof *crypto);
    if (crypto == NULL)
        return ZIPREADER_ERROR_NO_MEMORY;
    crypto->keys[0] = 305419896u;
    crypto->keys[1] = 591751049u;
    crypto->keys[2] = 878082192u;
    for (size_t i = 0; i < password_length; ++i)
        update_keys(crypto->keys, password[i]);
    unsigned char check[HEADER_BYTES];
    for (size_t i = 0; i < HEADER_BYTES; ++i)
        check[i] = header[i];
    decrypt(crypto, check, HEADER_BYTES);
    unsigned expected = (entry->flags & ZIPREADER_FLAG_DATA_DESCRIPTOR)
                            ? (unsigned)(entry->dos_time >> 8) & 0xff
                            : (unsigned)(entry->crc32 >> 24) & 0xff;
    *state = crypto;
    return check[HEADER_BYTES - 1] == expected ? ZIPREADER_OK : ZIPREADER_ERROR_WRONG_PASSWORD;
}

static int finish(void *state, const unsigned char *trailer)
{
    (void)state;
    (void)trailer;
    return ZIPREADER_OK;
}

static void release(void *state)
{
    free(state);
}

const struct zipreader_cipher *zipcrypto_cipher(void)
{
    static const struct zipreader_cipher cipher = {handles, header_size, trailer_size, init,
                                                   decrypt, finish,      release};
    return &cipher;
}
