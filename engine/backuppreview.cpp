/*
 * Counts on one background std::thread at a time: start() cancels and joins any earlier count,
 * raises the generation and walks the root with a BackupScan that only fills totals. The thread
 * queues its totals to this object's thread, where deliver() drops stale generations, joins the
 * thread and emits totalsReady. cancel() sets the shared stop flag to end a walk early.
 */
#include "engine/backuppreview.h"

#include "engine/treewalk.h"
#include "project/rulematcher.h"

BackupPreview::BackupPreview(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<BackupScan::Totals>();
}

BackupPreview::~BackupPreview()
{
    cancel();
}

void BackupPreview::cancel()
{
    if (m_stop)
        m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_running.store(false);
}

void BackupPreview::start(const ProjectRecord &record)
{
    cancel();
    const quint64 generation = ++m_generation;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    m_running.store(true);
    m_thread = std::thread([this, record, stop, generation] {
        const RuleMatcher rules(record);
        BackupScan::Totals totals;
        BackupScan scan(rules, nullptr, nullptr);
        scan.setTotals(&totals);
        scan.setStop(stop.get());
        TreeWalk walk(&scan);
        walk.setListHidden(record.rule.IncludeSystems);
        QString error;
        bool missing = false;
        walk.walk(record.RootFolder, &error, &missing);
        // A stopped walk's totals are partial, so nothing is queued.
        if (stop->load())
            return;
        // Handed to the GUI thread; a later start() makes it stale there.
        QMetaObject::invokeMethod(
            this, [this, generation, totals] { deliver(generation, totals); },
            Qt::QueuedConnection);
    });
}

void BackupPreview::deliver(quint64 generation, const BackupScan::Totals &totals)
{
    if (generation != m_generation)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_running.store(false);
    emit totalsReady(totals);
}
