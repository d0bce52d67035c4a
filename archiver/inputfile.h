#pragma once

#include <QString>
#include <sys/types.h>

// One file to archive, opened for reading. Only regular files are accepted:
// the open never blocks (a FIFO in place of a file is refused, not waited on).
class InputFile final
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens `path`. With a non-zero `inode`, the file must still be the one
    // seen when the run was planned (same device and inode).
    bool open(const QString &path, dev_t device = 0, ino_t inode = 0);
    // Reads up to `length` bytes at `offset`; fewer only at the end of the
    // file. -1 on a read error.
    qint64 readAt(qint64 offset, char *buffer, qint64 length);
    void close();

    qint64 size() const { return m_size; }
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};
