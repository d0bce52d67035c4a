/*
 * Lists a zip archive's entries, finds its backup manifest, checks a password and restores
 * selected entries to a target folder. open() fills m_reader and m_entries; manifestIndex(),
 * readEntry() and checkPassword() reuse that reader and rewind it, so they need a successful
 * open() first. restore() checks the password and collects the selected entries in archive order,
 * skipping the manifest and repeated names. It then opens extra readers carrying the same password
 * for up to four workers, gives each reader a libdeflate decompressor, runs ParallelRestore over
 * them, and turns the per-entry results into a RestoreReport.
 */
#include "restore/archiverestore.h"

#include "aescipher.h"
#include "manifestentry.h"
#include "restore/entryselection.h"
#include "restore/parallelrestore.h"
#include "safeextract.h"
#include "zipreader.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QThread>
#include <libdeflate.h>
#include <memory>
#include <sys/stat.h>

namespace {
// Copies the reader's entry into ArchiveEntry, so the name bytes outlive the reader's entry. An
// entry is a folder when its name ends in "/" or its mode says directory: "docs/" with mode 0 is a
// folder, while a mode of 0 alone never makes an entry a link.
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
    result.deflated = entry.data_method == ZIPREADER_METHOD_DEFLATED;
    result.link = (entry.unix_mode & S_IFMT) == S_IFLNK;
    result.folder = result.name.endsWith('/') || (entry.unix_mode & S_IFMT) == S_IFDIR;
    return result;
}
// Entries inflate on at most this many threads.
constexpr int kMaxWorkers = 4;
// Each worker inflates an entry whole in memory when its compressed and
// inflated sizes together fit this; larger entries stream.
constexpr quint64 kWholeEntryBudget = 32 * 1024 * 1024;

// Returns 0 only when libdeflate succeeds and consumes exactly inSize bytes, so bytes left after
// the deflate stream count as a failure. With no output-size pointer, libdeflate also requires the
// data to fill out exactly.
int inflateWhole(void *context, const unsigned char *in, size_t inSize, unsigned char *out,
                 size_t outSize)
{
    size_t used = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        static_cast<libdeflate_decompressor *>(context), in, inSize, out, outSize, &used, nullptr);
    return result == LIBDEFLATE_SUCCESS && used == inSize ? 0 : 1;
}

// Lets std::unique_ptr free a decompressor when restore() returns.
struct DecompressorFree
{
    void operator()(libdeflate_decompressor *decompressor) const
    {
        libdeflate_free_decompressor(decompressor);
    }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorFree>;

// Closes the extra readers that restore() opens, on every path out of it.
struct ReaderClose
{
    void operator()(zipreader *reader) const { zipreader_close(reader); }
};
using Reader = std::unique_ptr<zipreader, ReaderClose>;
} // namespace

// Decodes as UTF-8 first. The local encoding is tried only when the entry is not marked UTF-8 and
// the bytes are not valid UTF-8; a marked entry with bad bytes keeps its UTF-8 decoding, with
// replacement characters.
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

// Appends the reader's detail text, when a reader is open and has one, to the generic text for the
// status.
QString ArchiveRestore::readerError(int status) const
{
    QString text = QString::fromUtf8(zipreader_error_text(status));
    const char *detail = m_reader ? zipreader_error_detail(m_reader) : "";
    if (detail && *detail)
        text += QStringLiteral(": ") + QString::fromUtf8(detail);
    return text;
}

// Returns a new reader that the caller owns, with the AES cipher and any password set. restore()
// opens its extra workers' readers through this call.
zipreader *ArchiveRestore::openReader(QString *error) const
{
    zipreader *reader = nullptr;
    char detail[512] = "";
    const int opened = zipreader_open_path(&reader, QFile::encodeName(m_archive).constData(),
                                           detail, sizeof detail);
    if (opened != ZIPREADER_OK) {
        *error = tr("%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(m_archive),
                          QString::fromUtf8(zipreader_error_text(opened)) +
                              (detail[0] ? QStringLiteral(": ") + QString::fromUtf8(detail)
                                         : QString()));
        return nullptr;
    }
    // Archives encrypted with AES-256 as well as ZipCrypto.
    if (zipreader_add_cipher(reader, aes_cipher()) != ZIPREADER_OK ||
        (!m_password.isNull() &&
         zipreader_set_password(reader, m_password.constData(), size_t(m_password.size())) !=
             ZIPREADER_OK)) {
        // The reader is closed before the error is returned, so it is never left open half
        // configured.
        zipreader_close(reader);
        *error = tr("%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(m_archive),
                          QString::fromUtf8(zipreader_error_text(ZIPREADER_ERROR_NO_MEMORY)));
        return nullptr;
    }
    return reader;
}

