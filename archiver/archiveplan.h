#pragma once

#include "archivedfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <sys/types.h>
#include <vector>

class Deflater;
class JobProgress;

// One listed file as the run archives it.
struct PlannedEntry
{
    ArchivedFile file;
    // Where it is read from: a path below `folderFd` (the base folder, or
    // the current folder for an absolute path).
    int folderFd = -1;
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    // Modification time when planned, in nanoseconds: a file whose time or
    // size differs after reading changed while it was read.
    qint64 modifiedNs = 0;
    // Read and deflated in chunks rather than as one buffer.
    bool chunked = false;
    // A chunked file whose data does not shrink: stored, not deflated.
    bool stored = false;
    // The first task of the file (the batch task of a small file) and the
    // number of its tasks; `slot` is the file's place in its batch.
    int firstTask = 0;
    int taskCount = 0;
    int slot = 0;
    // Why the file cannot be archived; empty when it can.
    QString skipReason;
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
    // files to learn whether deflating them is worth it. False when the job
    // was cancelled meanwhile.
    bool build(const QString &baseFolder, const QList<QByteArray> &listEntries, Deflater &deflater,
               const JobProgress &progress);

    const std::vector<PlannedEntry> &entries() const { return m_entries; }
    const std::vector<CompressionTask> &tasks() const { return m_tasks; }
    // Bytes of every file that can be read.
    qint64 totalBytes() const { return m_totalBytes; }

    // The archive name of a list entry: relative, without ".", ".." or empty
    // parts; inner ".." parts take back the part before them.
    static QByteArray archiveName(const QByteArray &listEntry);

private:
    void planEntry(PlannedEntry *entry, Deflater &deflater);
    static bool sampleIsCompressible(const PlannedEntry &entry, Deflater &deflater);

    std::vector<PlannedEntry> m_entries;
    std::vector<CompressionTask> m_tasks;
    qint64 m_totalBytes = 0;
    // Files in the last batch task so far.
    int m_batchFiles = 0;
    // The base folder, open for the length of the run.
    int m_baseFd = -1;
};
