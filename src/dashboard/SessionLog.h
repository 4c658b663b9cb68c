#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <memory>

class QPlainTextEdit;
class QTemporaryFile;

// The session log behind the memo `Memo`. Every frame gives one line
// (LogText::logLine). A long connection must neither exhaust memory nor
// slow the window down, yet saving must still write every line since the
// last clear; so the memo shows only the most recent lines, while the
// whole session goes, already in the saved file's form (Windows-1251, CR LF
// after each line), to a spool file in the temporary folder. Lines reach
// the memo in batches, at most every kBatchIntervalMs, never one widget
// update per frame.
class SessionLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMemoMaxLines = 100000;
    static constexpr int kBatchIntervalMs = 50;

    explicit SessionLog(QPlainTextEdit *memo, QObject *parent = nullptr);
    ~SessionLog() override;

    // WriteLog: one received frame, stamped with the local time of day.
    void WriteLog(const QString &received);
    // The same with the time given (tests, tools).
    void appendAt(const QTime &time, const QString &received);
    // A line the tool writes about itself (device gone, reconnected):
    // stamp, " # ", the note. The single blank after the stamp keeps it
    // apart from every terminal line, which has two.
    void WriteNote(const QString &note);
    void noteAt(const QTime &time, const QString &note);
    // Empties memo, spool and counters (the full reset).
    void clear();
    // Pushes pending lines to the memo and the spool now.
    void flush();

    // Lines since the last clear, pending ones included.
    qint64 lineCount() const { return m_lineCount; }
    // True while lines are kept in memory because the spool failed.
    bool spoolFailed() const { return m_spoolFailed; }

    // Writes the whole session (each line + CR LF, then one more CR LF) to
    // path. The target is replaced only once everything is written, so a
    // failed save leaves an existing file as it was. On failure returns
    // false with the system's reason in *error.
    bool saveTo(const QString &path, QString *error) const;

signals:
    // The spool file could not be created or written; the log keeps its
    // lines in memory from now on. Emitted once until the next clear.
    void spoolError(const QString &reason);

private:
    void appendLine(const QString &line);
    void scheduleBatch();
    void flushMemo();
    void flushSpool();
    bool openSpool();
    void failSpool(const QString &reason);

    QPointer<QPlainTextEdit> m_memo;
    QTimer m_batchTimer;

    // Lines not yet in the memo; never more than the memo would keep.
    QStringList m_memoPending;
    qsizetype m_memoPendingChars = 0;

    // Saved-file bytes not yet written to the spool.
    QByteArray m_spoolPending;
    std::unique_ptr<QTemporaryFile> m_spool;
    qint64 m_spoolBytes = 0; // bytes known to be in the spool, in order
    // After a spool failure the rest of the session lives here, after the
    // spool's bytes.
    QByteArray m_held;
    bool m_spoolFailed = false;

    qint64 m_lineCount = 0;
};
