#pragma once

/*
 * What WinZip AES takes from the system's cryptography, one implementation
 * per system: Nettle (winzipaesnettle.c) and Windows' BCrypt
 * (winzipaesbcrypt.c). Used by winzipaes.c only.
 */

#include "winzipaes.h"

#include <stddef.h>
#include <stdint.h>

#define WINZIPAES_DIGEST_BYTES 20

/* PBKDF2 with HMAC-SHA1: `size` bytes into `derived`. 0 or -1. */
int winzipaes_derive(const uint8_t *password, size_t password_length, const uint8_t *salt,
                     size_t salt_length, unsigned iterations, uint8_t *derived, size_t size);
/* Sets the AES-256 key for encryption and the HMAC-SHA1 key (both 32 bytes).
   0, or -1 with nothing left to release. */
int winzipaes_set_keys(struct winzipaes_keys *keys, const uint8_t *cipher_key,
                       const uint8_t *mac_key);
/* Encrypts whole blocks in place with AES (each block on its own). */
void winzipaes_encrypt_blocks(struct winzipaes_keys *keys, uint8_t *blocks, size_t size);
void winzipaes_mac_update(struct winzipaes_keys *keys, const uint8_t *data, size_t size);
/* The HMAC of everything added so far. */
void winzipaes_mac_digest(struct winzipaes_keys *keys, uint8_t digest[WINZIPAES_DIGEST_BYTES]);
/* Releases what winzipaes_set_keys made; harmless on cleared keys. */
void winzipaes_release_keys(struct winzipaes_keys *keys);
