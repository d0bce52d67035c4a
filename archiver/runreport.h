#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The short text a run leaves in the caller's output buffer: the outcome, the
// archive, how many files and bytes went in (or were tested), which files
// were left out, and which entries a test found damaged.
class RunReport final
{
public:
    void setArchive(const QString &path) { m_archive = path; }
    void addFile(qint64 bytes);
    void setArchiveBytes(qint64 bytes) { m_archiveBytes = bytes; }
    // `name` is the file's name below the base folder, as bytes.
    void addLeftOut(const QByteArray &name, const QString &reason);
    // `name` is an entry's name in the archive, as bytes.
    void addDamaged(const QByteArray &name, const QString &reason);
    void setError(const QString &text) { m_error = text; }
    void setCancelled() { m_cancelled = true; }

    int fileCount() const { return m_files; }
    qint64 bytes() const { return m_bytes; }
    int leftOutCount() const { return int(m_leftOut.size()); }
    bool hasError() const { return !m_error.isEmpty(); }
    QString text() const;

    // Copies the text as UTF-8 into `output`, cut at a character boundary so
    // that it always ends with a zero byte within `size`. Writes nothing when
    // `size` is 0 or `output` is null.
    static void copyTo(const QString &text, char *output, unsigned long size);

private:
    QString m_archive;
    int m_files = 0;
    qint64 m_bytes = 0;
    qint64 m_archiveBytes = -1;
    QStringList m_leftOut;
    QStringList m_damaged;
    QString m_error;
    bool m_cancelled = false;
};
