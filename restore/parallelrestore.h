#pragma once

#include "restore/archiveentry.h"
#include "restore/restoretarget.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <vector>

struct zipreader;

// Restores the selected entries of an archive with several workers, each
// reading with its own reader: a worker takes the next entry, writes it
// under a temporary name (RestoreTarget::prepare), and the entries take their
// names in the archive's order (RestoreTarget::commit), whichever worker
// finished first. Workers stay at most a few entries ahead of the oldest one
// not yet placed, so open folders and unnamed files stay few: never more
// than half the descriptors the process has free when the run starts.
class ParallelRestore final
{
public:
    // What becomes of one selected entry.
    struct Result
    {
        RestoreTarget::Outcome outcome = RestoreTarget::NotRestored;
        QString reason;
        // Written (or refused) by a worker.
        bool done = false;
        // Given its place, or refused, in turn; an entry done but not placed
        // when the run stopped was removed again.
        bool placed = false;
    };
    using Progress = std::function<void(const ArchiveEntry &entry, qint64 written)>;

    // `entries` are the positions in the central directory of the entries
    // to restore, in ascending order.
    ParallelRestore(RestoreTarget *target, const QList<quint64> &entries,
                    const std::atomic_bool *cancel, const Progress &progress);

    // Runs one worker per reader (the readers stay the caller's); each
    // reader is rewound first. A reader error ends the run.
    void run(const QList<zipreader *> &readers);

    // One result per selected entry, in the archive's order.
    const std::vector<Result> &results() const { return m_results; }
    // A reader's error that ended the run (empty when none), with its status.
    int readerStatus() const { return m_readerStatus; }
    QString readerError() const { return m_readerError; }

private:
    void work(zipreader *reader);
    // Takes the next ticket once it is near enough to the oldest entry not
    // yet placed; -1 when the run has stopped.
    qsizetype takeTicket();
    // Records a prepared entry and places every entry that is ready in turn.
    void finish(qsizetype ticket, RestoreTarget::Outcome outcome, const QString &reason,
                RestoreTarget::Pending &&pending);
    void stop();

    RestoreTarget *m_target;
    const QList<quint64> &m_entries;
    const std::atomic_bool *m_cancel;
    Progress m_progress;

    QMutex m_lock;
    QWaitCondition m_placed;
    std::vector<Result> m_results;
    std::vector<RestoreTarget::Pending> m_pending;
    qsizetype m_nextTicket = 0;
    qsizetype m_nextToPlace = 0;
    qsizetype m_ahead;
    bool m_stopped = false;
    int m_readerStatus = 0;
    QString m_readerError;
    QMutex m_progressLock;
};
