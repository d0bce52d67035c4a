#pragma once

/*
 * The archive reader: reads ZIP archives in plain C on zlib, for the archiver
 * library's test command, restore and the self-extractors, on Linux and
 * Windows alike.
 *
 * It streams: whatever the archive's size, it holds a few buffers of 64 KiB
 * and one entry's name, never an entry's data or the whole directory. It
 * reads archives from anywhere, so every length and offset taken from the
 * file is checked against the file's size and the buffers before use.
 *
 * What it reads: the end of central directory record, also when other data
 * (a self-extractor stub) comes first, with offsets counted from the start of
 * the file or from the start of the ZIP; Zip64 (end record, locator, extra
 * fields); names as the bytes stored, with the UTF-8 flag reported; stored
 * and deflated entries, with or without data descriptors; classic ZIP
 * encryption (ZipCrypto), and other ciphers through struct zipreader_cipher.
 *
 * Use:
 *   struct zipreader *reader;
 *   int status = zipreader_open_path(&reader, "backup.zip");
 *   const struct zipreader_entry *entry;
 *   while ((status = zipreader_next(reader, &entry)) == ZIPREADER_OK)
 *       status = zipreader_extract(reader, entry, write_somewhere, context);
 *   // status is ZIPREADER_END after the last entry
 *   zipreader_close(reader);
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results. Negative values are errors; zipreader_error_text names them and
   zipreader_error_detail says more about the last one. */
enum zipreader_status
{
    ZIPREADER_OK = 0,
    /* No more entries. */
    ZIPREADER_END = 1,
    /* The file cannot be opened or read. */
    ZIPREADER_ERROR_IO = -1,
    /* No end of central directory record: not a ZIP archive. */
    ZIPREADER_ERROR_NOT_ZIP = -2,
    /* The archive ends before what its headers describe. */
    ZIPREADER_ERROR_TRUNCATED = -3,
    /* A header or the central directory is damaged. */
    ZIPREADER_ERROR_BAD_HEADER = -4,
    /* An entry's compressed data is damaged. */
    ZIPREADER_ERROR_BAD_DATA = -5,
    /* An entry's data does not have the CRC the archive records. */
    ZIPREADER_ERROR_CRC = -6,
    /* An entry's data does not have the size the archive records. */
    ZIPREADER_ERROR_SIZE = -7,
    /* The entry is encrypted and no password was given. */
    ZIPREADER_ERROR_NO_PASSWORD = -8,
    /* The password does not open the entry. */
    ZIPREADER_ERROR_WRONG_PASSWORD = -9,
    /* The entry's compression method is not one this reader knows. */
    ZIPREADER_ERROR_UNSUPPORTED_METHOD = -10,
    /* The entry's encryption is not one this reader knows. */
    ZIPREADER_ERROR_UNSUPPORTED_ENCRYPTION = -11,
    /* The archive is split over several disks. */
    ZIPREADER_ERROR_MULTIPLE_DISKS = -12,
    /* The decrypted data fails its authentication code. */
    ZIPREADER_ERROR_AUTHENTICATION = -13,
    /* Memory could not be had. */
    ZIPREADER_ERROR_NO_MEMORY = -14,
    /* The caller's write callback asked to stop. */
    ZIPREADER_ERROR_STOPPED = -15,
    /* A call the reader's state does not allow (no current entry). */
    ZIPREADER_ERROR_USAGE = -16
};

/* Reads up to `size` bytes at `offset` into `buffer`; returns the number of
   bytes read (fewer only at the end of the data) or -1 on an error. */
typedef int64_t (*zipreader_read_at)(void *context, uint64_t offset, void *buffer, size_t size);

/* Where the archive's bytes come from. */
struct zipreader_source
{
    zipreader_read_at read_at;
    void *context;
    /* The number of bytes the source holds. */
    uint64_t size;
    /* Called by zipreader_close, when not null. */
    void (*close)(void *context);
};

/* Takes `size` bytes of an entry's data; returns 0 to go on, anything else
   to stop (the extraction then ends with ZIPREADER_ERROR_STOPPED). */
typedef int (*zipreader_write)(void *context, const unsigned char *data, size_t size);

/* Host systems of the "version made by" field. */
#define ZIPREADER_HOST_MSDOS 0
#define ZIPREADER_HOST_UNIX 3
/* Compression methods. */
#define ZIPREADER_METHOD_STORED 0
#define ZIPREADER_METHOD_DEFLATED 8
#define ZIPREADER_METHOD_AES 99
/* General purpose flags. */
#define ZIPREADER_FLAG_ENCRYPTED 0x0001
#define ZIPREADER_FLAG_DATA_DESCRIPTOR 0x0008
#define ZIPREADER_FLAG_STRONG_ENCRYPTION 0x0040
#define ZIPREADER_FLAG_UTF8 0x0800

/* One entry of the central directory. The name points into the reader and
   stays valid until the next zipreader_next or zipreader_close. */
