#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// Makes a file's bytes and writes them through CheckedFile on a thread of
// its own, so that a long export or report never holds up the thread that
// asked for it. The bytes are made from what the caller copied before the
// start: nothing the caller keeps is touched meanwhile. One file at a time;
// a cancel drops the bytes and leaves an existing file as it was.
class BackgroundWrite : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundWrite(QObject *parent = nullptr);
    // Waits for a running write: the file asked for is finished.
    ~BackgroundWrite() override;

    // `make` runs on the worker thread and returns the file's bytes; an
    // empty result writes nothing and fails with `emptyReason`. False while
    // another write runs.
    bool start(const QString &path, std::function<QByteArray()> make,
               const QString &emptyReason = QString());
    bool isRunning() const { return m_thread != nullptr; }
    QString path() const { return m_path; }
    void cancel();
    void waitForFinished();

signals:
    // written: the file holds the bytes; otherwise cancelled, or the
    // system's reason in `error`.
    void finished(const QString &path, bool written, bool cancelled, const QString &error);

private:
    void onDone(int generation, const QString &path, bool written, bool cancelled, const QString &error);

    QThread *m_thread = nullptr;
    QString m_path;
    int m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
