#pragma once

#include <QString>

// The project file a command line names, as "-b" names it: `name` relative
// to the default projects folder, with ".vwp" added when it has no
// extension. The name is always joined to the folder.
QString projectFileFromName(const QString &projectsFolder, const QString &name);
