#include "archiveplan.h"

#include "deflater.h"
#include "inputfile.h"
#include "jobprogress.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int kSamplePieces = 8;
constexpr qint64 kSamplePiece = 32 * 1024;

} // namespace

bool ArchivePlan::build(const QString &baseFolder, const QStringList &listEntries,
                        Deflater &deflater, const JobProgress &progress)
{
    m_entries.clear();
    m_tasks.clear();
    m_totalBytes = 0;
    const QString base = baseFolder.isEmpty() ? QDir::currentPath() : baseFolder;
    m_entries.reserve(size_t(listEntries.size()));
    for (const QString &listEntry : listEntries) {
        if (progress.isCancelled())
            return false;
        PlannedEntry entry;
        entry.file.name = archiveName(listEntry);
        entry.path = listEntry.startsWith(QLatin1Char('/'))
                         ? QDir::cleanPath(listEntry)
                         : QDir::cleanPath(base + QLatin1Char('/') + listEntry);
        if (entry.file.name.isEmpty())
            entry.skipReason = QStringLiteral("Not a file name");
        else
            planEntry(&entry, deflater);
        m_entries.push_back(entry);
    }
    return true;
}

QString ArchivePlan::archiveName(const QString &listEntry)
{
    // Inner ".." parts are resolved; what would still lead above the base
    // folder, or make the name absolute, is dropped.
    QStringList parts;
    const QStringList pieces =
        QDir::cleanPath(listEntry).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (piece != QLatin1String(".") && piece != QLatin1String(".."))
            parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

void ArchivePlan::planEntry(PlannedEntry *entry, Deflater &deflater)
{
    struct stat info;
    if (::stat(QFile::encodeName(entry->path).constData(), &info) != 0) {
        entry->skipReason = qt_error_string(errno);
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
    entry->chunked = entry->file.size > kWholeFileLimit;
    entry->firstTask = int(m_tasks.size());
    const int index = int(m_entries.size());
    if (!entry->chunked) {
        m_tasks.push_back({index, 0, entry->file.size, true});
    } else {
        entry->stored = !sampleIsCompressible(*entry, deflater);
        for (qint64 offset = 0; offset < entry->file.size; offset += kChunkSize) {
            const qint64 length = qMin(kChunkSize, entry->file.size - offset);
            m_tasks.push_back({index, offset, length, offset + length == entry->file.size});
        }
    }
    entry->taskCount = int(m_tasks.size()) - entry->firstTask;
    m_totalBytes += entry->file.size;
}

bool ArchivePlan::sampleIsCompressible(const PlannedEntry &entry, Deflater &deflater)
{
    // Pieces from evenly spaced places; an unreadable file is left to its
    // compression tasks to report.
    InputFile file;
    if (!file.open(entry.path))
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
