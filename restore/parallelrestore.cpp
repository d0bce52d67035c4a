#include "restore/parallelrestore.h"

#include "restore/archiverestore.h"
#include "zipreader.h"

#include <QDir>
#include <sys/resource.h>
#include <thread>

namespace {
// How far a worker may run ahead of the oldest entry not yet placed, when
// descriptors are plenty.
constexpr qsizetype kMostAhead = 32;

// Every entry between the oldest one not yet placed and the newest one taken
// holds up to RestoreTarget::kPendingDescriptors descriptors (its folder and
// its unnamed file), and one more while its folders are opened: together they
// may use half of the descriptors the process has free, the other half stays
// for the rest of the program.
qsizetype entriesAhead()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostAhead;
    const qint64 open = QDir(QStringLiteral("/proc/self/fd"))
                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                            .size();
    const qint64 free = qint64(limit.rlim_cur) - open;
    return qBound<qint64>(1, free / 2 / (RestoreTarget::kPendingDescriptors + 1), kMostAhead);
}
} // namespace

ParallelRestore::ParallelRestore(RestoreTarget *target, const QList<quint64> &entries,
                                 const std::atomic_bool *cancel, const Progress &progress)
    : m_target(target), m_entries(entries), m_cancel(cancel), m_progress(progress),
      m_results(size_t(entries.size())), m_pending(size_t(entries.size())), m_ahead(entriesAhead())
{}

void ParallelRestore::run(const QList<zipreader *> &readers)
{
    std::vector<std::thread> threads;
    for (qsizetype i = 1; i < readers.size(); ++i)
        threads.emplace_back([this, reader = readers.at(i)] { work(reader); });
    // The calling thread is the first worker.
    if (!readers.isEmpty())
        work(readers.first());
    for (std::thread &thread : threads)
        thread.join();
    // Whatever was written but not placed (after a stop) is removed.
    for (RestoreTarget::Pending &pending : m_pending)
        RestoreTarget::discard(&pending);
}

void ParallelRestore::stop()
{
    m_stopped = true;
    m_placed.wakeAll();
}

qsizetype ParallelRestore::takeTicket()
{
    QMutexLocker locker(&m_lock);
    while (!m_stopped && m_nextTicket < qsizetype(m_results.size()) &&
           m_nextTicket >= m_nextToPlace + m_ahead)
        m_placed.wait(&m_lock);
    if (m_stopped || m_nextTicket >= qsizetype(m_results.size()))
        return -1;
    if (m_cancel && m_cancel->load()) {
        stop();
        return -1;
    }
    return m_nextTicket++;
}

void ParallelRestore::work(zipreader *reader)
{
    zipreader_rewind(reader);
    qsizetype ticket = takeTicket();
    const zipreader_entry *entry = nullptr;
    while (ticket >= 0) {
        const int status = zipreader_next(reader, &entry);
        if (status != ZIPREADER_OK) {
            QMutexLocker locker(&m_lock);
            if (m_readerStatus == 0) {
                m_readerStatus = status == ZIPREADER_END ? ZIPREADER_ERROR_BAD_HEADER : status;
                m_readerError = QString::fromUtf8(zipreader_error_text(m_readerStatus));
                const char *detail = zipreader_error_detail(reader);
                if (detail && *detail)
                    m_readerError += QStringLiteral(": ") + QString::fromUtf8(detail);
            }
            stop();
            return;
        }
        if (entry->index != m_entries.at(ticket))
            continue;
        ArchiveEntry shown;
        shown.name =
            QByteArray(reinterpret_cast<const char *>(entry->name), qsizetype(entry->name_length));
        shown.utf8 = entry->utf8 != 0;
        shown.size = qint64(entry->uncompressed_size);
        const RestoreTarget::Progress written = [this, &shown](qint64 bytes) {
            if (m_progress) {
                QMutexLocker locker(&m_progressLock);
                m_progress(shown, bytes);
            }
        };
        QString reason;
        RestoreTarget::Pending pending;
        const RestoreTarget::Outcome outcome =
            m_target->prepare(reader, entry, written, &pending, &reason);
        finish(ticket, outcome, reason, std::move(pending));
        ticket = takeTicket();
    }
}

void ParallelRestore::finish(qsizetype ticket, RestoreTarget::Outcome outcome,
                             const QString &reason, RestoreTarget::Pending &&pending)
{
    QMutexLocker locker(&m_lock);
    Result &result = m_results[size_t(ticket)];
    result = Result{outcome, reason, true, false};
    m_pending[size_t(ticket)] = std::move(pending);
    // Place every entry that is ready, in order; one thread at a time, as
    // placing may ask about an existing file.
    while (!m_stopped && m_nextToPlace < qsizetype(m_results.size()) &&
           m_results[size_t(m_nextToPlace)].done) {
        Result &next = m_results[size_t(m_nextToPlace)];
        RestoreTarget::Pending &file = m_pending[size_t(m_nextToPlace)];
        if (next.outcome == RestoreTarget::Restored && !file.isEmpty())
            next.outcome = m_target->commit(&file, &next.reason);
        next.placed = true;
        ++m_nextToPlace;
        if (next.outcome == RestoreTarget::Cancelled)
            stop();
    }
    m_placed.wakeAll();
}
