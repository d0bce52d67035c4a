/*
 * Runs one archive request: it reads the list file, checks the self-extractor module, plans the
 * entries, then writes them into a target that is committed only after the whole archive was
 * written. Compression runs in a CompressionPool whose task results are taken in plan order. Small
 * files share batch tasks, while chunked files span consecutive tasks. fail keeps only the first
 * error in m_code and the report. m_progress carries totals and cancellation and is marked
 * finished at the end.
 */
#include "archivejob.h"

#include "archiveoutput.h"
#include "archiveplan.h"
#include "compressionpool.h"
#include "deflater.h"
#include "listfile.h"
#include "sevenzip.h"
#include "targetfile.h"
#include "zipwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>
#include <zlib.h>

ArchiveJob::ArchiveJob(const ArchiveRequest &request, const QString &moduleFolder)
    : m_request(request), m_moduleFolder(moduleFolder)
{}

void ArchiveJob::run()
{
    // Running out of memory anywhere below becomes an ordinary failure, so the finished state is
    // still set.
    try {
        runSteps();
    } catch (const std::bad_alloc &) {
        fail(SEVENZIP_ERROR_NO_RESOURCES, QStringLiteral("Out of memory"));
    }
    // Files left out only turn success into a warning; an earlier error code keeps priority.
    if (m_code == 0 && m_report.leftOutCount() > 0)
        m_code = SEVENZIP_WARNING_INPUT_SKIPPED;
    m_progress.setFinished();
}

void ArchiveJob::runSteps()
{
    const QString archivePath = QFileInfo(m_request.archivePath).absoluteFilePath();
    m_report.setArchive(archivePath);
    PathList listEntries;
    QString error;
    const bool listRead =
        ListFile::read(m_request.listFile, m_request.listEncoding, &listEntries, &error);
    // The extra entry is read by its absolute path, after the listed files.
    if (listRead && !m_request.extraEntryFile.isEmpty())
        listEntries.append(QFile::encodeName(m_request.extraEntryFile));
    // The checks run in order (list file, module, existing archive, target creation, plan), and
    // the first one that fails decides the code.
    if (!listRead) {
        fail(SEVENZIP_ERROR_LIST_FILE, error);
    } else if (m_request.selfExtracting && !QFileInfo(modulePath()).isFile()) {
        fail(SEVENZIP_ERROR_SFX_MODULE,
             QStringLiteral("Self-extractor module not found: ") + modulePath());
    } else {
        TargetFile target(archivePath);
        Deflater sampler;
        ArchivePlan plan;
        // An existing archive is never replaced; the target is then not even created.
        if (QFileInfo::exists(archivePath))
            fail(SEVENZIP_ERROR_ARCHIVE_EXISTS,
                 QStringLiteral("The archive exists already: ") + archivePath);
        else if (!target.create(m_request.selfExtracting, &error))
            fail(SEVENZIP_ERROR_CANNOT_WRITE, error);
        else if (!plan.build(m_request.baseFolder, listEntries, sampler, m_progress))
            fail(SEVENZIP_ERROR_CANCELLED, QString());
        else {
            // The extra entry was appended after the listed files, so it is renamed as the plan's
            // last entry.
            if (!m_request.extraEntryFile.isEmpty())
                plan.renameLastEntry(m_request.extraEntryName);
            if (writeArchive(plan, target.device())) {
                m_report.setArchiveBytes(target.device()->size());
                // A commit that finds the path taken reports ARCHIVE_EXISTS; any other commit
                // failure is a write error.
                if (!target.commit(&error))
                    fail(target.alreadyExists() ? SEVENZIP_ERROR_ARCHIVE_EXISTS
                                                : SEVENZIP_ERROR_CANNOT_WRITE,
                         error);
            }
        }
    }
}

bool ArchiveJob::writeArchive(const ArchivePlan &plan, QIODevice *device)
{
    m_progress.setTotal(plan.totalBytes());
    ArchiveOutput output(device);
    // The module's bytes go first, so the ZIP data follows the self-extractor stub.
    if (m_request.selfExtracting && !writeStub(&output))
        return false;
    ZipWriter writer(&output);
    // Any encryption other than Aes256 maps to ZipCrypto.
    const ZipWriter::Encryption encryption =
        m_request.encryption == ArchiveRequest::Encryption::Aes256
            ? ZipWriter::Encryption::Aes256
            : ZipWriter::Encryption::ZipCrypto;
    if (!writer.open(m_request.encrypted ? m_request.password : QByteArray(), encryption))
        return fail(SEVENZIP_ERROR_CANNOT_WRITE, writer.errorString());
    CompressionPool pool(plan, m_progress);
    QString error;
    if (!pool.start(0, &error))
        return fail(SEVENZIP_ERROR_NO_RESOURCES, error);
    if (!writeEntries(plan, writer, pool))
        return false;
    // The writer is closed before the output is flushed, and both must succeed before the caller
    // commits.
    if (!writer.close())
        return fail(SEVENZIP_ERROR_CANNOT_WRITE, writer.errorString());
    if (!output.flush())
        return fail(SEVENZIP_ERROR_CANNOT_WRITE,
                    QStringLiteral("Cannot write the archive: ") + output.errorString());
    return true;
}

