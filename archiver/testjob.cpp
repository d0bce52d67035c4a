/*
 * Tests a ZIP archive by extracting every entry through the archive reader, counting the bytes for
 * progress and discarding them. run() opens a reader, totalBytes() walks the directory once for
 * the progress total, and testEntries() splits the entries by index over one to eight shares. Each
 * share walks the whole directory with its own reader but extracts only its own entries. Shares
 * record damaged entries and file counts under m_lock, and fail() keeps only the first result
 * code. After all threads join, the damaged entries are sorted into archive order and reported.
 */
#include "testjob.h"

#include "aes/aescipher.h"
#include "engine/entryname.h"
#include "readaheadsource.h"
#include "reader/zipfilesource.h"
#include "reader/zipreader.h"
#include "sevenzip.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr size_t kDetailBytes = 256;

QString readerError(int status, const char *detail)
{
    const QString text = QString::fromUtf8(zipreader_error_text(status));
    // Without a detail, the reader's generic text stands alone; otherwise the result reads "text:
    // detail".
    if (detail == nullptr || *detail == '\0')
        return text;
    return text + QLatin1String(": ") + QString::fromUtf8(detail);
}

} // namespace

TestJob::TestJob(const ArchiveRequest &request) : m_request(request) {}

int TestJob::codeFor(int readerStatus)
{
    // END counts as success because it only marks the end of the directory walk; any status not
    // listed is treated as damaged headers.
    switch (readerStatus) {
    case ZIPREADER_OK:
    case ZIPREADER_END:
        return SEVENZIP_OK;
    case ZIPREADER_ERROR_IO:
        return SEVENZIP_ERROR_CANNOT_READ_ARCHIVE;
    case ZIPREADER_ERROR_NOT_ZIP:
        return SEVENZIP_ERROR_NOT_ARCHIVE;
    case ZIPREADER_ERROR_TRUNCATED:
    case ZIPREADER_ERROR_BAD_HEADER:
        return SEVENZIP_ERROR_DAMAGED_HEADERS;
    case ZIPREADER_ERROR_BAD_DATA:
    case ZIPREADER_ERROR_CRC:
    case ZIPREADER_ERROR_SIZE:
    case ZIPREADER_ERROR_AUTHENTICATION:
        return SEVENZIP_ERROR_DAMAGED_DATA;
    case ZIPREADER_ERROR_NO_PASSWORD:
    case ZIPREADER_ERROR_WRONG_PASSWORD:
        return SEVENZIP_ERROR_WRONG_PASSWORD;
    case ZIPREADER_ERROR_UNSUPPORTED_METHOD:
    case ZIPREADER_ERROR_UNSUPPORTED_ENCRYPTION:
    case ZIPREADER_ERROR_MULTIPLE_DISKS:
        return SEVENZIP_ERROR_UNSUPPORTED;
    case ZIPREADER_ERROR_NO_MEMORY:
        return SEVENZIP_ERROR_NO_RESOURCES;
    case ZIPREADER_ERROR_STOPPED:
        return SEVENZIP_ERROR_CANCELLED;
    default:
        return SEVENZIP_ERROR_DAMAGED_HEADERS;
    }
}

zipreader *TestJob::openReader()
{
    const QString path = QFileInfo(m_request.archivePath).absoluteFilePath();
    zipreader *opened = nullptr;
    char detail[kDetailBytes] = "";
    // The entries' headers are read through a read-ahead source: a few large
    // reads instead of several small ones per entry.
    zipreader_source file;
    zipreader_source source;
    // errno is cleared so that, after a failed open, a nonzero errno names the system's reason;
    // otherwise the reader's own text is used.
    errno = 0;
    int status = zipfilesource_from_path(&file, QFile::encodeName(path).constData());
    if (status != ZIPREADER_OK) {
        std::snprintf(detail, sizeof detail, "cannot open the file: %s",
                      errno != 0 ? std::strerror(errno) : zipreader_error_text(status));
    } else if (!ReadAheadSource::wrap(file, &source)) {
        status = ZIPREADER_ERROR_NO_MEMORY;
    } else {
        status = zipreader_open_source(&opened, &source, detail, sizeof detail);
    }
    if (status != ZIPREADER_OK) {
        fail(codeFor(status),
             QStringLiteral("Cannot open the archive: ") + readerError(status, detail));
        return nullptr;
    }
    // Every reader gets the AES cipher, but only an encrypted request sets the password; either
    // call failing closes the opened reader and is reported as out of memory.
    if (zipreader_add_cipher(opened, aes_cipher()) != ZIPREADER_OK ||
        (m_request.encrypted &&
         zipreader_set_password(opened, m_request.password.constData(),
                                size_t(m_request.password.size())) != ZIPREADER_OK)) {
        zipreader_close(opened);
        fail(SEVENZIP_ERROR_NO_RESOURCES, QStringLiteral("Out of memory"));
        return nullptr;
    }
    return opened;
}

void TestJob::run()
{
    const QString path = QFileInfo(m_request.archivePath).absoluteFilePath();
    m_report.setArchive(path);
    // The reader is closed when testEntries returns, and the progress is marked finished whether
    // or not the archive could be opened.
    if (zipreader *opened = openReader()) {
        std::unique_ptr<zipreader, void (*)(zipreader *)> reader(opened, zipreader_close);
        m_report.setArchiveBytes(QFileInfo(path).size());
        testEntries(reader.get());
    }
    m_progress.setFinished();
}

