/*
 * Runs one job at a time on a QThread it owns. start makes a fresh cancel flag and generation,
 * finish joins the thread only when handed the current generation, and the destructor joins
 * whatever still runs.
 */
#include "core/WorkerJob.h"

#include <QThread>

WorkerJob::~WorkerJob()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
}

int WorkerJob::start(const QString &threadName, std::function<void(const CancelFlag &, int generation)> job)
{
    if (m_thread)
        return 0;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // Generations count up from 1, so the 0 that start returns never names a job.
    const int generation = ++m_generation;
    m_thread = QThread::create([job = std::move(job), cancel = m_cancel, generation] { job(cancel, generation); });
    m_thread->setObjectName(threadName);
    // Below the window's thread: the disk is what it waits for anyway.
    m_thread->start(QThread::LowPriority);
    return generation;
}

void WorkerJob::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void WorkerJob::waitForFinished()
{
    if (m_thread)
        m_thread->wait();
}

bool WorkerJob::finish(int generation)
{
    if (generation != m_generation || !m_thread)
        return false;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    return true;
}
