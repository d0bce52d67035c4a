#include "app/programarguments.h"

#include "app/silentcommand.h"

#include <cstring>

const char *usageText()
{
    return "Usage: vaultwise [PROJECT.vwp]\n"
           "       vaultwise -bPROJECT\n"
           "\n"
           "  PROJECT.vwp   open this project file in the main window\n"
           "  -bPROJECT     back up the project without a window (for scheduled runs);\n"
           "                the name is taken relative to the default projects folder\n"
           "                and gets \".vwp\" when it has no extension\n"
           "  --help        show this text\n"
           "  --version     show the program version\n"
           "\n"
           "Without an argument the main window opens the previous or a new project.\n"
           "Only the first argument is read.\n";
}

bool isUnknownOption(const char *argument)
{
    if (!argument || argument[0] != '-')
        return false;
    return std::strcmp(argument, "--help") != 0 && std::strcmp(argument, "--version") != 0 &&
           !silentProjectName(argument, nullptr);
}
