#pragma once

#include <QString>

// The sub-folders of the program's data folder: "Templates", "Projects" and
// "Backup", each created (one level) when nothing exists at its path.
class DataFolders final
{
public:
    static QString templatesFolder();
    static QString projectsFolder();
    static QString backupsFolder();
};
