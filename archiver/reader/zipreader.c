/* MinGW's printf, so that %llu reads as in C99. */
#ifdef _WIN32
#define __USE_MINGW_ANSI_STDIO 1
#endif

#include "zipreader.h"

#include "zipcrypto.h"
#include "zipfilesource.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* Record signatures and fixed sizes (PKWARE APPNOTE). */
#define LOCAL_SIGNATURE 0x04034b50u
#define CENTRAL_SIGNATURE 0x02014b50u
#define END_SIGNATURE 0x06054b50u
#define ZIP64_END_SIGNATURE 0x06064b50u
#define ZIP64_LOCATOR_SIGNATURE 0x07064b50u
/* Fixed sizes of each record, not counting the name, extra field and comment that follow it. */
#define LOCAL_BYTES 30
#define CENTRAL_BYTES 46
#define END_BYTES 22
#define ZIP64_END_BYTES 56
#define ZIP64_LOCATOR_BYTES 20
/* A comment length is a 16-bit field, so the end record starts within the last 22 + 65535 bytes of
   the file. */
#define MAX_COMMENT 0xffff
/* Extra field tags. */
#define EXTRA_ZIP64 0x0001
#define EXTRA_TIMESTAMP 0x5455
#define EXTRA_AES 0x9901

/* Large enough for the end of an archive (the end record and the longest
   comment) and for any name or extra field. */
#define BUFFER_BYTES (128 * 1024)
/* One more than the largest 16-bit name length, so the name buffer holds any name. */
#define NAME_BYTES 0x10000
#define DETAIL_BYTES 256
/* Caps only the ciphers added by the caller. The built-in ZipCrypto cipher is tried after them and
   does not count toward this limit. */
#define MAX_CIPHERS 4

/* The state of an open archive. The source is taken over at open and closed by zipreader_close.
   One entry struct and its name buffer are reused for each entry. */
struct zipreader
{
    struct zipreader_source source;
    /* How many bytes lie in front of the ZIP whose recorded offsets count from its own start. It
       is added to every recorded offset. */
    uint64_t shift;
    uint64_t directory_start;
    uint64_t directory_end;
    uint64_t entry_count;
    uint64_t next_index;
    /* File position of the next central header, from directory_start up to directory_end. */
    uint64_t cursor;
    /* Refilled by each zipreader_next. The pointer handed out stays the same, but its contents and
       name change with every call. */
    struct zipreader_entry entry;
    /* Set only after zipreader_next succeeds. open_data refuses to work without it. */
    int has_entry;
    unsigned char *name;
    /* General read buffer, holding the end of the archive, extra fields, encryption headers and
       trailers, and chunks of entry data in turn. */
    unsigned char *input;
    /* Output of inflate. read_local_header also borrows it to hold the local name for comparison. */
    unsigned char *output;
    /* A private copy of the password, wiped before it is freed. */
    unsigned char *password;
    size_t password_length;
    const struct zipreader_cipher *ciphers[MAX_CIPHERS];
    size_t cipher_count;
    zipreader_inflate_whole whole_inflate;
    void *whole_context;
    /* Largest packed plus unpacked size that is inflated whole through whole_inflate. It is 0 when
       no inflater is set. */
    uint64_t whole_limit;
    /* Message for the most recent failure, written by fail. */
    char detail[DETAIL_BYTES];
};

/* The stretch of an entry's data between its encryption header and trailer,
   with the cipher that decrypts it (none for a plain entry). */
struct entry_data
{
    /* After open_data, start and end bound only the payload, without the encryption header and
       trailer. */
    uint64_t start;
    uint64_t end;
    const struct zipreader_cipher *cipher;
    /* Whatever cipher init produced. release_data frees it. */
    void *state;
    size_t trailer_size;
};

/* ZIP fields are little-endian. These helpers read them byte by byte, so host byte order and
   alignment do not matter. */
static uint16_t le16(const unsigned char *p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

static uint32_t le32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint64_t le64(const unsigned char *p)
{
    return (uint64_t)le32(p) | (uint64_t)le32(p + 4) << 32;
}

/* Formats the message into detail, cut at 256 bytes, and returns status unchanged, so callers can
   write return fail(...). */
static int fail(struct zipreader *reader, int status, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reader->detail, sizeof reader->detail, format, arguments);
    va_end(arguments);
    return status;
}

/* Whether [offset, offset + size) lies within the source. */
static int within(const struct zipreader *reader, uint64_t offset, uint64_t size)
{
    /* offset is tested first so the subtraction cannot wrap. offset + size is never computed, so
       it cannot overflow. For a 100-byte source, offset 90 passes with size 10 and fails with size
       11. */
    return offset <= reader->source.size && size <= reader->source.size - offset;
}

/* Reads exactly `size` bytes at `offset`; a stretch beyond the end of the
   source is a truncated archive. */
static int read_exact(struct zipreader *reader, uint64_t offset, void *buffer, size_t size,
                      const char *what)
{
    if (!within(reader, offset, size))
        return fail(reader, ZIPREADER_ERROR_TRUNCATED,
                    "%s at offset %llu (%llu bytes) lies beyond the end of the file (%llu bytes)",
                    what, (unsigned long long)offset, (unsigned long long)size,
                    (unsigned long long)reader->source.size);
    /* Reads of zero bytes, such as an empty name or extra field, never call the source. */
    int64_t got =
        size == 0 ? 0 : reader->source.read_at(reader->source.context, offset, buffer, size);
    if (got < 0)
        return fail(reader, ZIPREADER_ERROR_IO, "cannot read %s at offset %llu", what,
                    (unsigned long long)offset);
    /* A short read means the file ended earlier than the size the source reported at open. */
    if ((uint64_t)got != size)
        return fail(reader, ZIPREADER_ERROR_TRUNCATED, "the file ends inside %s at offset %llu",
                    what, (unsigned long long)offset);
    return ZIPREADER_OK;
}

