#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of an archive as restore shows it.
struct ArchiveEntry
{
    // The name's bytes as stored ("/" between folders; may hold any byte).
    QByteArray name;
    // The name is marked as UTF-8.
    bool utf8 = false;
    qint64 size = 0;
    qint64 compressedSize = 0;
    // Seconds since 1970 UTC.
    qint64 modified = 0;
    // Permission bits and file type, 0 when the archive holds none.
    quint32 unixMode = 0;
    bool encrypted = false;
    bool folder = false;
    bool link = false;

    // The name for a person: UTF-8 when marked so or valid, else the local
    // encoding.
    QString displayName() const;
};

// What to do with a file that is already where an entry goes.
enum class ExistingFiles
{
    Skip,
    Overwrite,
    // Overwrite only a file older than the entry.
    Older,
    // Keep both: the entry gets "name (1).ext".
    Rename
};

// One entry that was not restored, and why.
struct RestoreFailure
{
    QByteArray name;
    QString reason;
};

// What a restore did.
struct RestoreReport
{
    int restored = 0;
    QList<RestoreFailure> notRestored;
    bool cancelled = false;
};
