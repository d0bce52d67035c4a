#pragma once

/*
 * The archiver library (lib7-zip32.so): writes a ZIP or self-extracting
 * archive from a list file, or tests one, driven by one command line.
 *
 * Command line (8-bit text; valid UTF-8 is read as UTF-8, anything else as
 * Shift-JIS):
 *
 *   a -tzip "<archive>" -r- [-p<password>] [-mem=ZipCrypto|-mem=AES256] [-scsUTF-8] "<base>\"
 * @"<list>" a -sfx[<module>] "<archive>" -r- [-p<password>] [-mem=ZipCrypto|-mem=AES256]
 * [-scsUTF-8] "<base>\" @"<list>" t "<archive>" [-p<password>]
 *
 * "t" reads every entry of a ZIP or self-extracting archive completely,
 * decrypting encrypted entries with the password, and checks each entry's
 * size and CRC (for WinZip AES entries their authentication code). It returns SEVENZIP_OK when all
 * are right; otherwise the code of the first failure (SEVENZIP_ERROR_CANNOT_READ_ARCHIVE,
 * _NOT_ARCHIVE, _DAMAGED_HEADERS, _DAMAGED_DATA, _WRONG_PASSWORD, _UNSUPPORTED), with the first
 * damaged entry named in the report's "Error:" line and every damaged entry listed under
 * "Damaged:". The switches -tzip, -r-, -mem=... and -scs... are accepted and change nothing; a list
 * file or base folder is an error.
 *
 * -mem=AES256 encrypts as WinZip AES-256 (AE-2), which 7-Zip, WinZip and
 * bsdtar read; -mem=ZipCrypto (the default) as classic ZIP encryption.
 *
 * Tokens are separated by blanks; a double-quoted stretch may hold blanks and
 * a doubled quote inside it stands for one quote; a backslash is always a
 * plain character. Every "\" in a path is read as "/". The base folder is the
 * token that ends with a separator; list entries are relative to it. The list
 * file holds one (optionally quoted) path per line, in Shift-JIS unless
 * -scsUTF-8 is given. The module of -sfx is looked up beside this library
 * ("7z.sfx" when no name is given).
 *
 * The output buffer receives a short report in UTF-8, always ending with a
 * zero byte within outputSize (nothing is written when outputSize is 0).
 */

#include <stdint.h>

#if defined(_WIN32)
#define SEVENZIP_EXPORT __declspec(dllexport)
#else
#define SEVENZIP_EXPORT __attribute__((visibility("default")))
#endif

/* Everything in the list was archived. */
#define SEVENZIP_OK 0x0000
/* Some listed files could not be read (missing, no permission, not a regular
   file, read error); the archive holds all the others and is kept. Never
   0x8101, so callers that take 0x8101 as success do not miss it. */
#define SEVENZIP_WARNING_INPUT_SKIPPED 0x801A
/* The command line is malformed: unknown command or switch, unsupported
   archive type or encryption method, empty password, no archive or list. */
#define SEVENZIP_ERROR_COMMAND_LINE 0x801C
/* The list file is missing or cannot be read. */
#define SEVENZIP_ERROR_LIST_FILE 0x800F
/* The archive cannot be written: target folder missing or not writable, disk
   full, rename failed. Nothing is left under the archive's name. */
#define SEVENZIP_ERROR_CANNOT_WRITE 0x8013
/* A file of the archive's name exists (it was there at the start, or another
   run wrote it meanwhile): it is never replaced, and nothing of this run is
   left behind. */
#define SEVENZIP_ERROR_ARCHIVE_EXISTS 0x8014
/* The self-extractor module named by -sfx is missing or unreadable. */
#define SEVENZIP_ERROR_SFX_MODULE 0x8018
/* Memory or threads could not be had. */
#define SEVENZIP_ERROR_NO_RESOURCES 0x801E
/* The user pressed Cancel; nothing is left behind. */
#define SEVENZIP_ERROR_CANCELLED 0x8020

/* Results of "t" (besides SEVENZIP_OK, _COMMAND_LINE, _NO_RESOURCES and
   _CANCELLED): */
/* The archive cannot be opened or read (missing, no permission, read
   error). */
#define SEVENZIP_ERROR_CANNOT_READ_ARCHIVE 0x800D
/* The file is no ZIP archive: no end of central directory record. */
#define SEVENZIP_ERROR_NOT_ARCHIVE 0x8019
/* The archive is truncated, or a header or the central directory is
   damaged. */
#define SEVENZIP_ERROR_DAMAGED_HEADERS 0x8017
/* An entry's data is damaged: CRC or size mismatch, or broken compressed
   data. */
#define SEVENZIP_ERROR_DAMAGED_DATA 0x800C
/* An encrypted entry cannot be read: no password or a wrong one. */
#define SEVENZIP_ERROR_WRONG_PASSWORD 0x800A
/* An entry uses a compression method or encryption this library cannot
   read, or the archive spans several disks. */
#define SEVENZIP_ERROR_UNSUPPORTED 0x8009

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one command. windowHandle is the native id of the window that owns the
   progress dialog (a Qt WId), 0 for none. Returns one of the codes above. */
SEVENZIP_EXPORT int SevenZip(uintptr_t windowHandle, const char *commandLine, char *output,
                             unsigned long outputSize);
/* Non-zero while a SevenZip call is running. */
SEVENZIP_EXPORT int SevenZipGetRunning(void);
/* The library version: 0x0203 for 2.03. */
SEVENZIP_EXPORT unsigned short SevenZipGetVersion(void);

#ifdef __cplusplus
}
#endif
