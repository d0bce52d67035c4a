/* WinZip AES's cryptography from Windows' BCrypt (the Windows self-extractor):
   PBKDF2 and HMAC on SHA-1, AES-256 in ECB mode over the counter blocks. */

#include "winzipaesbackend.h"

#include <string.h>

#define OK(status) ((NTSTATUS)(status) >= 0)

/* Algorithm handles are opened once and kept for the life of the process. */
static BCRYPT_ALG_HANDLE hmac_algorithm(void)
{
    static BCRYPT_ALG_HANDLE handle = NULL;
    if (handle == NULL && !OK(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA1_ALGORITHM, NULL,
                                                          BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        handle = NULL;
    return handle;
}

static BCRYPT_ALG_HANDLE aes_algorithm(void)
{
    static BCRYPT_ALG_HANDLE handle = NULL;
    if (handle != NULL)
        return handle;
    BCRYPT_ALG_HANDLE opened = NULL;
    if (!OK(BCryptOpenAlgorithmProvider(&opened, BCRYPT_AES_ALGORITHM, NULL, 0)))
        return NULL;
    if (!OK(BCryptSetProperty(opened, BCRYPT_CHAINING_MODE, (PUCHAR)BCRYPT_CHAIN_MODE_ECB,
                              sizeof BCRYPT_CHAIN_MODE_ECB, 0))) {
        BCryptCloseAlgorithmProvider(opened, 0);
        return NULL;
    }
    handle = opened;
    return handle;
}

int winzipaes_derive(const uint8_t *password, size_t password_length, const uint8_t *salt,
                     size_t salt_length, unsigned iterations, uint8_t *derived, size_t size)
{
    BCRYPT_ALG_HANDLE algorithm = hmac_algorithm();
    if (algorithm == NULL || password_length > 0xffffffffu)
        return -1;
    /* BCrypt wants a non-null pointer also for an empty password. */
    static const uint8_t none = 0;
    return OK(BCryptDeriveKeyPBKDF2(algorithm, (PUCHAR)(password_length ? password : &none),
                                    (ULONG)password_length, (PUCHAR)salt, (ULONG)salt_length,
                                    iterations, derived, (ULONG)size, 0))
               ? 0
               : -1;
}

int winzipaes_set_keys(struct winzipaes_keys *keys, const uint8_t *cipher_key,
                       const uint8_t *mac_key)
{
    keys->cipher = NULL;
    keys->mac = NULL;
    BCRYPT_ALG_HANDLE aes = aes_algorithm();
    BCRYPT_ALG_HANDLE hmac = hmac_algorithm();
    if (aes == NULL || hmac == NULL ||
        !OK(BCryptGenerateSymmetricKey(aes, &keys->cipher, NULL, 0, (PUCHAR)cipher_key,
                                       WINZIPAES_KEY_BYTES, 0)) ||
        !OK(BCryptCreateHash(hmac, &keys->mac, NULL, 0, (PUCHAR)mac_key, WINZIPAES_KEY_BYTES, 0))) {
        winzipaes_release_keys(keys);
        return -1;
    }
    return 0;
}

void winzipaes_encrypt_blocks(struct winzipaes_keys *keys, uint8_t *blocks, size_t size)
{
    ULONG written = 0;
    /* ECB on whole blocks cannot fail with a valid key; were it to, the
       entry's CRC would catch the wrong data. */
    BCryptEncrypt(keys->cipher, blocks, (ULONG)size, NULL, NULL, 0, blocks, (ULONG)size, &written,
                  0);
}

void winzipaes_mac_update(struct winzipaes_keys *keys, const uint8_t *data, size_t size)
{
    while (size > 0) {
        ULONG part = size > 0x40000000u ? 0x40000000u : (ULONG)size;
        BCryptHashData(keys->mac, (PUCHAR)data, part, 0);
        data += part;
        size -= part;
    }
}

void winzipaes_mac_digest(struct winzipaes_keys *keys, uint8_t digest[WINZIPAES_DIGEST_BYTES])
{
    memset(digest, 0, WINZIPAES_DIGEST_BYTES);
    BCryptFinishHash(keys->mac, digest, WINZIPAES_DIGEST_BYTES, 0);
}

void winzipaes_release_keys(struct winzipaes_keys *keys)
{
    if (keys->cipher != NULL)
        BCryptDestroyKey(keys->cipher);
    if (keys->mac != NULL)
        BCryptDestroyHash(keys->mac);
    keys->cipher = NULL;
    keys->mac = NULL;
}
