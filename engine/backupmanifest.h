#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class PathList;

// What the file system says about one file, enough to tell exactly whether
// it changed: a file is the same when its size, modification time, change
// time and inode are all the same.
struct FileState
{
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;

    bool operator==(const FileState &other) const
    {
        return size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs && inode == other.inode;
    }
    bool operator!=(const FileState &other) const { return !(*this == other); }
};

// The state of a backed-up tree at one run, written into the run's archive
// and into the history: every file the run's backup holds (stored in this
// archive, or unchanged since its base and held by an earlier archive of
// the chain) with its state and CRC-32, and the files deleted since the base.
//
// Text form, version 1 (lines end in a line feed):
//   Vaultwise manifest 1
//   id <32 hexadecimal digits naming this run>
//   type <F|D|I>                 full, differential or incremental
//   base <id of the run it builds on, or ->
//   created <ISO 8601 UTC time>
//   then one line per file, paths last in the byte-list form of EntryName
//   ("%", line feed and carriage return escaped):
//   + <size> <mtime ns> <ctime ns> <inode> <crc32 hex> <path>   stored here
//   = <size> <mtime ns> <ctime ns> <inode> <crc32 hex> <path>   held by an earlier archive
//   - <path>                                                     deleted since the base
class BackupManifest final
{
    Q_DECLARE_TR_FUNCTIONS(BackupManifest)

public:
    enum class Type
    {
        Full,
        Differential,
        Incremental
    };
    struct Entry
    {
        QByteArray path;
        FileState state;
        quint32 crc = 0;
        // Stored in this run's archive (else held by an earlier one).
        bool stored = true;
    };

    // The first line names the format and its version.
    static QByteArray firstLine() { return QByteArrayLiteral("Vaultwise manifest 1"); }
    // Whether `bytes` begin like a manifest of any version.
    static bool isManifest(const QByteArray &bytes);
    // The entry name inside an archive: ".vaultwise/manifest", or the first
    // of "-2", "-3", ... that no listed file takes.
    static QByteArray entryName(const PathList &listedFiles);
    // "F", "D" or "I".
    static QChar typeLetter(Type type);
    static bool typeFromLetter(QChar letter, Type *type);

    QByteArray id;
    Type type = Type::Full;
    QByteArray baseId;
    QDateTime created;
    QList<Entry> entries;
    QList<QByteArray> deleted;

    // A new random run id.
    static QByteArray newId();

    QByteArray toText() const;
    // False with an error text for anything that is not a well-formed
    // manifest of a version this program reads.
    static bool parse(const QByteArray &text, BackupManifest *manifest, QString *error);

    // The entries by path (built on demand).
    QHash<QByteArray, const Entry *> byPath() const;
    // Files stored in this archive.
    qsizetype storedCount() const;
    // Takes back the entries meant for this archive that it did not get,
    // named as a report names them (`missing`), so that none counts as held
    // here. A file that `base` (the manifest this run builds on, or null)
    // holds keeps the base's entry, held by an earlier archive: the tree as
    // of this run still has its last saved version, and the next backup
    // finds it changed against that entry and stores it. A file the base
    // does not hold leaves the manifest, and the next backup stores it as new.
    void forgetUnsaved(const QStringList &missing, const BackupManifest *base);
};
