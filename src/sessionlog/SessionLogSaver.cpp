/*
 * Copies the session log, as it stood when start was called, to a file on a worker thread and
 * reports back on this object's thread. start takes the spool snapshot and opens the spool for
 * reading here, then gives m_job a task that writes the spool bytes and the in-memory tail into a
 * checked file. That file is committed only when the copy completed without a cancel. Progress and
 * completion come back as queued calls tagged with the job's generation, so reports from a job
 * that is no longer current are dropped.
 */
#include "sessionlog/SessionLogSaver.h"

#include "core/CheckedFile.h"
#include "sessionlog/SessionLog.h"

#include <QFile>

SessionLogSaver::SessionLogSaver(SessionLog &log, QObject *parent) : QObject(parent), m_log(log)
{
    // Registered so that finished(Result) can cross threads through queued connections.
    qRegisterMetaType<SessionLogSaver::Result>();
}

SessionLogSaver::~SessionLogSaver()
{
    // The job waits for its thread as it goes, after this.
    m_job.cancel();
}

bool SessionLogSaver::start(const QString &path, QString *error)
{
    if (m_job.isRunning()) {
        if (error)
            *error = tr("лог уже сохраняется в файл %1").arg(m_path);
        return false;
    }
    // The session as it stands now: the spool's bytes so far, read through
    // a handle opened here, before any clear could drop the spool, and the
    // bytes kept in memory. Lines that come later only grow the spool past
    // the bytes taken.
    SessionLog::SpoolSnapshot snapshot = m_log.spoolSnapshot();
    auto source = std::make_shared<QFile>(snapshot.path);
    QString openError;
    // An empty snapshot path means there is no spool file, and the copy then writes only the tail.
    // A failed open is carried into the job, which reports it without opening the output.
    if (!snapshot.path.isEmpty() && !source->open(QIODevice::ReadOnly))
        openError = source->errorString();

    Result base;
    base.path = path;
    base.lines = m_log.lineCount();
    base.upTo = m_log.stampNow();
    // The final +2 is the closing CR LF after the last line: 1000 spool bytes and 200 tail bytes
    // give 1202.
    base.bytes = snapshot.bytes + snapshot.tail.size() + 2;
    m_path = path;
    m_total = base.bytes;

    SessionLogSaver *saver = this; // the job waits for its thread as it goes
    m_job.start(QStringLiteral("SessionLogSave"), [saver, base, source, openError, snapshot = std::move(snapshot),
                                                   hook = m_chunkHook](const WorkerJob::CancelFlag &cancel,
                                                                       int generation) {
        Result result = base;
        CheckedFile out(result.path);
        SessionSpool::CopyResult copy = SessionSpool::CopyResult::Failed;
        if (!openError.isEmpty()) {
            result.error = openError;
        } else if (!out.open()) {
            result.error = out.errorString();
        } else {
            const auto progress = [&](qint64 written) {
                QMetaObject::invokeMethod(
                    saver, [saver, generation, written] { saver->onProgress(generation, written); },
                    Qt::QueuedConnection);
                if (hook)
                    hook(written);
            };
            copy = SessionSpool::writeSavedLog(snapshot.path.isEmpty() ? nullptr : source.get(), snapshot.bytes,
                                               snapshot.tail, out, cancel.get(), progress, &result.error);
        }
        // A copy that ended just as cancel was set still counts as cancelled, so the target is
        // left as it was rather than replaced.
        if (copy == SessionSpool::CopyResult::Cancelled || (copy == SessionSpool::CopyResult::Written && cancel->load())) {
            out.cancel();
            result.cancelled = true;
        } else if (copy == SessionSpool::CopyResult::Written) {
            // The existing target is replaced only here; if that fails, written stays false and
            // the writer's reason is reported.
            result.written = out.commit();
            if (!result.written)
                result.error = out.errorString();
        }
        source->close();
        QMetaObject::invokeMethod(saver, [saver, generation, result] { saver->onDone(generation, result); },
                                  Qt::QueuedConnection);
    });
    emit started(path, m_total);
    return true;
}

void SessionLogSaver::onProgress(int generation, qint64 written)
{
    if (m_job.isCurrent(generation))
        emit progress(written, m_total);
}

void SessionLogSaver::onDone(int generation, const Result &result)
{
    // A stale generation is ignored, so an old job cannot clear the path of a newer save or emit
    // finished for it.
    if (!m_job.finish(generation))
        return;
    m_path.clear();
    emit finished(result);
}
