#include "restore/archiverestore.h"

#include "safeextract.h"
#include "aescipher.h"
#include "zipreader.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <sys/stat.h>

namespace {
ArchiveEntry toArchiveEntry(const zipreader_entry &entry)
{
    ArchiveEntry result;
    result.name =
        QByteArray(reinterpret_cast<const char *>(entry.name), qsizetype(entry.name_length));
    result.utf8 = entry.utf8 != 0;
    result.size = qint64(entry.uncompressed_size);
    result.compressedSize = qint64(entry.compressed_size);
    result.modified = qint64(safeextract_entry_time(&entry));
    result.unixMode = entry.unix_mode;
    result.encrypted = entry.encrypted != 0;
    result.link = (entry.unix_mode & S_IFMT) == S_IFLNK;
    result.folder = result.name.endsWith('/') || (entry.unix_mode & S_IFMT) == S_IFDIR;
    return result;
}
} // namespace

QString ArchiveEntry::displayName() const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(name);
    if (!utf8 && decoder.hasError())
        text = QString::fromLocal8Bit(name);
    return text;
}

ArchiveRestore::ArchiveRestore(const QString &archive) : m_archive(archive) {}

ArchiveRestore::~ArchiveRestore()
{
    if (m_reader)
        zipreader_close(m_reader);
}

QString ArchiveRestore::readerError(int status) const
{
    QString text = QString::fromUtf8(zipreader_error_text(status));
    const char *detail = m_reader ? zipreader_error_detail(m_reader) : "";
    if (detail && *detail)
        text += QStringLiteral(": ") + QString::fromUtf8(detail);
    return text;
}

bool ArchiveRestore::open(QString *error)
{
    if (m_reader) {
        zipreader_close(m_reader);
        m_reader = nullptr;
    }
    m_entries.clear();
    char detail[512] = "";
    const int opened = zipreader_open_path(&m_reader, QFile::encodeName(m_archive).constData(),
                                           detail, sizeof detail);
    // Archives encrypted with AES-256 as well as ZipCrypto.
    if (opened == ZIPREADER_OK && zipreader_add_cipher(m_reader, aes_cipher()) != ZIPREADER_OK) {
        *error = tr("%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(m_archive),
                          QString::fromUtf8(zipreader_error_text(ZIPREADER_ERROR_NO_MEMORY)));
        return false;
    }
    if (opened != ZIPREADER_OK) {
        *error = tr("%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(m_archive),
                          QString::fromUtf8(zipreader_error_text(opened)) +
                              (detail[0] ? QStringLiteral(": ") + QString::fromUtf8(detail)
                                         : QString()));
        return false;
    }
    const zipreader_entry *entry = nullptr;
    int status;
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK)
        m_entries << toArchiveEntry(*entry);
    if (status != ZIPREADER_END) {
        *error = tr("%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(m_archive), readerError(status));
        return false;
    }
    return true;
}

bool ArchiveRestore::isEncrypted() const
{
    for (const ArchiveEntry &entry : m_entries) {
        if (entry.encrypted)
            return true;
    }
    return false;
}

void ArchiveRestore::setPassword(const QByteArray &password)
{
    if (m_reader)
        zipreader_set_password(m_reader, password.constData(), size_t(password.size()));
}

bool ArchiveRestore::isSelected(const QByteArray &name, const QList<QByteArray> &selection)
{
    if (selection.isEmpty())
        return true;
    for (QByteArray chosen : selection) {
        while (chosen.size() > 1 && chosen.endsWith('/'))
            chosen.chop(1);
        if (name == chosen || name.startsWith(QByteArray(chosen + '/')))
            return true;
    }
    return false;
}

ArchiveRestore::Result ArchiveRestore::checkPassword(const QList<QByteArray> &selection,
                                                     QString *error)
{
    if (!m_reader)
        return ArchiveUnreadable;
    // ZipCrypto checks one byte of its header, so a wrong password passes
    // one entry in 256: every selected entry's header is checked, and the
    // smallest one is read through to its CRC.
    zipreader_rewind(m_reader);
    const zipreader_entry *entry = nullptr;
    int status;
    quint64 smallest = 0;
    quint64 smallestSize = 0;
    bool any = false;
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK) {
        const QByteArray name(reinterpret_cast<const char *>(entry->name),
                              qsizetype(entry->name_length));
        if (!entry->encrypted || !isSelected(name, selection))
            continue;
        const int checked = zipreader_check_password(m_reader, entry);
        if (checked == ZIPREADER_ERROR_WRONG_PASSWORD || checked == ZIPREADER_ERROR_NO_PASSWORD) {
            *error = tr("The password does not open %1.").arg(QDir::toNativeSeparators(m_archive));
            return WrongPassword;
        }
        if (checked != ZIPREADER_OK) {
            *error = readerError(checked);
            return ArchiveUnreadable;
        }
        if (!any || entry->uncompressed_size < smallestSize) {
            smallest = entry->index;
            smallestSize = entry->uncompressed_size;
            any = true;
        }
    }
    if (status != ZIPREADER_END) {
        *error = readerError(status);
        return ArchiveUnreadable;
    }
    if (!any)
        return Finished;
    zipreader_rewind(m_reader);
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK &&
           entry->index != smallest) {
    }
    if (status == ZIPREADER_OK) {
        const int read = zipreader_extract(m_reader, entry, nullptr, nullptr);
        if (read == ZIPREADER_ERROR_CRC || read == ZIPREADER_ERROR_WRONG_PASSWORD ||
            read == ZIPREADER_ERROR_AUTHENTICATION) {
            *error = tr("The password does not open %1.").arg(QDir::toNativeSeparators(m_archive));
            return WrongPassword;
        }
    }
    return Finished;
}

ArchiveRestore::Result ArchiveRestore::restore(const RestoreRequest &request,
                                               const std::atomic_bool *cancel,
                                               const Progress &progress, RestoreReport *report,
                                               QString *error)
{
    *report = RestoreReport();
    if (!m_reader)
        return ArchiveUnreadable;
    const Result checked = checkPassword(request.selection, error);
    if (checked != Finished)
        return checked;
    RestoreTarget target(request.existing, cancel);
    if (!target.open(request.target, error))
        return TargetUnusable;

    zipreader_rewind(m_reader);
    const zipreader_entry *entry = nullptr;
    int status;
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK) {
        const ArchiveEntry shown = toArchiveEntry(*entry);
        if (!isSelected(shown.name, request.selection))
            continue;
        if (cancel && cancel->load()) {
            report->cancelled = true;
            break;
        }
        QString reason;
        const RestoreTarget::Progress written = [&progress, &shown](qint64 bytes) {
            if (progress)
                progress(shown, bytes);
        };
        const RestoreTarget::Outcome outcome = target.write(m_reader, entry, written, &reason);
        if (outcome == RestoreTarget::Cancelled) {
            report->cancelled = true;
            break;
        }
        if (outcome == RestoreTarget::Restored) {
            if (!shown.folder)
                ++report->restored;
        } else {
            report->notRestored << RestoreFailure{shown.name, reason};
        }
    }
    if (!report->cancelled && status != ZIPREADER_END) {
        *error = readerError(status);
        return ArchiveUnreadable;
    }
    return Finished;
}
