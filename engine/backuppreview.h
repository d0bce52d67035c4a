#pragma once

#include "engine/backupscan.h"
#include "project/projectrecord.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

// What a backup would hold under the current rules, counted in the
// background with the backup's own walk: never on the GUI thread, and a new
// count (after a rule or root change) stops the one before it.
class BackupPreview final : public QObject
{
    Q_OBJECT
public:
    explicit BackupPreview(QObject *parent = nullptr);
    ~BackupPreview() override;

    // Counts the files below the record's root folder that its rules keep.
    void start(const ProjectRecord &record);
    // Stops a count that is running; its totals never arrive.
    void cancel();
    bool isRunning() const { return m_running.load(); }

signals:
    // The totals of the count started last.
    void totalsReady(const BackupScan::Totals &totals);

private:
    void deliver(quint64 generation, const BackupScan::Totals &totals);

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::atomic<bool> m_running{false};
    quint64 m_generation = 0;
};

Q_DECLARE_METATYPE(BackupScan::Totals)
