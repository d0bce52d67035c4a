#pragma once

#include <QString>

// The project file a command line names, as "-b" names it: `name` relative
// to the default projects folder, with ".vwp" added when it has no
// extension. The name is always joined to the folder.
QString projectFileFromName(const QString &projectsFolder, const QString &name);

// The name by which "-b" reaches `projectFile`: its path relative to the
// default projects folder ("../" where it lies outside), without ".vwp"
// where "-b" adds it again.
QString projectNameForFile(const QString &projectsFolder, const QString &projectFile);
