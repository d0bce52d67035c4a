#pragma once

/* Messages of the Windows self-extractor when it runs without a window
   (-y): to the standard handles it was given (a file or a pipe), else to
   the console of the program that started it, through AttachConsole. */

#include <wchar.h>

/* Writes `text` and a line end to standard output, or to standard error
   when `error` is set. */
void winconsole_write(int error, const wchar_t *text);
