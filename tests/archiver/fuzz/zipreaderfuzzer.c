/* The libFuzzer target of the archive reader: each input is an archive in
   memory, opened, listed and read entry by entry with a password (the seed
   archives that are encrypted use it, so the decryption is reached too). */

#include "zipreader.h"

#include <string.h>

#define MAX_ENTRIES 256

struct memory
{
    const uint8_t *data;
    size_t size;
};

static int64_t read_memory(void *context, uint64_t offset, void *buffer, size_t size)
{
    const struct memory *memory = context;
    if (offset >= memory->size)
        return 0;
    size_t available = memory->size - (size_t)offset;
    size_t part = size < available ? size : available;
    memcpy(buffer, memory->data + offset, part);
    return (int64_t)part;
}

static int discard(void *context, const unsigned char *data, size_t size)
{
    (void)context;
    (void)data;
    (void)size;
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    struct memory memory = {data, size};
    struct zipreader_source source = {read_memory, &memory, size, NULL};
    struct zipreader *reader = NULL;
    char detail[128];
    if (zipreader_open_source(&reader, &source, detail, sizeof detail) != ZIPREADER_OK)
        return 0;
    zipreader_set_password(reader, "pw", 2);
    const struct zipreader_entry *entry = NULL;
    for (int i = 0; i < MAX_ENTRIES && zipreader_next(reader, &entry) == ZIPREADER_OK; ++i) {
        zipreader_check_password(reader, entry);
        zipreader_extract(reader, entry, discard, NULL);
        zipreader_error_text(zipreader_extract(reader, entry, NULL, NULL));
    }
    zipreader_error_detail(reader);
    zipreader_close(reader);
    return 0;
}
