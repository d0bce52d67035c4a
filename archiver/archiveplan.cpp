/*
 * Plans an archive run. build() takes each list entry's archive name and skips entries that name
 * no file or whose folder cannot be opened. examineAll() then takes the status of every remaining
 * file on up to eight threads, and planTasks() puts small files into batch tasks and splits large
 * ones into chunks, in list order. Every name is read below one of two descriptors, the base
 * folder or "/", which stay open until the destructor or the next build(). Skip reasons are kept
 * by entry index, and the total counts only planned files.
 */
#include "archiveplan.h"

#include "deflater.h"
#include "foldercursor.h"
#include "inputfile.h"
#include "jobprogress.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// A large file is judged by eight pieces of 32 KiB, a sample of at most 256 KiB.
constexpr int kSamplePieces = 8;
constexpr qint64 kSamplePiece = 32 * 1024;

} // namespace

ArchivePlan::~ArchivePlan()
{
    if (m_baseFd >= 0)
        ::close(m_baseFd);
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

bool ArchivePlan::build(const QString &baseFolder, PathList &listEntries, Deflater &deflater,
                        const JobProgress &progress)
{
    // Everything is cleared so that build() can run again on the same plan; with m_batchFiles at
    // zero the first small file opens a new batch.
    m_names.clear();
    m_lastEntryName.clear();
    m_entries.clear();
    m_skipReasons.clear();
    m_tasks.clear();
    m_totalBytes = 0;
    m_batchFiles = 0;
    // The old base folder is closed before the new one is opened; "/" is opened once and kept for
    // later builds.
    if (m_baseFd >= 0)
        ::close(m_baseFd);
    if (m_rootFd < 0)
        m_rootFd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Names are read relative to the open base folder, so that their length
    // is not limited by PATH_MAX.
    const QByteArray base =
        QFile::encodeName(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder);
    m_baseFd = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // errno is read right after the open, so the reason is the open's.
    const QString baseError = m_baseFd < 0 ? qt_error_string(errno) : QString();
    m_entries.reserve(size_t(listEntries.size()));
    // Archive names are never longer than their list entries.
    m_names.reserve(listEntries.byteSize(), listEntries.size());
    for (qsizetype i = 0; i < listEntries.size(); ++i) {
        if (progress.isCancelled())
            return false;
        const QByteArrayView listEntry = listEntries.at(i);
        const int index = int(m_entries.size());
        PlannedEntry entry;
        entry.absolute = listEntry.startsWith('/');
        // The usual name is taken as it stands, with no copy: "a/b" stays "a/b", "a/../b" becomes
        // "b", "/etc/x" becomes "etc/x" (read below "/"), and "../.." becomes empty.
        const QByteArray cleaned = isArchiveName(listEntry) ? QByteArray() : archiveName(listEntry);
        // A list entry that names no file is reported as it stands.
        m_names.append(cleaned.isEmpty() ? listEntry : cleaned);
        if (cleaned.isEmpty() && !isArchiveName(listEntry))
            skip(&entry, index, QStringLiteral("Not a file name"));
        else if (folderOf(entry) < 0)
            skip(&entry, index, QStringLiteral("Cannot open the base folder: ") + baseError);
        // Skipped entries are kept too, so that indices match names and list order.
        m_entries.push_back(entry);
    }
    listEntries.release();
    if (!examineAll(progress))
        return false;
    // Planning runs on one thread after all statuses are taken, since batches depend on the
    // entries before them.
    for (size_t index = 0; index < m_entries.size(); ++index) {
        if (!m_entries[index].skipped)
            planTasks(&m_entries[index], int(index), deflater);
    }
    return true;
}

bool ArchivePlan::examineAll(const JobProgress &progress)
{
    // The status calls are most of the plan's time with many small files:
    // each core takes an equal share of the list.
    const int shares = qBound(1, QThread::idealThreadCount(), 8);
    // Each share collects its own failures, so no thread writes the reason map; they are applied
    // after the join.
    std::vector<std::vector<std::pair<int, QString>>> failures(static_cast<size_t>(shares));
    const auto examineShare = [this, &progress, &failures, shares](int share) {
        const size_t count = m_entries.size();
        // Shares split the list by index: 10 entries and 3 shares give 0 to 3, 3 to 6 and 6 to 10.
        const size_t end = count * size_t(share + 1) / size_t(shares);
        FolderCursor cursor;
        for (size_t index = count * size_t(share) / size_t(shares); index < end; ++index) {
            // Cancellation is checked once every 1024 entries.
            if (index % 1024 == 0 && progress.isCancelled())
                return;
            QString reason;
            if (!m_entries[index].skipped &&
                !examine(&m_entries[index], int(index), &cursor, &reason))
                failures[size_t(share)].push_back({int(index), reason});
        }
    };
    std::vector<std::thread> threads;
    for (int share = 1; share < shares; ++share) {
        try {
            threads.emplace_back(examineShare, share);
        } catch (const std::system_error &) {
            // A thread that cannot be started has its share run here before the next thread is
            // started.
            examineShare(share);
        }
    }
    examineShare(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const auto &share : failures) {
        for (const auto &failure : share)
            skip(&m_entries[size_t(failure.first)], failure.first, failure.second);
    }
    // A cancel that came during the examination fails the build even when every share finished.
    return !progress.isCancelled();
}

void ArchivePlan::renameLastEntry(const QByteArray &name)
{
    if (!m_entries.empty())
        m_lastEntryName = name;
}

ArchivedFile ArchivePlan::file(int index) const
{
    const PlannedEntry &entry = m_entries[size_t(index)];
    ArchivedFile file;
    file.name = !m_lastEntryName.isNull() && size_t(index) + 1 == m_entries.size() ? m_lastEntryName
                                                                                   : name(index);
    file.size = entry.size;
    // Whole seconds, rounded down also before 1970.
    file.modified = entry.modifiedNs / 1000000000 - (entry.modifiedNs % 1000000000 < 0 ? 1 : 0);
    file.mode = entry.mode;
    return file;
}

QString ArchivePlan::skipReason(int index) const
{
    const auto found = m_skipReasons.find(index);
    return found == m_skipReasons.end() ? QString() : found->second;
}

void ArchivePlan::skip(PlannedEntry *entry, int index, const QString &reason)
{
    entry->skipped = true;
    m_skipReasons[index] = reason;
}

bool ArchivePlan::isArchiveName(QByteArrayView listEntry)
{
    // Relative, and no part empty, "." or "..".
    qsizetype start = 0;
    // Running to at == size closes the last part, so "a/" (an empty last part) and an empty entry
    // both fail.
    for (qsizetype at = 0; at <= listEntry.size(); ++at) {
        if (at < listEntry.size() && listEntry[at] != '/')
            continue;
        const QByteArrayView part = listEntry.sliced(start, at - start);
        if (part.isEmpty() || part == ".")
            return false;
        if (part == "..")
            return false;
        start = at + 1;
    }
    return true;
}

QByteArray ArchivePlan::archiveName(QByteArrayView listEntry)
{
    // What would still lead above the base folder, or make the name
    // absolute, is dropped.
    QList<QByteArray> parts;
    for (const QByteArray &piece : listEntry.toByteArray().split('/')) {
        if (piece.isEmpty() || piece == ".")
            continue;
        // A ".." with nothing before it is dropped: "../a" gives "a", "a/../../b" gives "b".
        if (piece == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join('/');
}

bool ArchivePlan::examine(PlannedEntry *entry, int index, FolderCursor *cursor,
                          QString *reason) const
{
    struct stat info;
    // Each examining thread passes its own cursor.
    if (!InputFile::statusOf(folderOf(*entry), name(index), &info, reason, cursor))
        return false;
    if (!S_ISREG(info.st_mode)) {
        *reason = S_ISDIR(info.st_mode) ? QStringLiteral("Is a folder")
                                        : QStringLiteral("Not a regular file");
        return false;
    }
    entry->size = info.st_size;
    entry->mode = info.st_mode;
    entry->device = info.st_dev;
    entry->inode = info.st_ino;
    entry->modifiedNs = InputFile::modifiedNs(info);
    return true;
}

void ArchivePlan::planTasks(PlannedEntry *entry, int index, Deflater &deflater)
{
    entry->chunked = entry->size > kWholeFileLimit;
    entry->firstTask = int(m_tasks.size());
    if (!entry->chunked) {
        // Into the open batch while it has room, else into a new one.
        CompressionTask *batch = m_tasks.empty() ? nullptr : &m_tasks.back();
        // A small file joins the open batch only if the last task is a batch with under 256 files
        // and the bytes still fit in 1 MiB: 600 KiB then 500 KiB starts a new batch. A file above
        // 1 MiB gets a batch of its own.
        if (batch != nullptr && batch->batch && m_batchFiles < kBatchFiles &&
            batch->length + entry->size <= kBatchBytes) {
            batch->lastEntry = index;
            batch->length += entry->size;
            // Points at the open batch, which is the last task.
            entry->firstTask = int(m_tasks.size()) - 1;
            entry->slot = m_batchFiles++;
        } else {
            m_tasks.push_back({index, index, 0, entry->size, true, true});
            entry->slot = 0;
            m_batchFiles = 1;
        }
        entry->taskCount = 1;
    } else {
        // Stored when the sample does not shrink.
        entry->stored = !sampleIsCompressible(*entry, index, deflater);
        // Sizes above 16 MiB give at least three chunks: 20 MiB gives 8, 8 and 4 MiB, the last one
        // flagged.
        for (qint64 offset = 0; offset < entry->size; offset += kChunkSize) {
            const qint64 length = qMin(kChunkSize, entry->size - offset);
            m_tasks.push_back(
                {index, index, offset, length, offset + length == entry->size, false});
        }
        entry->taskCount = int(m_tasks.size()) - entry->firstTask;
    }
    m_totalBytes += entry->size;
}

bool ArchivePlan::sampleIsCompressible(const PlannedEntry &entry, int index,
                                       Deflater &deflater) const
{
    // Pieces from evenly spaced places; an unreadable file is left to its
    // compression tasks to report.
    InputFile file;
    // A file that cannot be opened is treated as compressible; its tasks report the error.
    if (!file.open(folderOf(entry), name(index)))
        return true;
    QByteArray sample(kSamplePieces * kSamplePiece, Qt::Uninitialized);
    qint64 size = 0;
    for (int piece = 0; piece < kSamplePieces; ++piece) {
        // Spacing is more than 2 MiB for any chunked file, so the 32 KiB pieces never overlap;
        // short reads only shorten the sample.
        const qint64 offset = entry.size / kSamplePieces * piece;
        const qint64 got = file.readAt(offset, sample.data() + size, kSamplePiece);
        if (got < 0)
            return true;
        size += got;
    }
    return deflater.worthCompressing(sample.constData(), size);
}
