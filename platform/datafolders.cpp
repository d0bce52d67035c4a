/*
 * Gives the paths of three sub-folders of the platform's application data folder, each built with
 * makePath and created on first request.
 */
#include "platform/datafolders.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A data sub-folder, created (one level) when nothing exists at its path.
QString dataSubFolder(const QString &name)
{
    Platform *platform = Platform::instance();
    const QString path =
        platform->makePath(QString(), platform->applicationDataFolder(), name, QString());
    // QDir::mkdir makes one level only and its result is not checked, so the path comes back even
    // when creation failed.
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
    return path;
}
} // namespace

QString DataFolders::templatesFolder()
{
    return dataSubFolder(QStringLiteral("Templates"));
}

QString DataFolders::projectsFolder()
{
    return dataSubFolder(QStringLiteral("Projects"));
}

QString DataFolders::backupsFolder()
{
    return dataSubFolder(QStringLiteral("Backup"));
}
