/*
 * Describes the command line for --help and decides, before anything starts, whether a first
 * argument starting with "-" is an option the program knows. main writes usageText() after every
 * usage error, so its forms and exit codes must stay in step with HistoryCommand, RestoreCommand
 * and the silent "-b" command.
 */
#include "app/programarguments.h"

#include "app/historycommand.h"
#include "app/restorecommand.h"
#include "app/silentcommand.h"

#include <cstring>

// The text is a string literal with static storage, so callers may keep the pointer and must not
// free it.
const char *usageText()
{
    return "Usage: vaultwise [PROJECT.vwp]\n"
           "       vaultwise -bPROJECT\n"
           "       vaultwise --history [--json] PROJECT\n"
           "       vaultwise --restore ARCHIVE [--to FOLDER] [--existing POLICY]\n"
           "                 [--password-stdin] [--as-of-run] [ENTRY...]\n"
           "\n"
           "  PROJECT.vwp   open this project file in the main window\n"
           "  -bPROJECT     back up the project without a window (for scheduled runs);\n"
           "                the name is taken relative to the default projects folder\n"
           "                and gets \".vwp\" when it has no extension\n"
           "  --history PROJECT\n"
           "                print the recorded backups of the project, newest first;\n"
           "                the project is named as for -b\n"
           "  --json        with --history: one JSON object per line, for scripts\n"
           "  --restore ARCHIVE\n"
           "                get files back from a backup archive (.zip or self-extracting\n"
           "                .exe): all of them, or the ENTRY names and folders given\n"
           "  --to FOLDER   with --restore: restore into FOLDER (default: the current one)\n"
           "  --existing POLICY\n"
           "                with --restore: what to do with a file that exists: skip\n"
           "                (default, named on standard error), overwrite, older\n"
           "                (overwrite only an older file) or rename (keep both)\n"
           "  --password-stdin\n"
           "                with --restore: read the password from the first line of\n"
           "                standard input\n"
           "  --as-of-run   with --restore: ARCHIVE of a differential or incremental\n"
           "                backup gives the tree as it was at its run, each file from\n"
           "                the archive that holds its version (found in the history,\n"
           "                else among the archives in ARCHIVE's folder); ENTRY names\n"
           "                files and folders of that tree\n"
           "  --help        show this text\n"
           "  --version     show the program version\n"
           "\n"
           "Without an argument the main window opens the previous or a new project.\n"
           "Apart from --history and --restore, only the first argument is read.\n"
           "\n"
           "Exit codes of --history: 0 printed, 1 no such project file, 2 the history\n"
           "could not be read, 64 usage error.\n"
           "Exit codes of --restore: 0 all restored, 1 archive missing or unreadable\n"
           "(with --as-of-run also: it holds no manifest that can be read), 2 wrong\n"
           "password, 4 some entries not restored (each named with its reason on\n"
           "standard error; with --as-of-run also a file whose archive of the chain\n"
           "is missing or unreadable), 64 usage error.\n";
}

// A first argument without a leading "-" is never unknown here: main takes it as a project file.
// Some worked cases: "-" and "--" are unknown. "-b" alone is unknown because silentProjectName
// rejects an empty name. "-bDocs" is known. "--History" is unknown because each comparison is
// exact and case-sensitive.
bool isUnknownOption(const char *argument)
{
    if (!argument || argument[0] != '-')
        return false;
    // The nullptr asks silentProjectName only whether the argument has the silent form, without
    // storing the name.
    return std::strcmp(argument, "--help") != 0 && std::strcmp(argument, "--version") != 0 &&
           !HistoryCommand::isHistoryOption(argument) &&
           !RestoreCommand::isRestoreOption(argument) && !silentProjectName(argument, nullptr);
}