struct zipreader_entry
{
    /* Position in the central directory, from 0. */
    uint64_t index;
    /* The name's bytes as stored (not zero-terminated; may hold any byte). */
    const unsigned char *name;
    size_t name_length;
    /* The name is marked as UTF-8 (general purpose flag bit 11). */
    int utf8;
    uint16_t version_made_by;
    uint16_t version_needed;
    uint16_t flags;
    /* The method as stored (99 for WinZip AES) and the method of the data
       below the encryption (from the AES extra field for method 99). */
    uint16_t method;
    uint16_t data_method;
    uint32_t crc32;
    uint64_t compressed_size;
    uint64_t uncompressed_size;
    /* Where the entry's local header starts, counted from the start of the
       source (prepended data included). */
    uint64_t local_header_offset;
    /* MS-DOS date and time (local time) as stored. */
    uint16_t dos_time;
    uint16_t dos_date;
    /* The modification time from the extended timestamp field (0x5455), in
       seconds since 1970 UTC, when has_mtime is set. */
    int has_mtime;
    int64_t mtime;
    uint32_t external_attributes;
    /* The Unix mode (type and permission bits) when made on Unix with a
       non-zero mode, else 0. */
    uint32_t unix_mode;
    /* Encrypted (general purpose flag bit 0). */
    int encrypted;
    /* The WinZip AES extra field (0x9901): strength 1, 2 or 3 for 128, 192
       or 256 bits, and the vendor version 1 (AE-1) or 2 (AE-2); 0 without
       that field. */
    int aes_strength;
    int aes_version;
};

/* A cipher that decrypts entries, so that more than ZipCrypto can plug in.
   The reader reads `header_size` bytes before and `trailer_size` bytes after
   the encrypted data of an entry and hands them over. */
struct zipreader_cipher
{
    /* Whether this cipher decrypts the entry. */
    int (*handles)(const struct zipreader_entry *entry);
    size_t (*header_size)(const struct zipreader_entry *entry);
    size_t (*trailer_size)(const struct zipreader_entry *entry);
    /* Starts one entry: makes `*state` from the password and the header.
       Returns ZIPREADER_OK, ZIPREADER_ERROR_WRONG_PASSWORD or
       ZIPREADER_ERROR_NO_MEMORY. */
    int (*init)(void **state, const unsigned char *password, size_t password_length,
                const struct zipreader_entry *entry, const unsigned char *header);
    /* Decrypts `size` bytes in place. */
    void (*decrypt)(void *state, unsigned char *data, size_t size);
    /* Checks the trailer after all data; ZIPREADER_OK or
       ZIPREADER_ERROR_AUTHENTICATION. */
    int (*finish)(void *state, const unsigned char *trailer);
    /* Frees the state (also after a failure). */
    void (*release)(void *state);
};

struct zipreader;

/* Opens an archive. On success `*reader` is set; on failure it is null and
   the result tells why (zipreader_open_* keep no error detail then, so the
   optional `detail` buffer of `detail_size` bytes receives it). */
int zipreader_open_path(struct zipreader **reader, const char *path, char *detail,
                        size_t detail_size);
/* Reads from an open descriptor, which stays the caller's. */
int zipreader_open_fd(struct zipreader **reader, int fd, char *detail, size_t detail_size);
/* Reads through callbacks; source->close is called by zipreader_close (and
   by this function when opening fails). */
int zipreader_open_source(struct zipreader **reader, const struct zipreader_source *source,
                          char *detail, size_t detail_size);
void zipreader_close(struct zipreader *reader);

/* The number of entries the archive says it holds. */
uint64_t zipreader_entry_count(const struct zipreader *reader);
/* What the reader adds to the offsets the archive records: 0 when they count
   from the start of the file (a plain archive, or a self-extracting one whose
   offsets were made absolute), the size of the data in front when they count
   from the start of the ZIP. */
uint64_t zipreader_offset_shift(const struct zipreader *reader);

/* Moves to the first entry again. */
void zipreader_rewind(struct zipreader *reader);
/* Reads the next entry of the central directory into `*entry`. Returns
   ZIPREADER_OK, ZIPREADER_END after the last one, or an error. */
int zipreader_next(struct zipreader *reader, const struct zipreader_entry **entry);

/* The password for encrypted entries (its bytes as given; copied). */
int zipreader_set_password(struct zipreader *reader, const void *password, size_t length);
/* Adds a cipher that is tried before the built-in ZipCrypto; the struct
   must outlive the reader. */
int zipreader_add_cipher(struct zipreader *reader, const struct zipreader_cipher *cipher);

/* Inflates one whole entry at once: `in` holds all of its deflated data and
   `out` has room for exactly `out_size` bytes. Returns 0 when `in` is one
   deflate stream that inflates to exactly `out_size` bytes, else non-zero. */
typedef int (*zipreader_inflate_whole)(void *context, const unsigned char *in, size_t in_size,
                                       unsigned char *out, size_t out_size);
/* Lets zipreader_extract inflate a deflated entry whose compressed and
   inflated sizes together are at most `limit` bytes in memory with `inflate`
   (a faster whole-buffer inflater) instead of streaming it; larger entries
   still stream. The data reaches `write` in pieces as before, and its size,
   CRC and authentication are checked as before. A null `inflate` turns this
   off. */
void zipreader_set_whole_inflater(struct zipreader *reader, zipreader_inflate_whole inflate,
                                  void *context, uint64_t limit);

/* Reads the entry's data (decrypted and decompressed) into `write`, which
   may be null to only check it, and checks its size and CRC. `entry` is the
   one zipreader_next gave last. */
int zipreader_extract(struct zipreader *reader, const struct zipreader_entry *entry,
                      zipreader_write write, void *context);

/* Checks the password against the entry's encryption header without reading
   its data (for ZipCrypto only one byte is checked, so a wrong password may
   pass here and fail with ZIPREADER_ERROR_CRC in zipreader_extract). */
int zipreader_check_password(struct zipreader *reader, const struct zipreader_entry *entry);

/* A short English text for a result. */
const char *zipreader_error_text(int status);
/* What went wrong last, in more detail (empty when nothing did). */
const char *zipreader_error_detail(const struct zipreader *reader);

#ifdef __cplusplus
}
#endif
