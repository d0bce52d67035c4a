#pragma once

#include <QFile>
#include <QString>

// A file whose writes are complete or fail: the system may write only part
// of a buffer (at a file-size limit), which QFile passes on as a short write
// without a reason; the rest is written at once, so that the failure comes
// with the system's reason ("File too large", "No space left on device").
class CompleteWriteFile final : public QFile
{
protected:
    qint64 writeData(const char *data, qint64 size) override;
};

// The archive file under construction: written under a temporary name in the
// target folder (one that names this host and process, see RunLeftovers) and
// given its final name only when complete, never replacing a file that took
// that name meanwhile. Unless it was committed, the temporary file is removed
// when the object goes.
class TargetFile final
{
public:
    explicit TargetFile(const QString &finalPath);
    ~TargetFile();
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    // Creates the temporary file, open for reading and writing. An executable
    // file gets the execute bits the umask allows.
    bool create(bool executable, QString *error);
    QFile *device() { return &m_file; }
    // Flushes and closes the file and gives it its final name. False when
    // that fails; alreadyExists() then tells whether a file has the name.
    bool commit(QString *error);
    bool alreadyExists() const { return m_exists; }
    // Closes and removes the temporary file.
    void discard();

private:
    QString m_finalPath;
    QString m_temporaryPath;
    CompleteWriteFile m_file;
    bool m_committed = false;
    bool m_exists = false;
};
