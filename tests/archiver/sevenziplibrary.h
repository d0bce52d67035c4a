#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

// The archiver library loaded from the build's program folder and called
// through its three C entries, the way the backup engine uses it.
class SevenZipLibrary final
{
public:
    static constexpr unsigned long kOutputSize = 16384;

    SevenZipLibrary();
    bool isLoaded() const { return m_command && m_running && m_version; }
    QString errorString() const { return m_library.errorString(); }

    // Runs one command line; `report` receives the output text.
    int run(const QByteArray &commandLine, QString *report = nullptr, quintptr window = 0) const;
    // Runs with a caller-provided output buffer.
    int runInto(const QByteArray &commandLine, char *output, unsigned long size) const;
    int running() const { return m_running(); }
    unsigned short version() const { return m_version(); }

private:
    using Command = int (*)(uintptr_t, const char *, char *, unsigned long);
    using Running = int (*)();
    using Version = unsigned short (*)();

    QLibrary m_library;
    Command m_command = nullptr;
    Running m_running = nullptr;
    Version m_version = nullptr;
};
