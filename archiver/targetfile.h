#pragma once

#include <QFile>
#include <QString>

// The archive file under construction: written under a temporary name in the
// target folder and renamed to its final name only when complete. Unless it
// was committed, the temporary file is removed when the object goes.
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
    // Flushes and closes the file and gives it its final name (replacing a
    // file of that name).
    bool commit(QString *error);
    // Closes and removes the temporary file.
    void discard();

private:
    QString m_finalPath;
    QString m_temporaryPath;
    QFile m_file;
    bool m_committed = false;
};
