/*
 * Builds the fixtures of the window and view tests: a sample folder with one entry per rule
 * status, the rule lines that classify it, and a project file that joins root, title, backup
 * folder and rules. Every function returns false as soon as a write or file operation fails.
 */
#include "uitestsupport.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

bool makeSampleTree(const QString &root)
{
    // Each file holds its own relative name as text.
    for (const char *name : {"plain.txt", "skip.bak", "keep.doc", "locked.txt", ".hidden.txt",
                             "cache/a.txt", "docs/a.txt"}) {
        if (!writeFile(root + QLatin1Char('/') + QLatin1String(name), name))
            return false;
    }
    const QString locked = root + QStringLiteral("/locked.txt");
    // Read-only for owner, group and others; the link's target is relative, so it points at
    // plain.txt inside the same root. The && skips the link when the permission change fails.
    return QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) &&
           QFile::link(QStringLiteral("plain.txt"), root + QStringLiteral("/link.txt"));
}

QByteArray sampleRules(bool includeSystems)
{
    // Only the IncludeSystems line depends on the argument; the other rules are fixed.
    return QByteArray("FolderNest=true\nIncludeSystems=") + (includeSystems ? "true" : "false") +
           "\nExcludes=*.bak,*.doc\nIncludes=keep.doc\nExcludeFolders=cache\nIncludeFolders=\n";
}

bool writeProject(const QString &file, const QString &root, const QByteArray &rules,
                  const QString &title, const QString &backupFolder)
{
    // Title and paths are put in as UTF-8 without escaping.
    const QByteArray text = "[Project]\nFormatVersion=2.0\nTitle=" + title.toUtf8() +
                            "\n[Root]\nRootFolder=" + root.toUtf8() +
                            "\n[Write]\nBackupFolder=" + backupFolder.toUtf8() + "\n[Rule]\n" +
                            rules;
    return writeFile(file, text);
}
