/*
 * Recognises a backup's manifest entry by two tests, the entry name's pattern and the opening
 * bytes of its data, and manifestentry_find scans every entry and keeps the last one that passes
 * both. The data test extracts through the keep_head callback into a 64-byte struct head, which
 * asks the reader to stop once full, so a large entry is not read to its end.
 */
#include "manifestentry.h"

#include <string.h>

static const char kFolderName[] = ".vaultwise/manifest";
static const char kFirstLine[] = "Vaultwise manifest ";

/* What is kept of an entry's data: enough for the first line. */
struct head
{
    unsigned char bytes[64];
    size_t size;
};

/* Keeps the first bytes, then stops the extraction. */
static int keep_head(void *context, const unsigned char *data, size_t size)
{
    struct head *head = (struct head *)context;
    /* room reaches 0 once the head is full, so later chunks copy nothing; e.g. chunks of 40 and 40
       bytes take 40, then 24. */
    size_t room = sizeof head->bytes - head->size;
    size_t take = size < room ? size : room;
    memcpy(head->bytes + head->size, data, take);
    head->size += take;
    return head->size == sizeof head->bytes ? 1 : 0;
}

int manifestentry_has_name(const char *name, size_t length)
{
    /* sizeof counts the terminating zero, which the name bytes do not carry. */
    const size_t base = sizeof kFolderName - 1;
    if (length < base || memcmp(name, kFolderName, base) != 0)
        return 0;
    if (length == base)
        return 1;
    /* "-" and a number of 2 or more, without leading zeros. */
    if (length < base + 2 || name[base] != '-' || name[base + 1] == '0')
        return 0;
    for (size_t i = base + 1; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
    }
    /* The loop has checked digits only; this excludes the lone "1", so "-2" to "-9" and "-10" pass
       while "-1" and "-05" do not. */
    return length > base + 2 || name[base + 1] >= '2';
}

int manifestentry_has_first_line(const unsigned char *bytes, size_t length)
{
    const size_t prefix = sizeof kFirstLine - 1;
    if (length < prefix || memcmp(bytes, kFirstLine, prefix) != 0)
        return 0;
    size_t i = prefix;
    while (i < length && bytes[i] >= '0' && bytes[i] <= '9')
        ++i;
    return i > prefix && (i == length || bytes[i] == '\n');
}

int manifestentry_is_candidate(struct zipreader *archive, const struct zipreader_entry *entry)
{
    if (!manifestentry_has_name((const char *)entry->name, entry->name_length))
        return 0;
    struct head head;
    head.size = 0;
    int status = zipreader_extract(archive, entry, keep_head, &head);
    /* A full head stops the extraction early; that is no read error. */
    if (status != ZIPREADER_OK && head.size < sizeof head.bytes)
        return 0;
    return manifestentry_has_first_line(head.bytes, head.size);
}

int64_t manifestentry_find(struct zipreader *archive)
{
    int64_t found = -1;
    const struct zipreader_entry *entry = NULL;
    /* Rewinding first lets the scan see every entry whatever the reader's position was. */
    zipreader_rewind(archive);
    while (zipreader_next(archive, &entry) == ZIPREADER_OK) {
        /* Each later candidate overwrites found, so the last one wins. */
        if (manifestentry_is_candidate(archive, entry))
            found = (int64_t)entry->index;
    }
    zipreader_rewind(archive);
    return found;
}