bool ArchiveRestore::open(QString *error)
{
    // Reopening drops the previous reader and entry list first, so a second open() lists only the
    // new state.
    if (m_reader) {
        zipreader_close(m_reader);
        m_reader = nullptr;
    }
    m_entries.clear();
    m_reader = openReader(error);
    if (!m_reader)
        return false;
    const zipreader_entry *entry = nullptr;
    int status;
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK)
        m_entries << toArchiveEntry(*entry);
    // Any status other than END is an error. m_reader stays open and m_entries keeps the entries
    // listed so far.
    if (status != ZIPREADER_END) {
        *error = tr("%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(m_archive), readerError(status));
        return false;
    }
    return true;
}

// True when any encrypted entry is among those the selection chooses.
bool ArchiveRestore::isEncrypted(const QList<QByteArray> &selection) const
{
    const EntrySelection chosen(selection);
    for (const ArchiveEntry &entry : m_entries) {
        if (entry.encrypted && chosen.contains(entry.name))
            return true;
    }
    return false;
}

void ArchiveRestore::setPassword(const QByteArray &password)
{
    // Kept for the readers of further workers; an empty password is one.
    m_password = password.isNull() ? QByteArray("") : password;
    // The open reader gets the password at once; readers opened later take m_password in
    // openReader().
    if (m_reader)
        zipreader_set_password(m_reader, password.constData(), size_t(password.size()));
}

// Reads entry number index into bytes, keeping at most limit bytes, or all of them when limit is
// negative. It walks zipreader_next from the first entry to find it, then rewinds again so the
// next caller starts at the beginning.
int ArchiveRestore::readEntry(qsizetype index, qsizetype limit, QByteArray *bytes)
{
    struct Sink
    {
        QByteArray *bytes;
        qsizetype limit;
    } sink{bytes, limit};
    bytes->clear();
    zipreader_rewind(m_reader);
    const zipreader_entry *entry = nullptr;
    int status;
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK &&
           entry->index != quint64(index)) {
    }
    if (status == ZIPREADER_OK) {
        // Always returns 0 and simply stops appending once the limit is reached, so extraction
        // runs through the whole entry. With limit 64 and two chunks of 40 bytes, it keeps 40 and
        // then 24.
        const auto keep = [](void *context, const unsigned char *data, size_t size) {
            auto *sink = static_cast<Sink *>(context);
            qsizetype take = qsizetype(size);
            if (sink->limit >= 0)
                take = qMin(take, qMax<qsizetype>(0, sink->limit - sink->bytes->size()));
            sink->bytes->append(reinterpret_cast<const char *>(data), take);
            return 0;
        };
        status = zipreader_extract(m_reader, entry, keep, &sink);
    }
    zipreader_rewind(m_reader);
    return status;
}

qsizetype ArchiveRestore::manifestIndex(QByteArray *text)
{
    if (!m_reader)
        return -1;
    // The name and first-line rules are the self-extractors' own.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const ArchiveEntry &entry = m_entries.at(i);
        if (entry.folder ||
            !manifestentry_has_name(entry.name.constData(), size_t(entry.name.size())))
            continue;
        // The beginning is enough to tell a manifest.
        QByteArray bytes;
        if (readEntry(i, text ? -1 : 64, &bytes) == ZIPREADER_OK &&
            manifestentry_has_first_line(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                         size_t(bytes.size()))) {
            if (text)
                *text = bytes;
            return i;
        }
    }
    return -1;
}

bool ArchiveRestore::isSelected(const QByteArray &name, const QList<QByteArray> &selection)
{
    // Builds an EntrySelection on each call, so a loop over many names repeats that work.
    return EntrySelection(selection).contains(name);
}

