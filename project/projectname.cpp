/*
 * Converts between a project's name, taken relative to the projects folder, and its file path. A
 * name without an extension gets ".vwp"; projectNameForFile drops ".vwp" only when adding it back
 * through projectFileFromName leads to the same file.
 */
#include "project/projectname.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

QString projectFileFromName(const QString &projectsFolder, const QString &name)
{
    Platform *platform = Platform::instance();
    QString extension;
    platform->splitPath(name, nullptr, nullptr, nullptr, &extension);
    return platform->makePath(QString(), projectsFolder, name,
                              extension.isEmpty() ? QStringLiteral(".vwp") : QString());
}

QString projectNameForFile(const QString &projectsFolder, const QString &projectFile)
{
    const QString file = QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath());
    // relativeFilePath gives "../" names for files outside the projects folder.
    const QString name = QDir(projectsFolder).relativeFilePath(file);
    const QLatin1String vwp(".vwp");
    if (name.endsWith(vwp)) {
        const QString shorter = name.chopped(vwp.size());
        // "a.b.vwp" must keep its ".vwp": "-ba.b" would name "a.b".
        const QString named = projectFileFromName(projectsFolder, shorter);
        if (QDir::cleanPath(QFileInfo(named).absoluteFilePath()) == file)
            return shorter;
    }
    return name;
}
