#pragma once

#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <memory>

// A text file that exists for one task: any older file of the same path is
// removed first, and the file is removed again when the object is destroyed
// (when asked to). Lines end with CR LF and are written in the given
// encoding, "Shift-JIS" unless told otherwise.
class TemporaryFile
{
public:
    TemporaryFile(const QString &folder, const QString &fileName, bool open, bool removeOnDestroy,
                  const char *encoding = "Shift-JIS");
    virtual ~TemporaryFile();

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    QString path() const { return m_path; }
    // Whether the encoding exists on this system.
    bool hasCodec() const { return m_encoder.isValid(); }

    // Writes `text` and CR LF. False when the file is not open or the text
    // could not be encoded or written.
    bool writeLine(const QString &text);
    // Writes `bytes` as they are and CR LF.
    bool writeLine(const QByteArray &bytes);
    // Flushes and closes the file. False when anything written since it was
    // opened did not reach the file (a full disk, for instance).
    bool close();

private:
    QString m_path;
    bool m_removeOnDestroy;
    std::unique_ptr<QFile> m_file;
    QStringEncoder m_encoder;
    bool m_failed = false;
};