bool ArchiveJob::writeStub(QIODevice *device)
{
    QFile module(modulePath());
    if (!module.open(QIODevice::ReadOnly))
        return fail(
            SEVENZIP_ERROR_SFX_MODULE,
            QStringLiteral("Cannot read %1: %2").arg(module.fileName(), module.errorString()));
    const QByteArray stub = module.readAll();
    // An empty module counts as unreadable.
    if (module.error() != QFileDevice::NoError || stub.isEmpty())
        return fail(
            SEVENZIP_ERROR_SFX_MODULE,
            QStringLiteral("Cannot read %1: %2").arg(module.fileName(), module.errorString()));
    if (device->write(stub) != stub.size())
        return fail(SEVENZIP_ERROR_CANNOT_WRITE,
                    QStringLiteral("Cannot write the archive: ") + device->errorString());
    return true;
}

bool ArchiveJob::writeEntries(const ArchivePlan &plan, ZipWriter &writer, CompressionPool &pool)
{
    // The batch task of the small files being written.
    TaskResult batch;
    // -1 matches no task, so the first whole-file entry always takes its batch.
    int batchTask = -1;
    const std::vector<PlannedEntry> &entries = plan.entries();
    for (int index = 0; index < int(entries.size()); ++index) {
        const PlannedEntry &entry = entries[size_t(index)];
        // Cancellation is checked between entries, never inside one.
        if (m_progress.isCancelled())
            return fail(SEVENZIP_ERROR_CANCELLED, QString());
        // Skipped entries are reported with the plan's reason and written nowhere.
        if (entry.skipped) {
            m_report.addLeftOut(plan.name(index), plan.skipReason(index));
            continue;
        }
        // The name's bytes are shared with the plan, not copied.
        const ArchivedFile file = plan.file(index);
        m_progress.setCurrentFile(file.name);
        if (entry.chunked) {
            if (!writeChunked(entry, file, writer, pool))
                return false;
            continue;
        }
        // Entries with the same firstTask reuse one batch result taken once, so such entries must
        // be adjacent in the plan or the batch would be taken twice.
        if (entry.firstTask != batchTask) {
            if (!pool.take(entry.firstTask, &batch))
                return fail(SEVENZIP_ERROR_CANCELLED, QString());
            batchTask = entry.firstTask;
        }
        if (!writeWhole(entry, file, batch, writer))
            return false;
    }
    return true;
}

bool ArchiveJob::writeWhole(const PlannedEntry &entry, const ArchivedFile &file,
                            const TaskResult &batch, ZipWriter &writer)
{
    // slot selects this file's result in the batch; its compressed bytes are batch.data from
    // offset for length bytes.
    const FileResult &result = batch.files[size_t(entry.slot)];
    // An unreadable file is left out but still counted as done, so progress reaches its total.
    if (result.failed) {
        m_report.addLeftOut(file.name, result.error);
        m_progress.addDone(file.size);
        return true;
    }
    EntryHeader header;
    header.file = file;
    header.deflated = result.deflated;
    // The whole file was compressed beforehand, so its CRC is known before the data is written.
    header.crcKnown = true;
    header.crc = result.crc;
    if (!writer.beginEntry(header) ||
        !writer.write(batch.data.constData() + result.offset, result.length) ||
        !writer.endEntry(result.inputBytes, result.crc))
        return fail(SEVENZIP_ERROR_CANNOT_WRITE, writer.errorString());
    // counted is 0 because none of this file's bytes reached the progress yet; finishEntry adds
    // all of file.size.
    finishEntry(file, result.inputBytes, 0, result.changed, QString());
    return true;
}

