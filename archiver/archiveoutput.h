#pragma once

#include <QByteArray>
#include <QIODevice>

// The archive as the ZIP writer sees it: a random-access device over the
// archive file that gathers writes in memory and hands them to the file in
// large pieces. A seek back into what is still gathered (the ZIP writer goes
// back to each entry's local header to fill in its sizes) changes the
// gathered bytes instead of reaching the file, so a small entry costs no
// system call of its own. Reads and seeks beyond the gathered bytes pass the
// gathered bytes on first. A failing write of the file fails the write or
// flush() that caused it, with the file's reason.
class ArchiveOutput final : public QIODevice
{
public:
    // `file` is open for reading and writing, unbuffered, and outlives this
    // device, which is opened by the constructor.
    explicit ArchiveOutput(QIODevice *file);
    ~ArchiveOutput() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    // Hands what is gathered to the file; false with the reason when that
    // fails.
    bool flush();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // Gathered bytes beyond this are handed on before more are taken.
    static constexpr qsizetype kGatherLimit = 1024 * 1024;
    // Writes of this size and more (the ZIP writer's full buffers of a large
    // entry's data) go to the file directly: they are no small pieces, and
    // copying them would only cost time.
    static constexpr qsizetype kDirectWrite = 64 * 1024;

    QIODevice *m_file;
    // Bytes for the file from m_start on, not written yet.
    QByteArray m_gathered;
    qint64 m_start = 0;
    qint64 m_fileSize = 0;
};
