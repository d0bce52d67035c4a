/*
 * Asks the platform for the name's extension and appends ".vwp" only when none comes back, so
 * "Docs" becomes Docs.vwp in the folder.
 */
#include "app/projectname.h"

#include "platform/platform.h"

QString projectFileFromName(const QString &projectsFolder, const QString &name)
{
    Platform *platform = Platform::instance();
    QString extension;
    platform->splitPath(name, nullptr, nullptr, nullptr, &extension);
    return platform->makePath(QString(), projectsFolder, name,
                              extension.isEmpty() ? QStringLiteral(".vwp") : QString());
}
