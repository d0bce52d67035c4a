#pragma once

/*
 * The extraction of the Windows self-extractor, for its window and its
 * console alike: every entry below one folder, its name checked with the
 * shared name checks, written under a temporary name and renamed when its
 * CRC is right, with the entry's modification time.
 */

#include "zipreader.h"

#include <stdint.h>
#include <wchar.h>
#include <windows.h>

/* Answers to the question before overwriting a file. */
enum winextract_answer
{
    WINEXTRACT_YES,
    WINEXTRACT_YES_ALL,
    WINEXTRACT_NO,
    WINEXTRACT_NO_ALL,
    WINEXTRACT_CANCEL
};

/* Where the extraction reports to. Calls come from the extracting thread. */
struct winextract_ui
{
    void *context;
    /* A line for the user: an error (`error` set) or a note (such as the
       name of each file as it starts). */
    void (*message)(void *context, int error, const wchar_t *text);
    /* The bytes done of all, with the entry's name when it starts (else
       null). The member may be null. */
    void (*progress)(void *context, const wchar_t *name, uint64_t done, uint64_t total);
    /* Asked before an existing file is replaced; null to replace them all. */
    enum winextract_answer (*ask_overwrite)(void *context, const wchar_t *name);
    /* Set (by another thread) to stop after the current block. */
    volatile LONG *cancelled;
};

/* Extracts every entry of `archive` (its password already set) into
   `folder`, which is created when missing. Returns an exit code of
   sfxarchive.h. */
int winextract_run(struct zipreader *archive, const wchar_t *folder,
                   const struct winextract_ui *ui);
