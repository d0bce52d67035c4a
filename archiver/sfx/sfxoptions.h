#pragma once

/*
 * The switches of both self-extractors (Linux and Windows), parsed from
 * UTF-8 arguments:
 *   -y            no questions: overwrite existing files, and on Windows no
 *                 window (messages go to the console it was started from)
 *   -o<folder>    extract into <folder> (created when missing)
 *   -p<password>  the password of encrypted entries
 *   -d <folder>, -d<folder>  another way to name the folder
 *   -o            (alone) overwrite existing files
 *   -h, --help, -?, /?  show the usage
 */

#ifdef __cplusplus
extern "C" {
#endif

struct sfx_options
{
    /* Null when no folder was named. */
    const char *folder;
    /* Null when no password was given. */
    const char *password;
    int yes;
    int overwrite;
    int help;
};

/* Fills `options` from the arguments after the program's name; 0 on
   success, -1 with a message in `error` (of `error_size` bytes). The texts
   point into `argv`. */
int sfx_parse_options(int argc, char **argv, struct sfx_options *options, char *error,
                      unsigned error_size);

/* The usage text after the "Usage:" line. */
const char *sfx_usage(void);

#ifdef __cplusplus
}
#endif
