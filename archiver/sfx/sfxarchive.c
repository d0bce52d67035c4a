#include "sfxarchive.h"

#include "aescipher.h"

#include <string.h>

/* The encrypted entries a password is checked against at most. */
#define PASSWORD_CHECKS 16

struct zipreader *sfx_open_archive(const char *path)
{
    struct zipreader *archive = NULL;
    if (zipreader_open_path(&archive, path, NULL, 0) != ZIPREADER_OK)
        return NULL;
    if (zipreader_add_cipher(archive, aes_cipher()) != ZIPREADER_OK) {
        zipreader_close(archive);
        return NULL;
    }
    return archive;
}

/* Moves to the next encrypted entry: ZIPREADER_OK with `*entry` set,
   ZIPREADER_END when there is none, or an error. */
static int next_encrypted(struct zipreader *archive, const struct zipreader_entry **entry)
{
    int status;
    while ((status = zipreader_next(archive, entry)) == ZIPREADER_OK && !(*entry)->encrypted) {
    }
    return status;
}

int sfx_needs_password(struct zipreader *archive)
{
    const struct zipreader_entry *entry = NULL;
    int status = next_encrypted(archive, &entry);
    zipreader_rewind(archive);
    return status == ZIPREADER_OK ? 1 : status == ZIPREADER_END ? 0 : status;
}

int sfx_try_password(struct zipreader *archive, const char *password)
{
    int status = zipreader_set_password(archive, password, strlen(password));
    /* A wrong password passes one ZipCrypto header in 256 (one check byte),
       so the headers of several entries are checked, each with its own
       random bytes. */
    for (int checked = 0; status == ZIPREADER_OK && checked < PASSWORD_CHECKS; ++checked) {
        const struct zipreader_entry *entry = NULL;
        int found = next_encrypted(archive, &entry);
        if (found == ZIPREADER_END)
            break;
        status = found == ZIPREADER_OK ? zipreader_check_password(archive, entry) : found;
    }
    zipreader_rewind(archive);
    return status;
}

void sfx_count(struct zipreader *archive, uint64_t *entries, uint64_t *bytes)
{
    *entries = 0;
    *bytes = 0;
    const struct zipreader_entry *entry = NULL;
    while (zipreader_next(archive, &entry) == ZIPREADER_OK) {
        ++*entries;
        *bytes += entry->uncompressed_size;
    }
    zipreader_rewind(archive);
}
