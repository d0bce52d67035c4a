#include "engine/h7zip32.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString libraryInProgramFolder()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("7-zip32.dll");
#else
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/lib7-zip32.so");
    return QFileInfo::exists(beside) ? beside : QStringLiteral("7-zip32");
#endif
}
} // namespace

H7Zip32::H7Zip32(const QString &fileName)
    : m_module(fileName.isEmpty() ? libraryInProgramFolder() : fileName)
{
#if !defined(Q_OS_WIN)
    // Our archiver library runs Qt code and threads of its own; keeping its
    // code mapped after the unload spares us from any late call into it.
    m_module.setLoadHints(QLibrary::PreventUnloadHint);
#endif
    if (!m_module.load())
        return;
    m_version = reinterpret_cast<VersionEntry>(m_module.resolve("SevenZipGetVersion"));
    m_running = reinterpret_cast<RunningEntry>(m_module.resolve("SevenZipGetRunning"));
    m_command = reinterpret_cast<CommandEntry>(m_module.resolve("SevenZip"));
    m_command2 = reinterpret_cast<CommandEntry>(m_module.resolve("SevenZip"));
    m_loaded = m_version && m_running && m_command && m_command2;
}

H7Zip32::~H7Zip32()
{
    if (m_module.isLoaded())
        m_module.unload();
}

unsigned short H7Zip32::version() const
{
    return m_loaded ? m_version() : 0;
}
