/*
 * Runs a plan's compression tasks on worker threads and hands the results back in task order.
 * Workers claim task indexes in order under a single mutex, compress each task, and put the result
 * in a map keyed by index. The reader calls take with consecutive indexes. m_heldBytes tracks
 * memory use: claim adds twice the task's length, deliver swaps that reservation for the result's
 * capacity, and take subtracts the capacity again. Every wait polls every 50 ms, so a cancel on
 * JobProgress is seen even when no one calls notify.
 */
#include "compressionpool.h"

#include "jobprogress.h"
#include "taskcompressor.h"

#include <QThread>
#include <chrono>
#include <new>

namespace {

// How often waiting threads look at the job's cancel request.
constexpr std::chrono::milliseconds kCancelPoll{50};

// Bytes a task holds while it runs: its input and, at most, as much output.
qint64 runningCost(const CompressionTask &task)
{
    // For example, a 10 MiB task reserves 20 MiB of the budget.
    return 2 * task.length;
}

} // namespace

CompressionPool::CompressionPool(const ArchivePlan &plan, const JobProgress &progress)
    : m_plan(plan), m_progress(progress)
{}

CompressionPool::~CompressionPool()
{
    stop();
}

bool CompressionPool::start(int threads, QString *error)
{
    if (threads <= 0)
        threads = qMax(1, QThread::idealThreadCount());
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back(&CompressionPool::work, this);
        } catch (...) {
            break;
        }
    }
    if (m_threads.empty()) {
        *error = QStringLiteral("Cannot start compression threads");
        return false;
    }
    return true;
}

bool CompressionPool::take(int index, TaskResult *result)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = m_results.find(index);
    while (!stopRequested() && found == m_results.end()) {
        m_resultReady.wait_for(lock, kCancelPoll);
        found = m_results.find(index);
    }
    if (stopRequested())
        return false;
    *result = std::move(found->second);
    m_results.erase(found);
    // Uses the capacity, matching what deliver added for this result.
    m_heldBytes -= result->data.capacity();
    // Lets the worker holding this index skip the budget wait in claim.
    m_nextTaken = index + 1;
    m_budgetFreed.notify_all();
    return true;
}

void CompressionPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_budgetFreed.notify_all();
    m_resultReady.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}

bool CompressionPool::stopRequested() const
{
    return m_stopping || m_progress.isCancelled();
}

void CompressionPool::work()
{
    TaskCompressor compressor;
    int index = 0;
    while (claim(&index)) {
        const CompressionTask &task = m_plan.tasks()[size_t(index)];
        TaskResult result;
        bool done = false;
        // If the compressor could not be set up, or it throws bad_alloc, the task falls through to
        // the failure path below.
        if (compressor.isValid()) {
            try {
                result = compressor.run(m_plan, task);
                done = true;
            } catch (const std::bad_alloc &) {
                result = TaskResult();
            }
        }
        if (!done) {
            // Every file of the task fails with the reason.
            FileResult failed;
            failed.failed = true;
            failed.error = QStringLiteral("Out of memory");
            for (int entry = task.entry; entry <= task.lastEntry; ++entry) {
                if (!m_plan.entries()[size_t(entry)].skipped)
                    result.files.push_back(failed);
            }
        }
        deliver(index, std::move(result));
    }
}

bool CompressionPool::claim(int *index)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (stopRequested() || m_nextTask >= int(m_plan.tasks().size()))
        return false;
    *index = m_nextTask++;
    const qint64 cost = runningCost(m_plan.tasks()[size_t(*index)]);
    // The task the reader takes next starts even over budget; otherwise the reader could wait
    // forever for a task no worker may start. For example, with 80 MiB held and a cost of 20 MiB,
    // the worker waits unless its index equals m_nextTaken.
    while (!stopRequested() && *index != m_nextTaken && m_heldBytes + cost > kMemoryBudget)
        m_budgetFreed.wait_for(lock, kCancelPoll);
    if (stopRequested())
        return false;
    m_heldBytes += cost;
    return true;
}

void CompressionPool::deliver(int index, TaskResult result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This sum can be negative when the result's capacity is smaller than the reserved cost.
    m_heldBytes += result.data.capacity() - runningCost(m_plan.tasks()[size_t(index)]);
    m_results[index] = std::move(result);
    m_resultReady.notify_all();
    m_budgetFreed.notify_all();
}