/* The end of central directory record: the last one in the file whose
   comment reaches exactly to the end, else the last whose comment fits. */
static int find_end_record(struct zipreader *reader, uint64_t *position, unsigned char *record)
{
    uint64_t size = reader->source.size;
    /* Reads the last 22 + 65535 bytes, or the whole file when it is smaller. For a 1000-byte file
       tail is 1000, and the read below starts at offset 0. */
    size_t tail = size < END_BYTES + MAX_COMMENT ? (size_t)size : END_BYTES + MAX_COMMENT;
    int status = read_exact(reader, size - tail, reader->input, tail, "the end of the archive");
    if (status != ZIPREADER_OK)
        return status;
    size_t fitting = (size_t)-1;
    /* Scans backward from the last place a full 22-byte record fits. With tail 100, i runs from 78
       down to 0. A tail shorter than 22 bytes is not scanned at all. */
    for (size_t i = tail >= END_BYTES ? tail - END_BYTES + 1 : 0; i-- > 0;) {
        const unsigned char *p = reader->input + i;
        if (le32(p) != END_SIGNATURE)
            continue;
        /* Where this record's comment would end. An exact fit with the end of the file wins at
           once. Otherwise the first one found going backward, which is the one nearest the end, is
           kept. A signature inside a comment can look like a record, which is why the exact fit is
           preferred. */
        size_t end = i + END_BYTES + le16(p + 20);
        if (end == tail) {
            fitting = i;
            break;
        }
        /* A record whose comment length runs past the end of the file is passed over. */
        if (end < tail && fitting == (size_t)-1)
            fitting = i;
    }
    if (fitting == (size_t)-1) {
        unsigned char start[4];
        /* A file that starts with a local header but has no end record is reported as truncated
           rather than as not being a ZIP. */
        if (size >= 4 && read_exact(reader, 0, start, 4, "the start") == ZIPREADER_OK &&
            le32(start) == LOCAL_SIGNATURE)
            return fail(reader, ZIPREADER_ERROR_TRUNCATED,
                        "the archive has no end of central directory record: it was cut short");
        return fail(reader, ZIPREADER_ERROR_NOT_ZIP,
                    "no end of central directory record was found");
    }
    memcpy(record, reader->input + fitting, END_BYTES);
    *position = size - tail + fitting;
    return ZIPREADER_OK;
}

/* The Zip64 end record named by the locator in front of the end record. Its
   recorded offset counts from the start of the file or of the ZIP; when
   nothing is found there, the record is looked for right in front of the
   locator. */
static int read_zip64_end(struct zipreader *reader, uint64_t locator_position,
                          const unsigned char *locator, uint64_t *position, unsigned char *record)
{
    /* Locator bytes 4 to 7 name the disk holding the Zip64 end record. Bytes 16 to 19 give the
       total number of disks. Only disk 0, with a total of 0 or 1 disks, is accepted. */
    if (le32(locator + 4) != 0 || le32(locator + 16) > 1)
        return fail(reader, ZIPREADER_ERROR_MULTIPLE_DISKS, "the archive spans several disks");
    /* The first candidate is the recorded offset. The second lies 56 bytes in front of the
       locator, which covers offsets that count from the start of a ZIP placed after other data. */
    uint64_t candidates[2] = {le64(locator + 8), 0};
    size_t count = 1;
    if (locator_position >= ZIP64_END_BYTES)
        candidates[count++] = locator_position - ZIP64_END_BYTES;
    for (size_t i = 0; i < count; ++i) {
        uint64_t at = candidates[i];
        /* A candidate that lies past the locator, or would overlap it, is skipped. */
        if (at > locator_position || locator_position - at < ZIP64_END_BYTES)
            continue;
        /* A read failure gives BAD_HEADER, while detail keeps the message from read_exact. */
        if (read_exact(reader, at, record, ZIP64_END_BYTES, "the Zip64 end record") != ZIPREADER_OK)
            return ZIPREADER_ERROR_BAD_HEADER;
        if (le32(record) == ZIP64_END_SIGNATURE) {
            *position = at;
            return ZIPREADER_OK;
        }
    }
    return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                "the Zip64 end of central directory record is missing");
}

/* Reads where the central directory is, how many entries it holds, and by
   how much the recorded offsets are shifted: the directory ends where the
   (Zip64) end record begins, so data in front of a ZIP whose offsets count
   from its own start shows as the difference. */
