#include "testjob.h"

#include "aes/aescipher.h"
#include "engine/entryname.h"
#include "reader/zipreader.h"
#include "sevenzip.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

constexpr size_t kDetailBytes = 256;

QString readerError(int status, const char *detail)
{
    const QString text = QString::fromUtf8(zipreader_error_text(status));
    if (detail == nullptr || *detail == '\0')
        return text;
    return text + QLatin1String(": ") + QString::fromUtf8(detail);
}

} // namespace

TestJob::TestJob(const ArchiveRequest &request) : m_request(request) {}

int TestJob::codeFor(int readerStatus)
{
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

void TestJob::run()
{
    const QString path = QFileInfo(m_request.archivePath).absoluteFilePath();
    m_report.setArchive(path);
    zipreader *opened = nullptr;
    char detail[kDetailBytes] = "";
    const int status =
        zipreader_open_path(&opened, QFile::encodeName(path).constData(), detail, sizeof detail);
    if (status != ZIPREADER_OK) {
        fail(codeFor(status),
             QStringLiteral("Cannot open the archive: ") + readerError(status, detail));
    } else {
        std::unique_ptr<zipreader, void (*)(zipreader *)> reader(opened, zipreader_close);
        m_report.setArchiveBytes(QFileInfo(path).size());
        if (zipreader_add_cipher(reader.get(), aes_cipher()) != ZIPREADER_OK ||
            (m_request.encrypted &&
             zipreader_set_password(reader.get(), m_request.password.constData(),
                                    size_t(m_request.password.size())) != ZIPREADER_OK))
            fail(SEVENZIP_ERROR_NO_RESOURCES, QStringLiteral("Out of memory"));
        else
            testEntries(reader.get());
    }
    m_progress.setFinished();
}

void TestJob::testEntries(zipreader *reader)
{
    m_progress.setTotal(totalBytes(reader));
    zipreader_rewind(reader);
    const zipreader_entry *entry = nullptr;
    int status = ZIPREADER_OK;
    while (!m_progress.isCancelled() && (status = zipreader_next(reader, &entry)) == ZIPREADER_OK)
        testEntry(reader, entry);
    if (status != ZIPREADER_OK && status != ZIPREADER_END)
        fail(codeFor(status), QStringLiteral("The central directory is damaged: ") +
                                  readerError(status, zipreader_error_detail(reader)));
}

void TestJob::testEntry(zipreader *reader, const zipreader_entry *entry)
{
    const QByteArray name(reinterpret_cast<const char *>(entry->name),
                          qsizetype(entry->name_length));
    m_progress.setCurrentFile(EntryName::display(name));
    if (m_progress.isCancelled()) {
        fail(SEVENZIP_ERROR_CANCELLED, QString());
        return;
    }
    const int status = zipreader_extract(reader, entry, &TestJob::take, this);
    if (status == ZIPREADER_OK) {
        m_report.addFile(qint64(entry->uncompressed_size));
        return;
    }
    if (status == ZIPREADER_ERROR_STOPPED) {
        fail(SEVENZIP_ERROR_CANCELLED, QString());
        return;
    }
    const QString error = readerError(status, zipreader_error_detail(reader));
    m_report.addDamaged(name, error);
    fail(codeFor(status), QStringLiteral("First damaged entry: ") + EntryName::display(name) +
                              QLatin1String(": ") + error);
}

qint64 TestJob::totalBytes(zipreader *reader)
{
    qint64 total = 0;
    const zipreader_entry *entry = nullptr;
    while (zipreader_next(reader, &entry) == ZIPREADER_OK) {
        if (entry->uncompressed_size < quint64(INT64_MAX) - quint64(total))
            total += qint64(entry->uncompressed_size);
    }
    return total;
}

int TestJob::take(void *job, const unsigned char *, size_t size)
{
    JobProgress &progress = static_cast<TestJob *>(job)->m_progress;
    progress.addDone(qint64(size));
    return progress.isCancelled() ? 1 : 0;
}

void TestJob::fail(int code, const QString &error)
{
    if (m_code != 0)
        return;
    m_code = code;
    if (code == SEVENZIP_ERROR_CANCELLED)
        m_report.setCancelled();
    else
        m_report.setError(error);
}