void TestJob::testEntries(zipreader *reader)
{
    // totalBytes leaves this reader at the end of the directory, which is why every share rewinds
    // before it walks.
    m_progress.setTotal(totalBytes(reader));
    // Inflating and checking is the cost of reading an archive back: the
    // entries are shared out over the cores, as they were when written.
    const int shares = qBound(1, QThread::idealThreadCount(), 8);
    std::vector<std::thread> threads;
    for (int share = 1; share < shares; ++share) {
        try {
            threads.emplace_back([this, share, shares] { testShare(nullptr, share, shares); });
        } catch (const std::system_error &) {
            // Fewer threads: this thread takes the share itself.
            testShare(nullptr, share, shares);
        }
    }
    testShare(reader, 0, shares);
    for (std::thread &thread : threads)
        thread.join();
    // Shares finish in any order, so damaged entries are sorted by index. Because fail() keeps
    // only the first code, the message names the lowest-index damaged entry unless another failure
    // came first.
    std::sort(m_damaged.begin(), m_damaged.end(),
              [](const Damage &a, const Damage &b) { return a.index < b.index; });
    for (const Damage &damage : m_damaged) {
        m_report.addDamaged(damage.name, damage.error);
        fail(codeFor(damage.status), QStringLiteral("First damaged entry: ") +
                                         EntryName::display(damage.name) + QLatin1String(": ") +
                                         damage.error);
    }
}

void TestJob::testShare(zipreader *reader, int share, int shares)
{
    std::unique_ptr<zipreader, void (*)(zipreader *)> own(nullptr, zipreader_close);
    if (reader == nullptr) {
        own.reset(openReader());
        reader = own.get();
        if (reader == nullptr)
            return;
    }
    // Every share walks every entry to keep the index count, but extracts only those whose index
    // modulo shares equals its own. With 4 shares, share 1 tests entries 1, 5, 9 and so on.
    zipreader_rewind(reader);
    const zipreader_entry *entry = nullptr;
    int status = ZIPREADER_OK;
    qint64 index = 0;
    while (!m_progress.isCancelled() && (status = zipreader_next(reader, &entry)) == ZIPREADER_OK) {
        if (index % shares == share)
            testEntry(reader, entry, index);
        ++index;
    }
    // All shares read the same directory, so only share 0 reports a directory error, and it is
    // reported once.
    if (share == 0 && status != ZIPREADER_OK && status != ZIPREADER_END)
        fail(codeFor(status), QStringLiteral("The central directory is damaged: ") +
                                  readerError(status, zipreader_error_detail(reader)));
}

void TestJob::testEntry(zipreader *reader, const zipreader_entry *entry, qint64 index)
{
    const QByteArray name(reinterpret_cast<const char *>(entry->name),
                          qsizetype(entry->name_length));
    m_progress.setCurrentFile(name);
    // This check lets a cancel take effect between entries; take() handles a cancel inside an
    // entry.
    if (m_progress.isCancelled()) {
        fail(SEVENZIP_ERROR_CANCELLED, QString());
        return;
    }
    // take() returns nonzero on cancel, and the reader then returns ZIPREADER_ERROR_STOPPED,
    // handled below as a cancel.
    const int status = zipreader_extract(reader, entry, &TestJob::take, this);
    if (status == ZIPREADER_OK) {
        // All shares add to the same report, hence the lock.
        const std::lock_guard<std::mutex> guard(m_lock);
        m_report.addFile(qint64(entry->uncompressed_size));
        return;
    }
    if (status == ZIPREADER_ERROR_STOPPED) {
        fail(SEVENZIP_ERROR_CANCELLED, QString());
        return;
    }
    const QString error = readerError(status, zipreader_error_detail(reader));
    const std::lock_guard<std::mutex> guard(m_lock);
    // The stored index lets testEntries restore archive order after the threads finish.
    m_damaged.push_back({index, name, status, error});
}

qint64 TestJob::totalBytes(zipreader *reader)
{
    qint64 total = 0;
    const zipreader_entry *entry = nullptr;
    while (zipreader_next(reader, &entry) == ZIPREADER_OK) {
        // A size is added only while it stays below INT64_MAX together with the running total, so
        // an oversized entry size is left out instead of overflowing the total.
        if (entry->uncompressed_size < quint64(INT64_MAX) - quint64(total))
            total += qint64(entry->uncompressed_size);
    }
    return total;
}

int TestJob::take(void *job, const unsigned char *, size_t size)
{
    JobProgress &progress = static_cast<TestJob *>(job)->m_progress;
    progress.addDone(qint64(size));
    // The data itself is ignored; only its length is counted.
    return progress.isCancelled() ? 1 : 0;
}

void TestJob::fail(int code, const QString &error)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // The first failure wins: later calls, including those from other shares, change neither the
    // code nor the report.
    if (m_code != 0)
        return;
    m_code = code;
    // A cancel is recorded as cancelled, not as an error text.
    if (code == SEVENZIP_ERROR_CANCELLED)
        m_report.setCancelled();
    else
        m_report.setError(error);
}