bool ArchiveJob::writeChunked(const PlannedEntry &entry, const ArchivedFile &file,
                              ZipWriter &writer, CompressionPool &pool)
{
    TaskResult result;
    if (!pool.take(entry.firstTask, &result))
        return fail(SEVENZIP_ERROR_CANCELLED, QString());
    // A failure in the first chunk means nothing was written; the remaining tasks from 1 on are
    // still taken.
    if (result.files.front().failed) {
        m_report.addLeftOut(file.name, result.files.front().error);
        m_progress.addDone(file.size);
        return skipTasks(entry, 1, pool);
    }
    EntryHeader header;
    header.file = file;
    header.deflated = !entry.stored;
    // Size and CRC are only known after the last chunk and go to endEntry.
    header.crcKnown = false;
    if (!writer.beginEntry(header))
        return fail(SEVENZIP_ERROR_CANNOT_WRITE, writer.errorString());
    qint64 size = 0;
    quint32 crc = 0;
    QString readError;
    bool changed = false;
    int task = 0;
    for (;;) {
        FileResult &chunk = result.files.front();
        changed = changed || chunk.changed;
        if (chunk.failed) {
            // The file became unreadable part way: end the deflate stream after
            // the chunks written so far and keep what was read.
            readError = chunk.error;
            // The failed chunk becomes an empty final chunk whose data is only the deflate stream
            // end (nothing when stored). crc 0 and inputBytes 0 leave the combined CRC and size
            // unchanged.
            chunk = FileResult();
            chunk.endOfFile = true;
            result.data = header.deflated ? Deflater::streamEnd() : QByteArray();
            chunk.length = result.data.size();
        }
        if (!writer.write(result.data.constData() + chunk.offset, chunk.length))
            return fail(SEVENZIP_ERROR_CANNOT_WRITE, writer.errorString());
        // Joins the chunk's own CRC to the running one; e.g. chunks of 4 and 6 bytes give the CRC
        // of all 10 bytes without rereading them.
        crc = quint32(crc32_combine(crc, chunk.crc, z_off_t(chunk.inputBytes)));
        size += chunk.inputBytes;
        m_progress.addDone(chunk.inputBytes);
        // Stops after taskCount chunks or at the end of the file, whichever comes first; task is
        // then the number of tasks taken.
        if (++task == entry.taskCount || chunk.endOfFile)
            break;
        if (!pool.take(entry.firstTask + task, &result))
            return fail(SEVENZIP_ERROR_CANCELLED, QString());
    }
    if (!writer.endEntry(size, crc))
        return fail(SEVENZIP_ERROR_CANNOT_WRITE, writer.errorString());
    // counted = size because chunks were added to the progress as they were written; e.g. 100
    // planned and 80 read adds the missing 20.
    finishEntry(file, size, size, changed, readError);
    // Tasks planned beyond where the file ended are taken and dropped, starting at the first one
    // not yet taken.
    return skipTasks(entry, task, pool);
}

void ArchiveJob::finishEntry(const ArchivedFile &file, qint64 size, qint64 counted, bool changed,
                             const QString &readError)
{
    // Negative when the file grew: 100 planned and 120 read adds -20, so the net done for the file
    // is what was planned.
    m_progress.addDone(file.size - counted);
    m_report.addFile(size);
    // A read error takes priority over a size change; in both cases the bytes read stay in the
    // archive and the file is also listed as left out with the reason.
    if (!readError.isEmpty()) {
        m_report.addLeftOut(file.name,
                            QStringLiteral("read error after %1 bytes, only those are in the "
                                           "archive: %2")
                                .arg(size)
                                .arg(readError));
    } else if (changed || size != file.size) {
        m_report.addLeftOut(file.name,
                            QStringLiteral("changed while it was read (%1 bytes when the backup "
                                           "started, %2 bytes read); the archive holds the bytes "
                                           "read")
                                .arg(file.size)
                                .arg(size));
    }
}

bool ArchiveJob::skipTasks(const PlannedEntry &entry, int from, CompressionPool &pool)
{
    TaskResult unused;
    for (int task = from; task < entry.taskCount; ++task) {
        if (!pool.take(entry.firstTask + task, &unused))
            return fail(SEVENZIP_ERROR_CANCELLED, QString());
    }
    return true;
}

QString ArchiveJob::modulePath() const
{
    const QString module = m_request.sfxModule;
    // A relative module name is looked up in m_moduleFolder.
    if (QDir::isAbsolutePath(module))
        return module;
    return m_moduleFolder + QLatin1Char('/') + module;
}

bool ArchiveJob::fail(int code, const QString &error)
{
    // Only the first failure sets the code and the report; later calls change nothing.
    if (m_code == 0) {
        m_code = code;
        if (code == SEVENZIP_ERROR_CANCELLED)
            m_report.setCancelled();
        else
            m_report.setError(error);
    }
    // Always false, so callers can return fail(...) directly.
    return false;
}
