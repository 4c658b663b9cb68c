#include "sessionlog/SessionLogSaver.h"

#include "core/CheckedFile.h"
#include "sessionlog/SessionLog.h"

#include <QFile>
#include <QThread>

SessionLogSaver::SessionLogSaver(SessionLog &log, QObject *parent) : QObject(parent), m_log(log)
{
    qRegisterMetaType<SessionLogSaver::Result>();
}

SessionLogSaver::~SessionLogSaver()
{
    if (!m_thread)
        return;
    m_cancel->store(true);
    m_thread->wait();
    delete m_thread;
}

bool SessionLogSaver::start(const QString &path, QString *error)
{
    if (m_thread) {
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
    if (!snapshot.path.isEmpty() && !source->open(QIODevice::ReadOnly))
        openError = source->errorString();

    Result base;
    base.path = path;
    base.lines = m_log.lineCount();
    base.upTo = m_log.stampNow();
    base.bytes = snapshot.bytes + snapshot.tail.size() + 2;
    m_path = path;
    m_total = base.bytes;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const int generation = ++m_generation;

    SessionLogSaver *saver = this; // the destructor waits for the thread
    m_thread = QThread::create([saver, generation, base, source, openError, snapshot = std::move(snapshot),
                                cancel = m_cancel, hook = m_chunkHook] {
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
        if (copy == SessionSpool::CopyResult::Cancelled || (copy == SessionSpool::CopyResult::Written && cancel->load())) {
            out.cancel();
            result.cancelled = true;
        } else if (copy == SessionSpool::CopyResult::Written) {
            result.written = out.commit();
            if (!result.written)
                result.error = out.errorString();
        }
        source->close();
        QMetaObject::invokeMethod(saver, [saver, generation, result] { saver->onDone(generation, result); },
                                  Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("SessionLogSave"));
    // Below the window's thread: the disk is what it waits for anyway.
    m_thread->start(QThread::LowPriority);
    emit started(path, m_total);
    return true;
}

void SessionLogSaver::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void SessionLogSaver::waitForFinished()
{
    if (m_thread)
        m_thread->wait();
}

void SessionLogSaver::onProgress(int generation, qint64 written)
{
    if (generation == m_generation && m_thread)
        emit progress(written, m_total);
}

void SessionLogSaver::onDone(int generation, const Result &result)
{
    if (generation != m_generation || !m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_path.clear();
    emit finished(result);
}
