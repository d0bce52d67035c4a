#include "inputfile.h"

#include "foldercursor.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Paths up to this length go to the system in one piece; longer ones are
// opened a few folders at a time (PATH_MAX is 4096 with its final zero).
constexpr qsizetype kPieceLimit = 4000;

// The folder that holds the last part of `path`, and that part's name. A
// long path's folders are opened a piece at a time below `folderFd`; the
// folder opened last is `*owned` (-1 when none was needed), which the caller
// closes. False with errno set when a folder on the way cannot be opened.
bool parentOf(int folderFd, const QByteArray &path, int *parentFd, QByteArray *name, int *owned)
{
    *owned = -1;
    *parentFd = folderFd;
    if (path.size() < kPieceLimit) {
        *name = path;
        return true;
    }
    const qsizetype last = path.lastIndexOf('/');
    qsizetype start = 0;
    while (start < last) {
        qsizetype end = last;
        if (end - start >= kPieceLimit)
            end = path.lastIndexOf('/', start + kPieceLimit - 1);
        if (end <= start) {
            errno = ENAMETOOLONG;
            break;
        }
        const QByteArray piece = path.mid(start, end - start);
        const int next = ::openat(*parentFd, piece.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int saved = errno;
        if (*owned >= 0)
            ::close(*owned);
        *owned = next;
        errno = saved;
        if (next < 0)
            return false;
        *parentFd = next;
        start = end + 1;
    }
    if (start < last)
        return false;
    *name = path.mid(last + 1);
    return true;
}

// Runs `call` on the folder and name of `path`; -1 with errno set on failure.
template <typename Call>
int onPath(int folderFd, const QByteArray &path, FolderCursor *cursor, Call call)
{
    const char *leaf = nullptr;
    const int folder = cursor != nullptr ? cursor->folderOf(folderFd, path, &leaf) : -1;
    if (folder >= 0)
        return call(folder, leaf);
    int parent = -1;
    int owned = -1;
    QByteArray name;
    const int result =
        parentOf(folderFd, path, &parent, &name, &owned) ? call(parent, name.constData()) : -1;
    const int saved = errno;
    if (owned >= 0)
        ::close(owned);
    errno = saved;
    return result;
}

} // namespace

InputFile::~InputFile()
{
    close();
}

bool InputFile::open(int folderFd, const QByteArray &path, FolderCursor *cursor)
{
    close();
    m_fd = onPath(folderFd, path, cursor, [](int parent, const char *name) {
        return ::openat(parent, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    });
    if (m_fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    return true;
}

bool InputFile::check(struct stat *info, dev_t device, ino_t inode)
{
    if (!status(info))
        return false;
    if (!S_ISREG(info->st_mode)) {
        m_error = QStringLiteral("Not a regular file");
        return false;
    }
    if (inode != 0 && (info->st_dev != device || info->st_ino != inode)) {
        m_error = QStringLiteral("The file was replaced while it was being read");
        return false;
    }
    return true;
}

bool InputFile::status(struct stat *info)
{
    if (::fstat(m_fd, info) == 0)
        return true;
    m_error = qt_error_string(errno);
    return false;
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

bool InputFile::statusOf(int folderFd, const QByteArray &path, struct stat *info, QString *error,
                         FolderCursor *cursor)
{
    const int result = onPath(folderFd, path, cursor, [info](int parent, const char *name) {
        return ::fstatat(parent, name, info, 0);
    });
    if (result == 0)
        return true;
    *error = qt_error_string(errno);
    return false;
}

qint64 InputFile::modifiedNs(const struct stat &info)
{
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}
