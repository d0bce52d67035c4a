/*
 * Finds the file of the loaded module that holds a static variable of this library, falling back
 * to the current folder.
 */
#include "libraryfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

QString LibraryFolder::path()
{
    Dl_info info = {};
    // The address of a variable in this library tells dladdr which loaded module to report.
    static const int anchor = 0;
    if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr)
        return QDir::currentPath();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}
