/* WinZip AES's cryptography from Nettle (Linux). */

#include "winzipaesbackend.h"

#include <nettle/pbkdf2.h>

int winzipaes_derive(const uint8_t *password, size_t password_length, const uint8_t *salt,
                     size_t salt_length, unsigned iterations, uint8_t *derived, size_t size)
{
    /* Nettle's PBKDF2 reports nothing, so this backend always returns success; note its
       length-before-pointer argument order. */
    pbkdf2_hmac_sha1(password_length, password, iterations, salt_length, salt, size, derived);
    return 0;
}

int winzipaes_set_keys(struct winzipaes_keys *keys, const uint8_t *cipher_key,
                       const uint8_t *mac_key)
{
    aes256_set_encrypt_key(&keys->cipher, cipher_key);
    hmac_sha1_set_key(&keys->mac, WINZIPAES_KEY_BYTES, mac_key);
    /* Setting keys cannot fail here, so with this backend winzipaes_start always returns 0. */
    return 0;
}

void winzipaes_encrypt_blocks(struct winzipaes_keys *keys, uint8_t *blocks, size_t size)
{
    /* size must be a whole number of 16-byte blocks; Nettle encrypts each block on its own, which
       is what the counter mode above expects. */
    aes256_encrypt(&keys->cipher, size, blocks, blocks);
}

void winzipaes_mac_update(struct winzipaes_keys *keys, const uint8_t *data, size_t size)
{
    hmac_sha1_update(&keys->mac, size, data);
}

void winzipaes_mac_digest(struct winzipaes_keys *keys, uint8_t digest[WINZIPAES_DIGEST_BYTES])
{
    hmac_sha1_digest(&keys->mac, WINZIPAES_DIGEST_BYTES, digest);
}

/* Nothing to release; winzipaes_clear zeroes the contexts after calling this. */
void winzipaes_release_keys(struct winzipaes_keys *keys)
{
    (void)keys; /* Nettle's contexts hold no resources; the caller clears them. */
}
