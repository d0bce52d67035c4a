#include "app/silentprocess.h"

#include "app/silentcommand.h"
#include "platform/platform.h"
#include "project/vproject.h"
#include "settings/vsettings.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace {
bool canShowBoxes()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

SilentProcess::SilentProcess(QObject *parent, VSettings *settings, const QString &name)
    : QObject(parent), m_project(new VProject(QString(), settings, this))
{
    Platform *platform = Platform::instance();
    const QString folder = settings->data().defaultProjectsFolder;
    QString extension;
    platform->splitPath(name, nullptr, nullptr, nullptr, &extension);
    const QString path = platform->makePath(
        QString(), folder, name, extension.isEmpty() ? QStringLiteral(".vwp") : QString());
    m_loaded = m_project->load(path);
}

SilentProcess::~SilentProcess()
{
    delete m_project;
}

int SilentProcess::fail(int code, const QString &title, const QString &text, const QString &details)
{
    std::fprintf(stderr, "vaultwise: %s: %s\n", qPrintable(title), qPrintable(text));
    if (!details.isEmpty())
        std::fputs(details.toUtf8().constData(), stderr);
    std::fflush(stderr);
    if (canShowBoxes()) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setDetailedText(details);
        box.exec();
    }
    return code;
}

int SilentProcess::run()
{
    if (!m_loaded)
        return fail(SilentInvalidProject, tr("Invalid project file"),
                    tr("Failed to load project file."));
    bool exists = false;
    const QString archivePath = m_project->backupFileName(&exists);
    if (exists) {
        return fail(SilentArchiveExists, tr("Backup file already exists"),
                    tr("Backup file is already exists. Cannot continue silent backup"));
    }
    // A naming pattern that does not expand gives no archive name at all.
    if (m_project->backupTargetState() == 3 || archivePath.isEmpty()) {
        return fail(SilentNoBackupFolder, tr("Backup file is not ready"),
                    tr("Backup file specification failed. Cannot continue silent backup"));
    }
    const int result = m_project->backup(archivePath);
    const QString report = m_project->lastReport().text();
    if (result != BackupSucceeded && result != BackupIncomplete)
        return fail(SilentBackupFailed, tr("Backup error"), tr("Failed to backup silent"), report);
    // An incomplete archive is kept: the counter moves on, so that the next
    // run does not stop on its name.
    if (!m_project->advanceCounter(true)) {
        // The archive is written, but the next run would reuse its name.
        return fail(SilentBackupFailed, tr("Backup error"), m_project->errorString(), report);
    }
    if (result == BackupIncomplete) {
        return fail(
            SilentBackupIncomplete, tr("Backup incomplete"),
            tr("The archive %1 was written, but some files could not be saved.").arg(archivePath),
            report);
    }
    return SilentSucceeded;
}

bool runSilentCommand(int argc, char **argv, VSettings *settings, int *exitCode)
{
    QString name;
    if (argc < 2 || !silentProjectName(argv[1], &name))
        return false;
    SilentProcess process(nullptr, settings, name);
    const int code = process.run();
    if (exitCode)
        *exitCode = code;
    return true;
}
