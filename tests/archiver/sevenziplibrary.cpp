/*
 * Loads lib7-zip32.so from VW_BIN_DIR at construction and resolves its SevenZip,
 * SevenZipGetRunning and SevenZipGetVersion entries. run and runInto both hand a command line to
 * the SevenZip entry: run uses its own buffer, and runInto uses the caller's.
 */
#include "sevenziplibrary.h"

#include <vector>

SevenZipLibrary::SevenZipLibrary() : m_library(QStringLiteral(VW_BIN_DIR "/lib7-zip32.so"))
{
    // When loading fails the pointers stay null, so isLoaded is false and errorString says why.
    if (!m_library.load())
        return;
    m_command = reinterpret_cast<Command>(m_library.resolve("SevenZip"));
    m_running = reinterpret_cast<Running>(m_library.resolve("SevenZipGetRunning"));
    m_version = reinterpret_cast<Version>(m_library.resolve("SevenZipGetVersion"));
}

int SevenZipLibrary::run(const QByteArray &commandLine, QString *report, quintptr window) const
{
    // Every byte starts as 0x7f, and the library gets the buffer together with its size,
    // kOutputSize.
    std::vector<char> output(kOutputSize, '\x7f');
    const int code = m_command(window, commandLine.constData(), output.data(), kOutputSize);
    if (report)
        *report = QString::fromUtf8(output.data());
    return code;
}

int SevenZipLibrary::runInto(const QByteArray &commandLine, char *output, unsigned long size) const
{
    // No window is passed, and the caller owns the buffer and its size.
    return m_command(0, commandLine.constData(), output, size);
}
