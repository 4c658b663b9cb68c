#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CheckedFile;
class QIODevice;
class QTemporaryFile;

// The whole session in the saved file's form (Windows-1251, CR LF after each
// line), kept in a temporary file so that a long connection does not grow
// the window's memory. The log appends a line's bytes to pending() and
// flushes them in chunks; should the file fail (no temporary folder, a full
// disk), the rest of the session is held in memory after the bytes the file
// took, and nothing is lost.
class SessionSpool
{
public:
    static constexpr qsizetype kChunk = 1024 * 1024;

    SessionSpool();
    ~SessionSpool();
    SessionSpool(const SessionSpool &) = delete;
    SessionSpool &operator=(const SessionSpool &) = delete;

    // Bytes not yet written to the file; the log appends to them.
    QByteArray &pending() { return m_pending; }
    bool pendingFull() const { return m_pending.size() >= kChunk; }

    // Writes the pending bytes to the file. Returns the reason the first
    // time the file cannot be made or written; from then on the bytes stay
    // in memory. A null string when all went well.
    QString flush();
    // Forgets the session (the full reset): a new file for the next lines.
    void clear();
    bool failed() const { return m_failed; }
    // Bytes of the session so far, in the file, held and pending.
    qint64 size() const { return m_fileBytes + m_held.size() + m_pending.size(); }

    // The whole session for a reader on another thread: the first `bytes`
    // bytes of the file, read through a handle of the reader's own at
    // `path`, then `tail`, the bytes kept in memory. The file only grows
    // until the next clear, so the reader's bytes stay valid; a reader that
    // opens its handle before the clear keeps them after it, too.
    struct Snapshot
    {
        QString path;
        qint64 bytes = 0;
        QByteArray tail;
    };
    // Flushes first, so the tail is as short as the file allows.
    Snapshot snapshot();

    // Writes the session as the saved log (the spool's bytes, the held ones,
    // then the one CR LF that ends the file) through the spool's own handle.
    bool writeSavedLog(CheckedFile &out, QString *error);

    // The saved log from a snapshot: `bytes` bytes of `source` from its
    // current position, then `tail`, then the closing CR LF. Stops when
    // `cancel` turns true; `progress` hears the bytes written so far after
    // each chunk. Safe on any thread: it touches nothing but its arguments.
    enum class CopyResult { Written, Cancelled, Failed };
    static CopyResult writeSavedLog(QIODevice *source, qint64 bytes, const QByteArray &tail, CheckedFile &out,
                                    const std::atomic<bool> *cancel,
                                    const std::function<void(qint64 written)> &progress, QString *error);

private:
    bool open(QString *reason);

    std::unique_ptr<QTemporaryFile> m_file;
    QByteArray m_pending;
    qint64 m_fileBytes = 0; // bytes known to be in the file, in order
    // After a failure the rest of the session lives here, after the file's
    // bytes.
    QByteArray m_held;
    bool m_failed = false;
};
