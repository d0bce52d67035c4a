#pragma once

#include "project/projectrecord.h"

#include <QCoreApplication>
#include <QString>

class PasswordCipher;

// Reads and writes the project file (".vwp"): groups Project, Root, Write,
// Naming, Rule and Archive, every key with its value for a missing key.
// The password is stored as the cipher's text form. Groups and keys the
// program does not know stay in the file when it is written again.
class ProjectFile final
{
    Q_DECLARE_TR_FUNCTIONS(ProjectFile)
public:
    // The cipher protects the password; it must outlive this object.
    explicit ProjectFile(PasswordCipher &cipher);

    // A missing or unreadable file, or one of another kind, reads as all
    // defaults: reading never fails.
    ProjectRecord read(const QString &fileName) const;
    // False, with errorString(), when the file could not be written.
    // Why `fileName` is not a sound project file: not readable, a folder, a
    // key that every saved project has is missing, or its password does not
    // decipher. Empty for a sound file and for one that does not exist (a
    // new project). Read with defaults, such a file would back up the wrong
    // folder or drop the encryption.
    QString problem(const QString &fileName) const;
    bool write(const QString &fileName, const ProjectRecord &record);
    QString errorString() const { return m_error; }

    // Title of a project that has none: the translation of "$empty".
    static QString defaultTitle();
    // Pattern of a project file that has none (a new project differs).
    static QString defaultPattern();

private:
    PasswordCipher &m_cipher;
    QString m_error;
};
