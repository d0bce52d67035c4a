#include "archiveplan.h"

#include "deflater.h"
#include "inputfile.h"
#include "jobprogress.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSamplePieces = 8;
constexpr qint64 kSamplePiece = 32 * 1024;

} // namespace

ArchivePlan::~ArchivePlan()
{
    if (m_baseFd >= 0)
        ::close(m_baseFd);
}

bool ArchivePlan::build(const QString &baseFolder, const QList<QByteArray> &listEntries,
                        Deflater &deflater, const JobProgress &progress)
{
    m_entries.clear();
    m_tasks.clear();
    m_totalBytes = 0;
    m_batchFiles = 0;
    if (m_baseFd >= 0)
        ::close(m_baseFd);
    // Names are read relative to the open base folder, so that their length
    // is not limited by PATH_MAX.
    const QByteArray base =
        QFile::encodeName(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder);
    m_baseFd = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QString baseError = m_baseFd < 0 ? qt_error_string(errno) : QString();
    m_entries.reserve(size_t(listEntries.size()));
    for (const QByteArray &listEntry : listEntries) {
        if (progress.isCancelled())
            return false;
        PlannedEntry entry;
        entry.file.name = archiveName(listEntry);
        const bool absolute = listEntry.startsWith('/');
        entry.folderFd = absolute ? AT_FDCWD : m_baseFd;
        entry.path = absolute ? '/' + entry.file.name : entry.file.name;
        if (entry.file.name.isEmpty())
            entry.skipReason = QStringLiteral("Not a file name");
        else if (!absolute && m_baseFd < 0)
            entry.skipReason = QStringLiteral("Cannot open the base folder: ") + baseError;
        else
            planEntry(&entry, deflater);
        m_entries.push_back(entry);
    }
    return true;
}

QByteArray ArchivePlan::archiveName(const QByteArray &listEntry)
{
    // What would still lead above the base folder, or make the name
    // absolute, is dropped.
    QList<QByteArray> parts;
    for (const QByteArray &piece : listEntry.split('/')) {
        if (piece.isEmpty() || piece == ".")
            continue;
        if (piece == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join('/');
}

void ArchivePlan::planEntry(PlannedEntry *entry, Deflater &deflater)
{
    struct stat info;
    QString error;
    if (!InputFile::statusOf(entry->folderFd, entry->path, &info, &error)) {
        entry->skipReason = error;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        entry->skipReason = S_ISDIR(info.st_mode) ? QStringLiteral("Is a folder")
                                                  : QStringLiteral("Not a regular file");
        return;
    }
    entry->file.size = info.st_size;
    entry->file.modified = info.st_mtime;
    entry->file.mode = info.st_mode;
    entry->device = info.st_dev;
    entry->inode = info.st_ino;
    entry->modifiedNs = InputFile::modifiedNs(info);
    entry->chunked = entry->file.size > kWholeFileLimit;
    entry->firstTask = int(m_tasks.size());
    const int index = int(m_entries.size());
    if (!entry->chunked) {
        // Into the open batch while it has room, else into a new one.
        CompressionTask *batch = m_tasks.empty() ? nullptr : &m_tasks.back();
        if (batch != nullptr && batch->batch && m_batchFiles < kBatchFiles &&
            batch->length + entry->file.size <= kBatchBytes) {
            batch->lastEntry = index;
            batch->length += entry->file.size;
            entry->firstTask = int(m_tasks.size()) - 1;
            entry->slot = m_batchFiles++;
        } else {
            m_tasks.push_back({index, index, 0, entry->file.size, true, true});
            entry->slot = 0;
            m_batchFiles = 1;
        }
        entry->taskCount = 1;
    } else {
        entry->stored = !sampleIsCompressible(*entry, deflater);
        for (qint64 offset = 0; offset < entry->file.size; offset += kChunkSize) {
            const qint64 length = qMin(kChunkSize, entry->file.size - offset);
            m_tasks.push_back(
                {index, index, offset, length, offset + length == entry->file.size, false});
        }
        entry->taskCount = int(m_tasks.size()) - entry->firstTask;
    }
    m_totalBytes += entry->file.size;
}

bool ArchivePlan::sampleIsCompressible(const PlannedEntry &entry, Deflater &deflater)
{
    // Pieces from evenly spaced places; an unreadable file is left to its
    // compression tasks to report.
    InputFile file;
    if (!file.open(entry.folderFd, entry.path))
        return true;
    QByteArray sample(kSamplePieces * kSamplePiece, Qt::Uninitialized);
    qint64 size = 0;
    for (int piece = 0; piece < kSamplePieces; ++piece) {
        const qint64 offset = entry.file.size / kSamplePieces * piece;
        const qint64 got = file.readAt(offset, sample.data() + size, kSamplePiece);
        if (got < 0)
            return true;
        size += got;
    }
    return deflater.worthCompressing(sample.constData(), size);
}
