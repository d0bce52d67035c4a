#pragma once

#include "archivedfile.h"
#include "engine/pathlist.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <sys/types.h>
#include <vector>

class Deflater;
class FolderCursor;
class JobProgress;

// One listed file as the run archives it: what its status said when the run
// was planned. Its name is kept by the plan (ArchivePlan::name), so that an
// entry is a few numbers: a million of them take 56 MB.
struct PlannedEntry
{
    qint64 size = 0;
    // Modification time when planned, in nanoseconds: a file whose time or
    // size differs after reading changed while it was read.
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    // Unix mode bits.
    quint32 mode = 0;
    // The first task of the file (the batch task of a small file) and the
    // number of its tasks; `slot` is the file's place in its batch.
    int firstTask = 0;
    int taskCount = 0;
    int slot = 0;
    // Named by an absolute path (read below "/" rather than the base folder).
    bool absolute = false;
    // Read and deflated in chunks rather than as one buffer.
    bool chunked = false;
    // A chunked file whose data does not shrink: stored, not deflated.
    bool stored = false;
    // The file cannot be archived; ArchivePlan::skipReason says why.
    bool skipped = false;
};

// A piece of work for a compression thread: a batch of whole small files
// (entries `entry` to `lastEntry`, those that can be read, in list order), or
// one chunk of a large file. Batches spare small files a thread hand-off
// each.
struct CompressionTask
{
    int entry = 0;
    int lastEntry = 0;
    qint64 offset = 0;
    // The bytes the task reads: all files of a batch, or the chunk.
    qint64 length = 0;
    bool last = true;
    bool batch = false;
};

// The files of one run, looked at once before anything is written: sizes for
// the progress total, what cannot be read, and the work divided into tasks in
// list order.
class ArchivePlan final
{
public:
    ArchivePlan() = default;
    ~ArchivePlan();
    ArchivePlan(const ArchivePlan &) = delete;
    ArchivePlan &operator=(const ArchivePlan &) = delete;

    // Files up to this size are read and deflated as one buffer.
    static constexpr qint64 kWholeFileLimit = 16 * 1024 * 1024;
    static constexpr qint64 kChunkSize = 8 * 1024 * 1024;
    // A batch of whole files ends once it holds this many files or bytes.
    static constexpr int kBatchFiles = 256;
    static constexpr qint64 kBatchBytes = 1024 * 1024;

    // `baseFolder` empty means the current folder. `deflater` samples large
    // files to learn whether deflating them is worth it. The list is
    // released once its names are taken. False when the job was cancelled
    // meanwhile.
    bool build(const QString &baseFolder, PathList &listEntries, Deflater &deflater,
               const JobProgress &progress);

    const std::vector<PlannedEntry> &entries() const { return m_entries; }
    const std::vector<CompressionTask> &tasks() const { return m_tasks; }
    // Gives the last entry the archive name `name` (an entry read from a
    // path outside the base folder); it is still read by its listed path.
    void renameLastEntry(const QByteArray &name);
    // Bytes of every file that can be read.
    qint64 totalBytes() const { return m_totalBytes; }

    // The archive name of entry `index` (sharing the plan's bytes, and
    // followed by a zero byte): where the file is read from below
    // folderOf(), and its name in the archive unless renameLastEntry()
    // gave the last entry another (file() has the name the archive takes).
    QByteArray name(int index) const { return m_names.shared(index); }
    int folderOf(const PlannedEntry &entry) const { return entry.absolute ? m_rootFd : m_baseFd; }
    // What the archive records about entry `index` besides its data.
    ArchivedFile file(int index) const;
    // Why a skipped entry cannot be archived.
    QString skipReason(int index) const;

    // The archive name of a list entry: relative, without ".", ".." or empty
    // parts; inner ".." parts take back the part before them.
    static QByteArray archiveName(QByteArrayView listEntry);
    // Whether a list entry is an archive name as it stands: relative, and no
    // part empty, "." or ".." (the usual case, taken without a copy of its
    // parts).
    static bool isArchiveName(QByteArrayView listEntry);

private:
    // Takes every listed file's status (the entries not skipped already);
    // false when the job was cancelled meanwhile.
    bool examineAll(const JobProgress &progress);
    // One file's status into `entry`; false with the reason it cannot be
    // archived.
    bool examine(PlannedEntry *entry, int index, FolderCursor *cursor, QString *reason) const;
    // The file's tasks: a place in a batch, or its chunks.
    void planTasks(PlannedEntry *entry, int index, Deflater &deflater);
    void skip(PlannedEntry *entry, int index, const QString &reason);
    bool sampleIsCompressible(const PlannedEntry &entry, int index, Deflater &deflater) const;

    PathList m_names;
    // The archive name of the last entry when it differs from its path.
    QByteArray m_lastEntryName;
    std::vector<PlannedEntry> m_entries;
    std::map<int, QString> m_skipReasons;
    std::vector<CompressionTask> m_tasks;
    qint64 m_totalBytes = 0;
    // Files in the last batch task so far.
    int m_batchFiles = 0;
    // The base folder and "/", open for the length of the run.
    int m_baseFd = -1;
    int m_rootFd = -1;
};
