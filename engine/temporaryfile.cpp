/*
 * A file at folder/fileName whose older copy is removed on construction, optionally opened
 * read-write, written line by line with CR LF, and removed on destruction when asked. m_failed
 * gathers every open, encoding or write failure so that close() reports it once.
 */
#include "engine/temporaryfile.h"

#include "platform/platform.h"

TemporaryFile::TemporaryFile(const QString &folder, const QString &fileName, bool open,
                             bool removeOnDestroy, const char *encoding)
    : m_path(Platform::instance()->makePath(QString(), folder, fileName, QString())),
      m_removeOnDestroy(removeOnDestroy), m_encoder(encoding)
{
    // Removed even when not opened, so the path never names a stale file.
    if (QFile::exists(m_path))
        QFile::remove(m_path);
    if (!open)
        return;
    m_file = std::make_unique<QFile>(m_path);
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        // With m_file reset, writeLine returns false, and m_failed makes close() return false.
        m_file.reset();
        m_failed = true;
    }
}

TemporaryFile::~TemporaryFile()
{
    if (!m_removeOnDestroy)
        return;
    close();
    QFile::remove(m_path);
}

bool TemporaryFile::writeLine(const QString &text)
{
    // No file or no encoder returns false without marking the file failed.
    if (!m_file || !m_encoder.isValid())
        return false;
    const QByteArray bytes = m_encoder.encode(text + QStringLiteral("\r\n"));
    if (m_encoder.hasError() || m_file->write(bytes) != bytes.size()) {
        m_failed = true;
        return false;
    }
    return true;
}

bool TemporaryFile::writeLine(const QByteArray &bytes)
{
    if (!m_file)
        return false;
    // The bytes go out unencoded, so the caller must supply them in the file's encoding.
    if (m_file->write(bytes) != bytes.size() || m_file->write("\r\n", 2) != 2) {
        m_failed = true;
        return false;
    }
    return true;
}

bool TemporaryFile::close()
{
    if (m_file) {
        if (!m_file->flush())
            m_failed = true;
        m_file->close();
        // Closing can fail too, for example when buffered data no longer fits on the disk.
        if (m_file->error() != QFileDevice::NoError)
            m_failed = true;
        m_file.reset();
    }
    return !m_failed;
}