static int read_directory_location(struct zipreader *reader)
{
    unsigned char end[END_BYTES] = {0};
    uint64_t end_position = 0;
    int status = find_end_record(reader, &end_position, end);
    if (status != ZIPREADER_OK)
        return status;
    /* End record fields: entries in total at byte 10, directory size at byte 12, directory offset
       at byte 16. */
    uint64_t count = le16(end + 10);
    uint64_t size = le32(end + 12);
    uint64_t offset = le32(end + 16);
    uint64_t record_position = end_position;
    unsigned char locator[ZIP64_LOCATOR_BYTES] = {0};
    /* Zip64 is looked for only when 20 bytes precede the end record. If the locator cannot be read
       or has no signature, the 32-bit values stand. */
    if (end_position >= ZIP64_LOCATOR_BYTES &&
        read_exact(reader, end_position - ZIP64_LOCATOR_BYTES, locator, sizeof locator,
                   "the Zip64 locator") == ZIPREADER_OK &&
        le32(locator) == ZIP64_LOCATOR_SIGNATURE) {
        unsigned char record[ZIP64_END_BYTES] = {0};
        status = read_zip64_end(reader, end_position - ZIP64_LOCATOR_BYTES, locator,
                                &record_position, record);
        if (status != ZIPREADER_OK)
            return status;
        /* Zip64 end record fields: this disk at 16, the directory's disk at 20, entries on this
           disk at 24 and in total at 32, then size at 40 and offset at 48. */
        if (le32(record + 16) != 0 || le32(record + 20) != 0 ||
            le64(record + 24) != le64(record + 32))
            return fail(reader, ZIPREADER_ERROR_MULTIPLE_DISKS, "the archive spans several disks");
        count = le64(record + 32);
        size = le64(record + 40);
        offset = le64(record + 48);
    } else if (le16(end + 4) != 0 || le16(end + 6) != 0 || le16(end + 8) != le16(end + 10)) {
        return fail(reader, ZIPREADER_ERROR_MULTIPLE_DISKS, "the archive spans several disks");
    }
    /* The directory must end at or before the (Zip64) end record. Both tests are written so they
       cannot wrap. */
    if (offset > record_position || size > record_position - offset)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "the central directory (offset %llu, %llu bytes) does not end before its "
                    "end record at %llu",
                    (unsigned long long)offset, (unsigned long long)size,
                    (unsigned long long)record_position);
    /* Each central header is at least 46 bytes long. A 460-byte directory can therefore hold no
       more than 10 entries, which stops a huge count early. */
    if (count > size / CENTRAL_BYTES)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "%llu entries cannot fit in a central directory of %llu bytes",
                    (unsigned long long)count, (unsigned long long)size);
    /* Example: end record at 1100, directory at recorded offset 0 with 100 bytes. shift is 1000,
       and the directory is read from 1000 to 1100. */
    reader->shift = record_position - (offset + size);
    reader->directory_start = reader->shift + offset;
    reader->directory_end = reader->directory_start + size;
    reader->entry_count = count;
    return ZIPREADER_OK;
}

/* NULL is ignored. The source's own close callback runs before the buffers are freed, and the
   password is wiped first. */
void zipreader_close(struct zipreader *reader)
{
    if (reader == NULL)
        return;
    if (reader->source.close != NULL)
        reader->source.close(reader->source.context);
    if (reader->password != NULL)
        memset(reader->password, 0, reader->password_length);
    free(reader->password);
    free(reader->name);
    free(reader->input);
    free(reader->output);
    free(reader);
}

static void copy_detail(char *detail, size_t detail_size, const char *text)
{
    if (detail != NULL && detail_size > 0)
        snprintf(detail, detail_size, "%s", text);
}

/* Takes over source: it is closed on every failure, directly when calloc fails and through
   zipreader_close otherwise. *result is set only on success. detail receives the failure message,
   or an empty string on success. */
int zipreader_open_source(struct zipreader **result, const struct zipreader_source *source,
                          char *detail, size_t detail_size)
{
    *result = NULL;
    copy_detail(detail, detail_size, "");
    struct zipreader *reader = calloc(1, sizeof *reader);
    if (reader == NULL) {
        if (source->close != NULL)
            source->close(source->context);
        copy_detail(detail, detail_size, zipreader_error_text(ZIPREADER_ERROR_NO_MEMORY));
        return ZIPREADER_ERROR_NO_MEMORY;
    }
    reader->source = *source;
    reader->name = malloc(NAME_BYTES);
    reader->input = malloc(BUFFER_BYTES);
    reader->output = malloc(BUFFER_BYTES);
    int status = ZIPREADER_ERROR_NO_MEMORY;
    if (reader->name != NULL && reader->input != NULL && reader->output != NULL) {
        status = read_directory_location(reader);
        /* On success reader->detail is still empty, because calloc zeroed it. */
        copy_detail(detail, detail_size, reader->detail);
    } else {
        copy_detail(detail, detail_size, zipreader_error_text(status));
    }
    if (status != ZIPREADER_OK) {
        zipreader_close(reader);
        return status;
    }
    /* Puts the cursor at the start of the directory, so the first zipreader_next reads entry 0. */
    zipreader_rewind(reader);
    reader->detail[0] = '\0';
    *result = reader;
    return ZIPREADER_OK;
}

static int open_failed(int status, const char *what, char *detail, size_t detail_size)
{
    /* errno is cleared before the source is made. A nonzero value here therefore comes from the
       failing system call, and is more precise than the generic text. */
    const char *reason = errno != 0 ? strerror(errno) : zipreader_error_text(status);
    if (detail != NULL && detail_size > 0)
        snprintf(detail, detail_size, "%s: %s", what, reason);
    return status;
}

int zipreader_open_fd(struct zipreader **reader, int fd, char *detail, size_t detail_size)
{
    *reader = NULL;
    struct zipreader_source source;
    errno = 0;
    /* The descriptor is not owned: neither a failure here nor zipreader_close closes it, so the
       caller keeps it. */
    int status = zipfilesource_from_fd(&source, fd, 0);
    if (status != ZIPREADER_OK)
        return open_failed(status, "cannot read the file", detail, detail_size);
    return zipreader_open_source(reader, &source, detail, detail_size);
}

int zipreader_open_path(struct zipreader **reader, const char *path, char *detail,
                        size_t detail_size)
{
    *reader = NULL;
    struct zipreader_source source;
    errno = 0;
    int status = zipfilesource_from_path(&source, path);
    if (status != ZIPREADER_OK)
        return open_failed(status, "cannot open the file", detail, detail_size);
    return zipreader_open_source(reader, &source, detail, detail_size);
}

