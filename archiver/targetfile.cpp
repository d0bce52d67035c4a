/*
 * Writes a file under a temporary name and renames it into place only when complete.
 * CompleteWriteFile repeats short writes until all bytes are written or the system reports an
 * error. TargetFile::create opens a fresh temporary file with O_EXCL, device exposes it, and
 * commit flushes, closes and renames it without replacing an existing file. discard, also run by
 * the destructor unless commit succeeded, closes and removes the temporary file.
 */
#include "targetfile.h"

#include "engine/runleftovers.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

qint64 CompleteWriteFile::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    // After a short write the rest is tried again, so a real failure comes back as -1 with the
    // system's error; a write of zero bytes returns the count so far.
    while (done < size) {
        const qint64 written = QFile::writeData(data + done, size - done);
        if (written <= 0)
            return written < 0 ? -1 : done;
        done += written;
    }
    return done;
}

TargetFile::TargetFile(const QString &finalPath) : m_finalPath(finalPath) {}

TargetFile::~TargetFile()
{
    if (!m_committed)
        discard();
}

bool TargetFile::create(bool executable, QString *error)
{
    const QString candidate = RunLeftovers::temporaryArchivePath(m_finalPath);
    const QByteArray name = QFile::encodeName(candidate);
    // O_EXCL never opens an existing file; O_CLOEXEC keeps the descriptor out of child processes.
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
    // The process umask reduces these modes.
    const mode_t mode = executable ? 0777 : 0666;
    int fd = ::open(name.constData(), flags, mode);
    // The name carries this process's id: a file of that name is what an
    // earlier process of the same id left behind.
    if (fd < 0 && errno == EEXIST && ::unlink(name.constData()) == 0)
        fd = ::open(name.constData(), flags, mode);
    if (fd < 0) {
        *error = QStringLiteral("Cannot create the archive in %1: %2")
                     .arg(QFileInfo(m_finalPath).absolutePath(), qt_error_string(errno));
        return false;
    }
    // Set only after the open succeeds, so discard removes only a file this object created.
    m_temporaryPath = candidate;
    // Unbuffered: a failing write (a full disk, a file-size limit) is seen at
    // once, with the system's reason.
    if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("Cannot open %1: %2").arg(m_temporaryPath, m_file.errorString());
        discard();
        return false;
    }
    return true;
}

bool TargetFile::commit(QString *error)
{
    if (!m_file.flush()) {
        *error = QStringLiteral("Cannot write the archive: ") + m_file.errorString();
        return false;
    }
    // An error can still surface on close, so it is checked after.
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot write the archive: ") + m_file.errorString();
        return false;
    }
    const QByteArray from = QFile::encodeName(m_temporaryPath);
    const QByteArray to = QFile::encodeName(m_finalPath);
    if (!RunLeftovers::renameWithoutReplacing(from.constData(), to.constData())) {
        // errno is read right after the failing rename, before anything can change it.
        m_exists = errno == EEXIST;
        *error = m_exists ? QStringLiteral("Cannot name the archive %1: another file took that "
                                           "name while it was written")
                                .arg(m_finalPath)
                          : QStringLiteral("Cannot name the archive %1: %2")
                                .arg(m_finalPath, qt_error_string(errno));
        // m_committed stays false, so the destructor removes the temporary file.
        return false;
    }
    m_committed = true;
    return true;
}

void TargetFile::discard()
{
    m_file.close();
    // Empty when create never succeeded or after an earlier discard; then nothing is unlinked.
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    m_temporaryPath.clear();
}
