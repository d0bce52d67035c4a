#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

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
    // Its data is deflated (not stored).
    bool deflated = false;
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
    Rename,
    // Ask for each file through RestoreRequest::ask.
    Ask
};

// A file already in an entry's place, as a question about it shows it.
struct ExistingFile
{
    // The entry's name in the archive.
    QByteArray name;
    qint64 entrySize = 0;
    qint64 entryModified = 0; // seconds since 1970 UTC
    qint64 size = 0;
    qint64 modified = 0;
};

// The answer to such a question: what to do with this file (Skip,
// Overwrite, Older or Rename; Ask is taken as Skip), and whether the same
// goes for every further one.
struct ExistingDecision
{
    ExistingFiles action = ExistingFiles::Skip;
    bool applyToAll = false;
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

// Decides about one existing file under ExistingFiles::Ask. It runs on the
// thread of the restore and may set the restore's cancel flag to end it.
using ExistingQuestion = std::function<ExistingDecision(const ExistingFile &file)>;
