#include "inputfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputFile::~InputFile()
{
    close();
}

bool InputFile::open(const QString &path, dev_t device, ino_t inode)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    struct stat info;
    if (::fstat(m_fd, &info) != 0) {
        m_error = qt_error_string(errno);
        close();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("Not a regular file");
        close();
        return false;
    }
    if (inode != 0 && (info.st_dev != device || info.st_ino != inode)) {
        m_error = QStringLiteral("The file was replaced while it was being read");
        close();
        return false;
    }
    m_size = info.st_size;
    return true;
}

qint64 InputFile::readAt(qint64 offset, char *buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, buffer + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = qt_error_string(errno);
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void InputFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
