#include "app/programarguments.h"

#include "app/historycommand.h"
#include "app/silentcommand.h"

#include <cstring>

const char *usageText()
{
    return "Usage: vaultwise [PROJECT.vwp]\n"
           "       vaultwise -bPROJECT\n"
           "       vaultwise --history [--json] PROJECT\n"
           "\n"
           "  PROJECT.vwp   open this project file in the main window\n"
           "  -bPROJECT     back up the project without a window (for scheduled runs);\n"
           "                the name is taken relative to the default projects folder\n"
           "                and gets \".vwp\" when it has no extension\n"
           "  --history PROJECT\n"
           "                print the recorded backups of the project, newest first;\n"
           "                the project is named as for -b\n"
           "  --json        with --history: one JSON object per line, for scripts\n"
           "  --help        show this text\n"
           "  --version     show the program version\n"
           "\n"
           "Without an argument the main window opens the previous or a new project.\n"
           "Apart from --history, only the first argument is read.\n"
           "\n"
           "Exit codes of --history: 0 printed, 1 no such project file, 2 the history\n"
           "could not be read, 64 usage error.\n";
}

bool isUnknownOption(const char *argument)
{
    if (!argument || argument[0] != '-')
        return false;
    return std::strcmp(argument, "--help") != 0 && std::strcmp(argument, "--version") != 0 &&
           !HistoryCommand::isHistoryOption(argument) && !silentProjectName(argument, nullptr);
}
