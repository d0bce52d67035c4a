#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Trees of files with any bytes in their names, made and read back one
// folder at a time so that no path length limit applies.

// What an extracted file holds: its bytes, permission bits and time.
struct Extracted
{
    QByteArray content;
    int mode = 0;
    qint64 modified = 0;
    bool operator==(const Extracted &other) const
    {
        return content == other.content && mode == other.mode && modified == other.modified;
    }
};

using Tree = QMap<QByteArray, Extracted>;

constexpr qint64 kFileTime = 1600000000; // 2020-09-13, far from the test's own time
constexpr int kFileMode = 0640;

// Creates `path` (bytes, "/" between folders, any length) below `root` with
// kFileMode and kFileTime.
bool makeFile(const QString &root, const QByteArray &path, const QByteArray &content);
// Every file below `folder` by its path in bytes; links and other files
// that are not regular ones hold "(not a regular file)".
Tree collectTree(const QString &folder);
// The tree as text for a failure message.
QByteArray describe(const Tree &tree);