uint64_t zipreader_entry_count(const struct zipreader *reader)
{
    return reader->entry_count;
}

uint64_t zipreader_offset_shift(const struct zipreader *reader)
{
    return reader->shift;
}

/* The next zipreader_next starts again at entry 0. Clearing has_entry keeps the old entry from
   being extracted. */
void zipreader_rewind(struct zipreader *reader)
{
    reader->cursor = reader->directory_start;
    reader->next_index = 0;
    reader->has_entry = 0;
}

/* Takes the next 8 bytes of a Zip64 extra field for a value the fixed
   header marks as too large for it. */
static int take_zip64_value(struct zipreader *reader, const unsigned char *field, size_t length,
                            size_t *at, uint64_t *value, size_t width)
{
    /* Only a value whose fixed field is all ones appears in the Zip64 field, and unmarked values
       take no bytes. If only the compressed size is 0xffffffff, the first 8 bytes of the field are
       that size. */
    if (*value != (width == 4 ? 0xffffffffu : 0xffffu))
        return ZIPREADER_OK;
    /* Width 4 is a 32-bit field widened to 8 bytes. Width 2, the disk number, is widened to 4
       bytes. */
    size_t bytes = width == 4 ? 8 : 4;
    /* *at never exceeds length, so this subtraction cannot wrap. */
    if (length - *at < bytes)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "the Zip64 extra field of entry %llu is too short",
                    (unsigned long long)reader->entry.index);
    *value = bytes == 8 ? le64(field + *at) : le32(field + *at);
    *at += bytes;
    return ZIPREADER_OK;
}

/* The values are taken in their fixed order: uncompressed size, compressed size, offset, disk. */
static int read_zip64_field(struct zipreader *reader, const unsigned char *field, size_t length,
                            uint64_t *offset, uint64_t *disk)
{
    struct zipreader_entry *entry = &reader->entry;
    size_t at = 0;
    int status = take_zip64_value(reader, field, length, &at, &entry->uncompressed_size, 4);
    if (status == ZIPREADER_OK)
        status = take_zip64_value(reader, field, length, &at, &entry->compressed_size, 4);
    if (status == ZIPREADER_OK)
        status = take_zip64_value(reader, field, length, &at, offset, 4);
    if (status == ZIPREADER_OK)
        status = take_zip64_value(reader, field, length, &at, disk, 2);
    return status;
}

static void read_timestamp_field(struct zipreader_entry *entry, const unsigned char *field,
                                 size_t length)
{
    /* Bit 0 of the flags byte says a modification time follows, as the 4 bytes right after the
       flags byte. Shorter fields are ignored. */
    if (length >= 5 && (field[0] & 1)) {
        entry->has_mtime = 1;
        entry->mtime = (int32_t)le32(field + 1);
    }
}

static void read_aes_field(struct zipreader_entry *entry, const unsigned char *field, size_t length)
{
    /* The field holds a 2-byte version, the bytes 'A' 'E', a strength byte, then the real
       compression method at byte 5. Only an AES-method entry takes that method as data_method. */
    if (length >= 7 && field[2] == 'A' && field[3] == 'E') {
        entry->aes_version = le16(field);
        entry->aes_strength = field[4];
        if (entry->method == ZIPREADER_METHOD_AES)
            entry->data_method = le16(field + 5);
    }
}

/* The extra fields of a central header. A field that runs past the end is
   ignored (some writers pad with bytes that are no field); the values the
   fixed header leaves to the Zip64 field must be there. */
static int read_extra_fields(struct zipreader *reader, const unsigned char *extra, size_t length,
                             uint64_t *offset, uint64_t *disk)
{
    struct zipreader_entry *entry = &reader->entry;
    int zip64_seen = 0;
    size_t at = 0;
    /* Fewer than 4 remaining bytes cannot hold a tag and a size, so they are ignored. */
    while (length - at >= 4) {
        unsigned tag = le16(extra + at);
        size_t size = le16(extra + at + 2);
        at += 4;
        /* Parsing stops at the first field that overruns. Values read before it are kept. */
        if (size > length - at)
            break;
        const unsigned char *field = extra + at;
        /* Only the first Zip64 field counts. Any later one is skipped. */
        if (tag == EXTRA_ZIP64 && !zip64_seen) {
            zip64_seen = 1;
            int status = read_zip64_field(reader, field, size, offset, disk);
            if (status != ZIPREADER_OK)
                return status;
        } else if (tag == EXTRA_TIMESTAMP) {
            read_timestamp_field(entry, field, size);
        } else if (tag == EXTRA_AES) {
            read_aes_field(entry, field, size);
        }
        at += size;
    }
    return ZIPREADER_OK;
}

