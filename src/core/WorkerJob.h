#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// One job at a time on a thread of its own, below the window's priority: a
// cancel flag the job reads, and a generation that tells the running job's
// result from one that comes after a newer start. The owner posts the result
// back to its own thread and hands its generation to finish().
class WorkerJob
{
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    WorkerJob() = default;
    WorkerJob(const WorkerJob &) = delete;
    WorkerJob &operator=(const WorkerJob &) = delete;
    // Waits for a running job: what it writes is finished, not dropped
    // (cancel first to drop it).
    ~WorkerJob();

    // Runs `job` with a fresh cancel flag and its generation, which it
    // returns; 0 while another job runs.
    int start(const QString &threadName, std::function<void(const CancelFlag &, int generation)> job);
    bool isRunning() const { return m_thread != nullptr; }
    bool isCurrent(int generation) const { return m_thread && generation == m_generation; }
    void cancel();
    void waitForFinished();
    // True when `generation` is the running job's: its thread is joined and
    // the slot is free again. False for a late result.
    bool finish(int generation);

private:
    QThread *m_thread = nullptr;
    int m_generation = 0;
    CancelFlag m_cancel;
};