ArchiveRestore::Result ArchiveRestore::checkPassword(const QList<QByteArray> &selection,
                                                     QString *error)
{
    if (!m_reader)
        return ArchiveUnreadable;
    // ZipCrypto checks one byte of its header, so a wrong password passes
    // one entry in 256: every selected entry's header is checked, and the
    // smallest one is read through to its CRC.
    const EntrySelection chosen(selection);
    // Entries that are unencrypted or unselected are skipped; with none left, Finished is returned
    // without any data being read.
    zipreader_rewind(m_reader);
    const zipreader_entry *entry = nullptr;
    int status;
    quint64 smallest = 0;
    quint64 smallestSize = 0;
    bool any = false;
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK) {
        const QByteArray name(reinterpret_cast<const char *>(entry->name),
                              qsizetype(entry->name_length));
        if (!entry->encrypted || !chosen.contains(name))
            continue;
        const int checked = zipreader_check_password(m_reader, entry);
        // A missing password is treated the same as a wrong one.
        if (checked == ZIPREADER_ERROR_WRONG_PASSWORD || checked == ZIPREADER_ERROR_NO_PASSWORD) {
            *error = tr("The password does not open %1.").arg(QDir::toNativeSeparators(m_archive));
            return WrongPassword;
        }
        if (checked != ZIPREADER_OK) {
            *error = readerError(checked);
            return ArchiveUnreadable;
        }
        // Picks the smallest by inflated size, and a tie keeps the earlier entry.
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
    // A second pass reaches the smallest entry and extracts it with no sink, only so that its CRC
    // or authentication is checked.
    zipreader_rewind(m_reader);
    while ((status = zipreader_next(m_reader, &entry)) == ZIPREADER_OK &&
           entry->index != smallest) {
    }
    if (status == ZIPREADER_OK) {
        const int read = zipreader_extract(m_reader, entry, nullptr, nullptr);
        // Only CRC, password and authentication failures count as a wrong password; any other
        // extraction result still returns Finished.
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
    // The password is checked on the request's selection before the target is opened, so nothing
    // is written with a wrong password.
    const Result checked = checkPassword(request.selection, error);
    if (checked != Finished)
        return checked;
    const qsizetype manifest = manifestIndex();
    RestoreTarget target(request.existing, cancel, request.ask);
    target.setUnnamedFiles(request.unnamedFiles);
    if (!target.open(request.target, error))
        return TargetUnusable;

    // The selected entries in the archive's order; entries that inflate
    // are shared out among the workers.
    const EntrySelection chosen(request.selection, request.exact);
    QList<const ArchiveEntry *> selected;
    QList<quint64> indexes;
    QSet<QByteArray> files;
    int deflated = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const ArchiveEntry &entry = m_entries.at(i);
        if (!chosen.contains(entry.name))
            continue;
        // The manifest is no file of the tree: left out, and named when it
        // was asked for by its own name.
        if (i == manifest) {
            // The manifest is reported only when the selection lists its exact name; selecting it
            // through a folder drops it silently.
            if (request.selection.contains(entry.name))
                report->notRestored
                    << RestoreFailure{entry.name, tr("It is the backup's manifest, not a file.")};
            continue;
        }
        // A second entry of the same name would replace the file the first
        // one gave: the first stays and the others are named.
        if (!entry.folder) {
            if (files.contains(entry.name)) {
                report->notRestored << RestoreFailure{
                    entry.name,
                    tr("The archive holds this name more than once; the first was restored.")};
                continue;
            }
            files.insert(entry.name);
        }
        selected << &entry;
        indexes << quint64(i);
        // Counts the entries with data to inflate, which caps the worker count below.
        if (entry.deflated && !entry.folder && entry.size > 0)
            ++deflated;
    }
    // Bounded between 1 and the number of deflated entries, starting from min(ideal threads, 4).
    // With 8 ideal threads and 2 deflated entries this gives 2; with no deflated entry it gives 1.
    const int workers =
        qBound(1, qMin(QThread::idealThreadCount(), kMaxWorkers), qMax(deflated, 1));
    std::vector<Reader> more;
    std::vector<Decompressor> decompressors;
    QList<zipreader *> readers{m_reader};
    // A failed open only stops adding readers, so the run goes on with fewer workers rather than
    // failing.
    for (int i = 1; i < workers; ++i) {
        QString ignored;
        zipreader *reader = openReader(&ignored);
        if (!reader)
            break;
        more.emplace_back(reader);
        readers << reader;
    }
    for (zipreader *reader : readers) {
        decompressors.emplace_back(libdeflate_alloc_decompressor());
        // A reader whose decompressor cannot be allocated is left without a whole-entry inflater.
        if (decompressors.back())
            zipreader_set_whole_inflater(reader, inflateWhole, decompressors.back().get(),
                                         kWholeEntryBudget);
    }

    ParallelRestore run(&target, indexes, cancel, progress);
    run.run(readers);
    // Only m_reader outlives this call, so its inflater is removed before the decompressors are
    // freed on return.
    zipreader_set_whole_inflater(m_reader, nullptr, nullptr, 0);

    const std::vector<ParallelRestore::Result> &results = run.results();
    // results line up with selected. The first entry left unplaced or cancelled ends the loop, so
    // later entries are neither counted nor listed.
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const ParallelRestore::Result &result = results[size_t(i)];
        if (!result.placed || result.outcome == RestoreTarget::Cancelled) {
            // Not reached: the run was cancelled (or ended by a reader error).
            if (run.readerStatus() == 0)
                report->cancelled = true;
            break;
        }
        if (result.outcome == RestoreTarget::Restored) {
            // Restored folders are not counted as restored files.
            if (!selected.at(i)->folder)
                ++report->restored;
        } else {
            report->notRestored << RestoreFailure{selected.at(i)->name, result.reason};
        }
    }
    // A reader error returns ArchiveUnreadable, while the report still holds the entries handled
    // before it.
    if (!report->cancelled && run.readerStatus() != 0) {
        *error = run.readerError();
        return ArchiveUnreadable;
    }
    return Finished;
}