static int read_central_header(struct zipreader *reader)
{
    struct zipreader_entry *entry = &reader->entry;
    unsigned char header[CENTRAL_BYTES];
    uint64_t index = reader->next_index;
    /* cursor never passes directory_end, so this subtraction cannot wrap. */
    if (reader->directory_end - reader->cursor < CENTRAL_BYTES)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "the central directory ends before entry %llu", (unsigned long long)index);
    int status = read_exact(reader, reader->cursor, header, sizeof header, "a central header");
    if (status != ZIPREADER_OK)
        return status;
    if (le32(header) != CENTRAL_SIGNATURE)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "central header %llu at offset %llu has no signature",
                    (unsigned long long)index, (unsigned long long)reader->cursor);
    size_t name_length = le16(header + 28);
    size_t extra_length = le16(header + 30);
    size_t comment_length = le16(header + 32);
    /* Computed in 64 bits. At most 46 + 3 × 65535 bytes. */
    uint64_t total = CENTRAL_BYTES + (uint64_t)name_length + extra_length + comment_length;
    if (reader->directory_end - reader->cursor < total)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "central header %llu runs past the end of the central directory",
                    (unsigned long long)index);
    /* The name goes into the name buffer, which any 16-bit length fits. The extra field goes into
       input, which is larger than any extra field. */
    status = read_exact(reader, reader->cursor + CENTRAL_BYTES, reader->name, name_length,
                        "an entry name");
    if (status == ZIPREADER_OK)
        status = read_exact(reader, reader->cursor + CENTRAL_BYTES + name_length, reader->input,
                            extra_length, "an extra field");
    if (status != ZIPREADER_OK)
        return status;

    /* Cleared so that fields set only by some entries, such as mtime, unix_mode and the AES
       values, do not carry over from the previous entry. */
    memset(entry, 0, sizeof *entry);
    entry->index = index;
    entry->name = reader->name;
    entry->name_length = name_length;
    entry->version_made_by = le16(header + 4);
    entry->version_needed = le16(header + 6);
    entry->flags = le16(header + 8);
    entry->utf8 = (entry->flags & ZIPREADER_FLAG_UTF8) != 0;
    entry->encrypted = (entry->flags & ZIPREADER_FLAG_ENCRYPTED) != 0;
    entry->method = le16(header + 10);
    /* Starts as the recorded method. An AES extra field may replace it with the real method. */
    entry->data_method = entry->method;
    entry->dos_time = le16(header + 12);
    entry->dos_date = le16(header + 14);
    entry->crc32 = le32(header + 16);
    entry->compressed_size = le32(header + 20);
    entry->uncompressed_size = le32(header + 24);
    entry->external_attributes = le32(header + 38);
    /* The host system is in the high byte of version made by. Unix hosts keep the mode in the high
       16 bits of the external attributes. */
    if ((entry->version_made_by >> 8) == ZIPREADER_HOST_UNIX)
        entry->unix_mode = entry->external_attributes >> 16;
    uint64_t disk = le16(header + 34);
    uint64_t offset = le32(header + 42);
    /* Zip64 values replace the all-ones placeholders in the entry's sizes and in the local offset
       and disk. */
    status = read_extra_fields(reader, reader->input, extra_length, &offset, &disk);
    if (status != ZIPREADER_OK)
        return status;
    if (disk != 0)
        return fail(reader, ZIPREADER_ERROR_MULTIPLE_DISKS, "entry %llu lies on disk %llu",
                    (unsigned long long)index, (unsigned long long)disk);
    /* Keeps offset + shift from wrapping. */
    if (offset > UINT64_MAX - reader->shift)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER, "entry %llu has an impossible offset",
                    (unsigned long long)index);
    entry->local_header_offset = offset + reader->shift;
    /* cursor and next_index move only on success. After a failure, the next call reads the same
       header again. */
    reader->cursor += total;
    reader->next_index = index + 1;
    return ZIPREADER_OK;
}

/* Returns ZIPREADER_END after entry_count entries, but only if their headers used up the directory
   exactly. Leftover bytes are an error. Calls after the end keep returning ZIPREADER_END. */
int zipreader_next(struct zipreader *reader, const struct zipreader_entry **entry)
{
    *entry = NULL;
    /* Cleared first, so a failed read leaves no current entry to extract. */
    reader->has_entry = 0;
    if (reader->next_index == reader->entry_count) {
        if (reader->cursor != reader->directory_end)
            return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                        "the central directory holds more than its %llu entries",
                        (unsigned long long)reader->entry_count);
        return ZIPREADER_END;
    }
    int status = read_central_header(reader);
    if (status != ZIPREADER_OK)
        return status;
    reader->has_entry = 1;
    *entry = &reader->entry;
    return ZIPREADER_OK;
}

int zipreader_set_password(struct zipreader *reader, const void *password, size_t length)
{
    /* An empty password is still stored, with a 1-byte buffer, so it counts as set for encrypted
       entries. When allocation fails, the old password stays. */
    unsigned char *copy = malloc(length > 0 ? length : 1);
    if (copy == NULL)
        return ZIPREADER_ERROR_NO_MEMORY;
    if (length > 0)
        memcpy(copy, password, length);
    if (reader->password != NULL)
        memset(reader->password, 0, reader->password_length);
    free(reader->password);
    reader->password = copy;
    reader->password_length = length;
    return ZIPREADER_OK;
}

/* Ciphers are tried in the order added, before ZipCrypto. Only the pointer is kept, so the cipher
   must outlive the reader. */
int zipreader_add_cipher(struct zipreader *reader, const struct zipreader_cipher *cipher)
{
    if (reader->cipher_count == MAX_CIPHERS)
        return ZIPREADER_ERROR_USAGE;
    reader->ciphers[reader->cipher_count++] = cipher;
    return ZIPREADER_OK;
}

static const struct zipreader_cipher *find_cipher(const struct zipreader *reader,
                                                  const struct zipreader_entry *entry)
{
    for (size_t i = 0; i < reader->cipher_count; ++i) {
        /* The first cipher that claims the entry wins, so a cipher added earlier takes precedence
           over later ones. */
        if (reader->ciphers[i]->handles(entry))
            return reader->ciphers[i];
    }
    const struct zipreader_cipher *builtin = zipcrypto_cipher();
    return builtin->handles(entry) ? builtin : NULL;
}

