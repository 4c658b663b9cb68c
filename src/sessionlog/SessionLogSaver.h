#pragma once

#include <QObject>
#include <QString>
#include <QTime>

#include "core/WorkerJob.h"

#include <functional>

class SessionLog;

// Saves the session log on a thread of its own, so that a long session
// (hundreds of megabytes) never holds the window up: lines keep arriving,
// being shown and being spooled while the file is written. What a save
// holds is the session up to the moment it started; the lines that come
// meanwhile stay in the log for the next save. One save at a time: a second
// one is refused while the first runs. A failed or cancelled save leaves an
// existing file as it was (the checked writer replaces it only at the end).
class SessionLogSaver : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString path;
        bool written = false;
        bool cancelled = false;
        QString error;  // the system's reason when neither written nor cancelled
        qint64 lines = 0; // lines of the session the file holds
        qint64 bytes = 0; // the file's size
        QTime upTo;     // the log's clock when the save started
    };

    explicit SessionLogSaver(SessionLog &log, QObject *parent = nullptr);
    // Cancels a running save and waits for its thread.
    ~SessionLogSaver() override;

    // Starts writing the session as it stands now to `path`. False, with the
    // reason in *error, while another save runs.
    bool start(const QString &path, QString *error = nullptr);
    bool isRunning() const { return m_job.isRunning(); }
    // The file the running save writes; empty when none runs.
    QString path() const { return m_path; }
    // Stops the running save; finished() follows with `cancelled`.
    void cancel() { m_job.cancel(); }
    // Blocks until the running save's file is written (the window closing:
    // the file asked for is finished, not dropped).
    void waitForFinished() { m_job.waitForFinished(); }

    // Called on the saving thread after each chunk with the bytes written;
    // lets a test hold the save half-way while it watches the window.
    void setChunkHook(std::function<void(qint64 written)> hook) { m_chunkHook = std::move(hook); }

signals:
    void started(const QString &path, qint64 totalBytes);
    void progress(qint64 written, qint64 totalBytes);
    void finished(const SessionLogSaver::Result &result);

private:
    void onProgress(int generation, qint64 written);
    void onDone(int generation, const SessionLogSaver::Result &result);

    SessionLog &m_log;
    QString m_path;
    qint64 m_total = 0;
    std::function<void(qint64)> m_chunkHook;
    WorkerJob m_job; // last: it waits for the thread before the rest goes
};

Q_DECLARE_METATYPE(SessionLogSaver::Result)
