/*
 * Runs the caller's byte-making function and then a CheckedFile write on a WorkerJob thread, and
 * hands the outcome back through a queued call to onDone on this object's thread. onDone checks
 * the job's generation, clears the path and emits finished. start refuses while a job runs, so one
 * file is written at a time.
 */
#include "core/BackgroundWrite.h"

#include "core/CheckedFile.h"

BackgroundWrite::BackgroundWrite(QObject *parent) : QObject(parent) {}

bool BackgroundWrite::start(const QString &path, std::function<QByteArray()> make, const QString &emptyReason)
{
    if (m_job.isRunning())
        return false;
    m_path = path;
    BackgroundWrite *owner = this; // the job's destructor waits for the thread
    m_job.start(QStringLiteral("BackgroundWrite"),
                [owner, path, make = std::move(make), emptyReason](const WorkerJob::CancelFlag &cancel,
                                                                   int generation) {
                    const QByteArray bytes = make();
                    bool written = false;
                    QString error;
                    // The flag is read after make() returns, so a cancel that comes while the
                    // bytes are being made still writes nothing; a cancel after this point does
                    // not stop the write.
                    const bool cancelled = cancel->load();
                    if (!cancelled) {
                        if (bytes.isEmpty())
                            error = emptyReason;
                        else
                            written = CheckedFile::writeAll(path, bytes, &error);
                    }
                    // Queued to the thread this object lives in, so onDone and finished run there
                    // and not on the worker; every value is captured by copy.
                    QMetaObject::invokeMethod(
                        owner, [owner, generation, path, written, cancelled, error] {
                            owner->onDone(generation, path, written, cancelled, error);
                        },
                        Qt::QueuedConnection);
                });
    return true;
}

void BackgroundWrite::onDone(int generation, const QString &path, bool written, bool cancelled, const QString &error)
{
    // A result whose generation finish() does not accept is dropped, keeping m_path and emitting
    // nothing.
    if (!m_job.finish(generation))
        return;
    m_path.clear();
    emit finished(path, written, cancelled, error);
}