/* Clears state, so it can be called again, or on data that open_data only zeroed. */
static void release_data(struct entry_data *data)
{
    if (data->cipher != NULL && data->state != NULL)
        data->cipher->release(data->state);
    data->state = NULL;
}

/* The local header must agree with the central one on the name and the
   method; it tells where the data starts. */
static int read_local_header(struct zipreader *reader, const struct zipreader_entry *entry,
                             uint64_t *data_start)
{
    unsigned char header[LOCAL_BYTES];
    int status =
        read_exact(reader, entry->local_header_offset, header, sizeof header, "a local header");
    if (status != ZIPREADER_OK)
        return status;
    if (le32(header) != LOCAL_SIGNATURE)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER, "no local header at offset %llu",
                    (unsigned long long)entry->local_header_offset);
    size_t name_length = le16(header + 26);
    size_t extra_length = le16(header + 28);
    if (le16(header + 8) != entry->method || name_length != entry->name_length)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "the local header does not match the central directory");
    uint64_t name_at = entry->local_header_offset + LOCAL_BYTES;
    /* The local name is read into output so it can be compared with the central name held in the
       name buffer. */
    status = read_exact(reader, name_at, reader->output, name_length, "a local name");
    if (status != ZIPREADER_OK)
        return status;
    if (memcmp(reader->output, entry->name, name_length) != 0)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "the local header's name differs from the central directory's");
    *data_start = name_at + name_length + extra_length;
    return ZIPREADER_OK;
}

/* Finds the entry's data and, for an encrypted entry, starts its cipher. */
static int open_data(struct zipreader *reader, const struct zipreader_entry *entry,
                     struct entry_data *data)
{
    memset(data, 0, sizeof *data);
    /* entry must be the pointer the last successful zipreader_next returned. */
    if (!reader->has_entry || entry != &reader->entry)
        return fail(reader, ZIPREADER_ERROR_USAGE, "no current entry");
    /* Tests data_method, so an AES entry is judged by the compression inside it. */
    if (entry->data_method != ZIPREADER_METHOD_STORED &&
        entry->data_method != ZIPREADER_METHOD_DEFLATED)
        return fail(reader, ZIPREADER_ERROR_UNSUPPORTED_METHOD, "compression method %u",
                    (unsigned)entry->data_method);
    uint64_t start = 0;
    int status = read_local_header(reader, entry, &start);
    if (status != ZIPREADER_OK)
        return status;
    /* The compressed size still includes any encryption header and trailer at this point. */
    if (!within(reader, start, entry->compressed_size))
        return fail(reader, ZIPREADER_ERROR_TRUNCATED,
                    "the data (%llu bytes at offset %llu) runs past the end of the file",
                    (unsigned long long)entry->compressed_size, (unsigned long long)start);
    data->start = start;
    data->end = start + entry->compressed_size;
    if (!entry->encrypted)
        return ZIPREADER_OK;
    data->cipher = find_cipher(reader, entry);
    if (data->cipher == NULL)
        return fail(reader, ZIPREADER_ERROR_UNSUPPORTED_ENCRYPTION, "unknown encryption");
    if (reader->password == NULL)
        return fail(reader, ZIPREADER_ERROR_NO_PASSWORD, "the entry is encrypted");
    size_t header_size = data->cipher->header_size(entry);
    data->trailer_size = data->cipher->trailer_size(entry);
    /* Header and trailer must each fit the input buffer, and the data must hold both. For
       ZipCrypto's 12-byte header, a compressed size of 11 fails here. */
    if (header_size > BUFFER_BYTES || data->trailer_size > BUFFER_BYTES ||
        entry->compressed_size < (uint64_t)header_size + data->trailer_size)
        return fail(reader, ZIPREADER_ERROR_BAD_HEADER,
                    "the encrypted data is shorter than its header");
    status = read_exact(reader, start, reader->input, header_size, "an encryption header");
    if (status != ZIPREADER_OK)
        return status;
    /* init may hand back state even when it fails. ZipCrypto allocates its keys before comparing
       the check byte, so release_data runs on failure. */
    status = data->cipher->init(&data->state, reader->password, reader->password_length, entry,
                                reader->input);
    if (status != ZIPREADER_OK) {
        release_data(data);
        return fail(reader, status, "%s", zipreader_error_text(status));
    }
    /* Narrows the stretch to the encrypted payload between header and trailer. */
    data->start += header_size;
    data->end -= data->trailer_size;
    return ZIPREADER_OK;
}

/* Runs every check extraction would make before reading data: current entry, method, local header,
   cipher and password. It then releases the cipher, so nothing is decrypted. An unencrypted entry
   gives ZIPREADER_OK. */
int zipreader_check_password(struct zipreader *reader, const struct zipreader_entry *entry)
{
    struct entry_data data;
    int status = open_data(reader, entry, &data);
    release_data(&data);
    return status;
}

/* The running totals of one extraction. */
struct output_state
{
    zipreader_write write;
    void *context;
    /* expected is the recorded uncompressed size. size and crc cover every byte delivered so far. */
    uint64_t expected;
    uint64_t size;
    uLong crc;
};

static int deliver(struct zipreader *reader, struct output_state *out, const unsigned char *data,
                   size_t size)
{
    /* Output past the recorded size is refused before the caller sees it. size never exceeds
       expected, so the subtraction cannot wrap. */
    if (size > out->expected - out->size)
        return fail(reader, ZIPREADER_ERROR_SIZE, "the data is longer than the %llu bytes recorded",
                    (unsigned long long)out->expected);
    out->size += size;
    out->crc = crc32(out->crc, data, (uInt)size);
    /* The bytes are counted in size and crc before write runs. A nonzero return from write stops
       the extraction. A NULL write only checks the data. */
    if (out->write != NULL && size > 0 && out->write(out->context, data, size) != 0)
        return fail(reader, ZIPREADER_ERROR_STOPPED, "stopped by the caller");
    return ZIPREADER_OK;
}

