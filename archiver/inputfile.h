#pragma once

#include <QByteArray>
#include <QString>

class FolderCursor;
#include <sys/stat.h>
#include <sys/types.h>

// One file to archive, opened for reading. Only regular files are accepted:
// the open never blocks (a FIFO in place of a file is refused, not waited on).
// Files are named by bytes relative to an open folder, so any name Linux
// allows and paths longer than PATH_MAX can be read.
class InputFile final
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens `path` below the folder `folderFd` (AT_FDCWD for the current one;
    // an absolute path ignores it). The file is examined by check(), once,
    // after it was read: a read of anything but a regular file fails or is
    // thrown away then.
    // With a `cursor`, a file in the same folder as the one before is opened
    // by its name in that folder.
    bool open(int folderFd, const QByteArray &path, FolderCursor *cursor = nullptr);
    // The open file's status into `info`: false with the error text when it
    // is not a regular file or, with a non-zero `inode`, no longer the file
    // seen when the run was planned (same device and inode).
    bool check(struct stat *info, dev_t device = 0, ino_t inode = 0);
    // Reads up to `length` bytes at `offset`; fewer only at the end of the
    // file. -1 on a read error.
    qint64 readAt(qint64 offset, char *buffer, qint64 length);
    // The file's status now; false with the error text when it cannot be had.
    bool status(struct stat *info);
    void close();

    QString errorString() const { return m_error; }

    // The status of `path` below `folderFd`, links followed; false with
    // `error` set when it cannot be had.
    static bool statusOf(int folderFd, const QByteArray &path, struct stat *info, QString *error,
                         FolderCursor *cursor = nullptr);
    // Modification time in nanoseconds since the epoch.
    static qint64 modifiedNs(const struct stat &info);

private:
    int m_fd = -1;
    QString m_error;
};
