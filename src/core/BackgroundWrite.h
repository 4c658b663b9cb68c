#pragma once

#include <QObject>
#include <QString>

#include "core/WorkerJob.h"

#include <functional>

// Makes a file's bytes and writes them through CheckedFile on a thread of
// its own, so that a long export or report never holds up the thread that
// asked for it. The bytes are made from what the caller copied before the
// start: nothing the caller keeps is touched meanwhile. One file at a time;
// a cancel drops the bytes and leaves an existing file as it was.
class BackgroundWrite : public QObject
{
    Q_OBJECT
public:
    // Going away waits for a running write: the file asked for is finished.
    explicit BackgroundWrite(QObject *parent = nullptr);

    // `make` runs on the worker thread and returns the file's bytes; an
    // empty result writes nothing and fails with `emptyReason`. False while
    // another write runs.
    bool start(const QString &path, std::function<QByteArray()> make,
               const QString &emptyReason = QString());
    bool isRunning() const { return m_job.isRunning(); }
    QString path() const { return m_path; }
    void cancel() { m_job.cancel(); }
    void waitForFinished() { m_job.waitForFinished(); }

signals:
    // written: the file holds the bytes; otherwise cancelled, or the
    // system's reason in `error`.
    void finished(const QString &path, bool written, bool cancelled, const QString &error);

private:
    void onDone(int generation, const QString &path, bool written, bool cancelled, const QString &error);

    QString m_path;
    WorkerJob m_job; // last: it waits for the thread before the rest goes
};