/* Inflates what `stream` holds as input; sets `*ended` at the end of the
   deflate stream. */
static int inflate_input(struct zipreader *reader, z_stream *stream, struct output_state *out,
                         int *ended)
{
    /* Runs while input remains, or while the last round filled the whole output buffer, since
       inflate may hold more output. */
    while (!*ended && (stream->avail_in > 0 || stream->avail_out == 0)) {
        stream->next_out = reader->output;
        stream->avail_out = BUFFER_BYTES;
        int result = inflate(stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR)
            return fail(reader, ZIPREADER_ERROR_NO_MEMORY, "no memory to inflate");
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return fail(reader, ZIPREADER_ERROR_BAD_DATA, "damaged compressed data (%s)",
                        stream->msg != NULL ? stream->msg : "inflate failed");
        /* Hands on whatever this round produced, which may be nothing. */
        int status = deliver(reader, out, reader->output, BUFFER_BYTES - stream->avail_out);
        if (status != ZIPREADER_OK)
            return status;
        *ended = result == Z_STREAM_END;
        /* Z_BUF_ERROR means inflate needs more input before it can go on. */
        if (result == Z_BUF_ERROR)
            break;
    }
    return ZIPREADER_OK;
}

void zipreader_set_whole_inflater(struct zipreader *reader, zipreader_inflate_whole inflate,
                                  void *context, uint64_t limit)
{
    reader->whole_inflate = inflate;
    reader->whole_context = context;
    /* Removing the inflater also zeroes the limit. */
    reader->whole_limit = inflate != NULL ? limit : 0;
}

/* Whether the entry is inflated whole in memory rather than streamed. */
static int inflates_whole(const struct zipreader *reader, const struct zipreader_entry *entry,
                          const struct entry_data *data)
{
    /* packed + uncompressed must not exceed the limit, tested without adding. With a limit of 64
       MiB and 10 MiB packed, 60 MiB unpacked is streamed instead. */
    uint64_t packed = data->end - data->start;
    return reader->whole_inflate != NULL && entry->data_method == ZIPREADER_METHOD_DEFLATED &&
           packed > 0 && entry->uncompressed_size > 0 && packed <= reader->whole_limit &&
           entry->uncompressed_size <= reader->whole_limit - packed;
}

/* Reads, decrypts and inflates the entry in two buffers, then hands the
   result on in pieces (so that a caller can stop between them). */
static int copy_whole(struct zipreader *reader, const struct zipreader_entry *entry,
                      struct entry_data *data, struct output_state *out)
{
    size_t packed = (size_t)(data->end - data->start);
    size_t size = (size_t)entry->uncompressed_size;
    unsigned char *in = malloc(packed);
    unsigned char *inflated = malloc(size);
    int status = ZIPREADER_OK;
    if (in == NULL || inflated == NULL)
        status = fail(reader, ZIPREADER_ERROR_NO_MEMORY, "no memory to inflate");
    for (size_t at = 0; status == ZIPREADER_OK && at < packed;) {
        /* Reads in pieces of 1 MiB (8 × BUFFER_BYTES). Each piece is decrypted in place and in
           order, as a stream cipher needs. */
        size_t part = packed - at < BUFFER_BYTES * 8 ? packed - at : BUFFER_BYTES * 8;
        status = read_exact(reader, data->start + at, in + at, part, "entry data");
        if (status == ZIPREADER_OK && data->cipher != NULL)
            data->cipher->decrypt(data->state, in + at, part);
        at += part;
    }
    /* A nonzero return from the inflater is reported as damaged data. */
    if (status == ZIPREADER_OK &&
        reader->whole_inflate(reader->whole_context, in, packed, inflated, size) != 0)
        status = fail(reader, ZIPREADER_ERROR_BAD_DATA,
                      "damaged compressed data, or not the %llu bytes recorded",
                      (unsigned long long)entry->uncompressed_size);
    free(in);
    for (size_t at = 0; status == ZIPREADER_OK && at < size;) {
        /* Delivered in 1 MiB pieces, so the size check and the caller's write can stop between
           pieces. */
        size_t part = size - at < BUFFER_BYTES * 8 ? size - at : BUFFER_BYTES * 8;
        status = deliver(reader, out, inflated + at, part);
        at += part;
    }
    free(inflated);
    return status;
}

