#pragma once

#include "archiveplan.h"
#include "taskresult.h"

class JobProgress;

#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Runs the compression tasks of a plan on worker threads, one per core, and
// hands their results out in task order. Tasks are started in order, and only
// while the bytes held by started and unclaimed tasks stay within a budget
// (the task the reader waits for always starts), so memory stays bounded
// whatever the files. A cancel request of the job stops both sides.
class CompressionPool final
{
public:
    static constexpr qint64 kMemoryBudget = 96 * 1024 * 1024;

    CompressionPool(const ArchivePlan &plan, const JobProgress &progress);
    ~CompressionPool();
    CompressionPool(const CompressionPool &) = delete;
    CompressionPool &operator=(const CompressionPool &) = delete;

    // Starts `threads` workers (0: one per core). False when none could start.
    bool start(int threads, QString *error);
    // Waits for the result of task `index`; indexes must be taken in order.
    // False when the pool was stopped or the job cancelled first.
    bool take(int index, TaskResult *result);
    // Stops the workers after their current task and waits for them.
    void stop();

private:
    void work();
    bool claim(int *index);
    void deliver(int index, TaskResult result);

    bool stopRequested() const;

    const ArchivePlan &m_plan;
    const JobProgress &m_progress;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_resultReady;
    std::condition_variable m_budgetFreed;
    // Results delivered and not yet taken, by task index.
    std::map<int, TaskResult> m_results;
    int m_nextTask = 0;
    int m_nextTaken = 0;
    qint64 m_heldBytes = 0;
    bool m_stopping = false;
};
