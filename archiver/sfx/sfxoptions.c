/*
 * Parses the self-extractor's switches into a zeroed sfx_options and supplies the usage text. Each
 * argument is tested in a fixed order, exact forms before prefixes, and the stored folder and
 * password point into argv rather than being copied.
 */
#include "sfxoptions.h"

#include <stdio.h>
#include <string.h>

const char *sfx_usage(void)
{
    return "Extracts this self-extracting archive.\n"
           "  -y            no questions: overwrite existing files\n"
           "  -o<folder>    extract into <folder> (created when missing)\n"
           "  -p<password>  the password of encrypted entries\n"
           "  -d <folder>   the same as -o<folder>\n"
           "  -o            overwrite existing files\n"
           "Exit codes: 0 all extracted, 1 some entries failed, 2 nothing extracted\n"
           "(bad switch, no archive, wrong or missing password), 3 cancelled.\n";
}

int sfx_parse_options(int argc, char **argv, struct sfx_options *options, char *error,
                      unsigned error_size)
{
    memset(options, 0, sizeof *options);
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0 ||
            strcmp(argument, "-?") == 0 || strcmp(argument, "/?") == 0) {
            options->help = 1;
        } else if (strcmp(argument, "-y") == 0) {
            /* -y implies overwrite as well, so later code only checks overwrite when deciding
               whether to replace a file. */
            options->yes = 1;
            options->overwrite = 1;
        } else if (strcmp(argument, "-o") == 0) {
            options->overwrite = 1;
        } else if (strncmp(argument, "-o", 2) == 0) {
            options->folder = argument + 2;
        } else if (strncmp(argument, "-p", 2) == 0) {
            options->password = argument + 2;
        } else if (strcmp(argument, "-d") == 0 && i + 1 < argc) {
            options->folder = argv[++i];
        } else if (strncmp(argument, "-d", 2) == 0 && argument[2] != '\0') {
            options->folder = argument + 2;
        } else {
            snprintf(error, error_size, "Unknown switch: %s", argument);
            return -1;
        }
    }
    return 0;
}