static int copy_data(struct zipreader *reader, const struct zipreader_entry *entry,
                     struct entry_data *data, struct output_state *out)
{
    if (inflates_whole(reader, entry, data))
        return copy_whole(reader, entry, data, out);
    int deflated = entry->data_method == ZIPREADER_METHOD_DEFLATED;
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    /* -MAX_WBITS selects raw deflate, with no zlib header or trailer, as ZIP stores it. */
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return fail(reader, ZIPREADER_ERROR_NO_MEMORY, "no memory to inflate");
    /* Some writers store an empty file as deflated with no data at all. */
    int ended = !deflated || (data->start == data->end && entry->uncompressed_size == 0);
    int status = ZIPREADER_OK;
    uint64_t at = data->start;
    /* An empty stretch skips the loop. ended then decides whether the entry is complete. */
    while (status == ZIPREADER_OK && at < data->end) {
        size_t part = data->end - at < BUFFER_BYTES ? (size_t)(data->end - at) : BUFFER_BYTES;
        status = read_exact(reader, at, reader->input, part, "entry data");
        if (status != ZIPREADER_OK)
            break;
        at += part;
        if (data->cipher != NULL)
            data->cipher->decrypt(data->state, reader->input, part);
        if (!deflated) {
            status = deliver(reader, out, reader->input, part);
        } else if (ended) {
            status = fail(reader, ZIPREADER_ERROR_BAD_DATA,
                          "data follows the end of the compressed stream");
        } else {
            stream.next_in = reader->input;
            stream.avail_in = (uInt)part;
            /* avail_out 0 makes inflate_input's loop run at least once. */
            stream.avail_out = 0;
            status = inflate_input(reader, &stream, out, &ended);
            /* Input left over after the stream's end is extra data inside the entry. */
            if (status == ZIPREADER_OK && ended && stream.avail_in > 0)
                status = fail(reader, ZIPREADER_ERROR_BAD_DATA,
                              "data follows the end of the compressed stream");
        }
    }
    if (deflated)
        inflateEnd(&stream);
    /* All the data was read but the deflate stream never reached its end. */
    if (status == ZIPREADER_OK && !ended)
        status = fail(reader, ZIPREADER_ERROR_BAD_DATA, "the compressed data ends early");
    return status;
}

/* An AE-2 entry records no CRC: its authentication code stands for it. */
static int has_crc(const struct zipreader_entry *entry)
{
    /* Only method 99 with AES version 2 skips the CRC check. */
    return !(entry->method == ZIPREADER_METHOD_AES && entry->aes_version == 2);
}

int zipreader_extract(struct zipreader *reader, const struct zipreader_entry *entry,
                      zipreader_write write, void *context)
{
    struct entry_data data;
    int status = open_data(reader, entry, &data);
    if (status != ZIPREADER_OK) {
        release_data(&data);
        return status;
    }
    /* crc32(0, NULL, 0) gives zlib's starting CRC value. */
    struct output_state out = {write, context, entry->uncompressed_size, 0, crc32(0, NULL, 0)};
    status = copy_data(reader, entry, &data, &out);
    if (status == ZIPREADER_OK && data.cipher != NULL) {
        /* The trailer is read right after the payload. ZipCrypto's trailer is 0 bytes, so nothing
           is read and its finish always succeeds. */
        status = read_exact(reader, data.end, reader->input, data.trailer_size,
                            "an authentication code");
        if (status == ZIPREADER_OK &&
            data.cipher->finish(data.state, reader->input) != ZIPREADER_OK)
            status = fail(reader, ZIPREADER_ERROR_AUTHENTICATION,
                          "the data fails its authentication code");
    }
    release_data(&data);
    /* deliver only refuses output that is too long. This check catches output that is too short. */
    if (status == ZIPREADER_OK && out.size != entry->uncompressed_size)
        status = fail(reader, ZIPREADER_ERROR_SIZE, "%llu bytes instead of the %llu recorded",
                      (unsigned long long)out.size, (unsigned long long)entry->uncompressed_size);
    if (status == ZIPREADER_OK && has_crc(entry) && out.crc != entry->crc32)
        status = fail(reader, ZIPREADER_ERROR_CRC, "CRC %08lx instead of the %08lx recorded",
                      (unsigned long)out.crc, (unsigned long)entry->crc32);
    /* The ZipCrypto check byte lets a wrong password through once in 256
       times; the data then looks damaged. */
    if (entry->encrypted && (status == ZIPREADER_ERROR_BAD_DATA || status == ZIPREADER_ERROR_CRC ||
                             status == ZIPREADER_ERROR_SIZE)) {
        /* Appends to the message already in detail. snprintf cuts it if the buffer is full. */
        size_t used = strlen(reader->detail);
        snprintf(reader->detail + used, sizeof reader->detail - used, " (or a wrong password)");
    }
    return status;
}

const char *zipreader_error_text(int status)
{
    /* Returns fixed strings that the caller must not free. An unknown status gives "unknown
       error". */
    switch (status) {
    case ZIPREADER_OK:
        return "no error";
    case ZIPREADER_END:
        return "no more entries";
    case ZIPREADER_ERROR_IO:
        return "cannot read the file";
    case ZIPREADER_ERROR_NOT_ZIP:
        return "not a ZIP archive";
    case ZIPREADER_ERROR_TRUNCATED:
        return "the archive is truncated";
    case ZIPREADER_ERROR_BAD_HEADER:
        return "damaged headers";
    case ZIPREADER_ERROR_BAD_DATA:
        return "damaged data";
    case ZIPREADER_ERROR_CRC:
        return "CRC error";
    case ZIPREADER_ERROR_SIZE:
        return "wrong size";
    case ZIPREADER_ERROR_NO_PASSWORD:
        return "a password is needed";
    case ZIPREADER_ERROR_WRONG_PASSWORD:
        return "wrong password";
    case ZIPREADER_ERROR_UNSUPPORTED_METHOD:
        return "unsupported compression method";
    case ZIPREADER_ERROR_UNSUPPORTED_ENCRYPTION:
        return "unsupported encryption";
    case ZIPREADER_ERROR_MULTIPLE_DISKS:
        return "archives on several disks are not supported";
    case ZIPREADER_ERROR_AUTHENTICATION:
        return "authentication failed";
    case ZIPREADER_ERROR_NO_MEMORY:
        return "out of memory";
    case ZIPREADER_ERROR_STOPPED:
        return "stopped";
    case ZIPREADER_ERROR_USAGE:
        return "no current entry";
    default:
        return "unknown error";
    }
}

const char *zipreader_error_detail(const struct zipreader *reader)
{
    /* The message of the last failure. Later successful calls do not clear it. */
    return reader->detail;
}
