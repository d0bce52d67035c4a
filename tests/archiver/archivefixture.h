#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A source tree, a list file and an output folder in a temporary folder, and
// the command lines the backup engine composes for them.
class ArchiveFixture final
{
public:
    ArchiveFixture();
    bool isValid() const { return m_dir.isValid(); }

    QString root() const { return m_dir.path(); }
    QString source() const { return root() + QStringLiteral("/src"); }
    QString output() const { return root() + QStringLiteral("/out"); }
    QString listPath() const { return root() + QStringLiteral("/ziplist.lst"); }

    // Writes a file below the source folder; false when that failed.
    bool addFile(const QString &relative, const QByteArray &content);
    // The tree of the tests of large entries, listed in this order:
    // large.bin, kLargeSize bytes of zeros ending in "tail" (a sparse file),
    // and after.txt holding "after\n". False when that failed.
    static constexpr qint64 kLargeSize = 4LL * 1024 * 1024 * 1024 + 4096;
    bool addLargeTree();
    QByteArray content(const QString &relative) const;
    // Writes the list file: each entry quoted, "\" separators, CR LF, in
    // Shift-JIS or UTF-8. False when an entry does not fit Shift-JIS.
    bool writeList(const QStringList &entries, bool utf8) const;
    // The engine's command line: a `kind` switch ("-tzip" or "-sfx7z.sfx"),
    // the archive, the options text, the source folder as base and the list
    // file, paths with "\" separators.
    QString commandLine(const QString &kind, const QString &archive,
                        const QString &options = QString()) const;
    // The files the output folder holds (archives, and anything left over).
    QStringList outputFiles() const;

    // Options text for a password the way the engine writes it: quoted, with
    // inner quotes doubled, when it holds a blank or a quote.
    static QString passwordOption(const QString &password);
    // Some incompressible bytes.
    static QByteArray randomBytes(qsizetype size);
    // Numbered lines of text, which deflate shrinks well.
    static QByteArray text(int lines);

private:
    QTemporaryDir m_dir;
};
