#pragma once

#include "sessionlog/model/LogText.h"
#include "sessionlog/model/LogView.h"
#include "sessionlog/model/SessionRecording.h"
#include "sessionlog/MemoFollower.h"
#include "sessionlog/SessionSpool.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <deque>
#include <memory>

class QPlainTextEdit;

// The session log behind the memo `Memo`. Every frame gives one line
// (LogText::logLine). A long connection must neither exhaust memory nor
// slow the window down, yet saving must still write every line since the
// last clear; so the memo shows only the most recent lines (at most
// kMemoMaxLines and kMemoMaxChars: frames without a line feed make long
// lines), while the
// whole session goes, already in the saved file's form (Windows-1251, CR LF
// after each line), to a spool file in the temporary folder. Lines reach
// the memo in one insertion per display tick (kBatchIntervalMs), never one
// widget update per frame or per read. The tick is leading-edge: lines that
// arrive after a quiet tick are shown at the next turn of the event loop, all
// the lines of that read together; under a steady stream they wait at most
// one tick.
//
// A tick shows at most kMemoMaxLinesPerTick new lines, the newest: a serial
// line at 115 200 baud brings a few dozen, but a flood (a fast USB link, a
// replay) can bring tens of thousands, and putting each into the memo would
// stall the window. The lines a tick passes over are counted in one line of
// the memo's own ("… на экране пропущено N строк …"); they are in the spool
// and in every saved file like all the others.
class SessionLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMemoMaxLines = 30000;
    static constexpr qsizetype kMemoMaxChars = 4 * 1024 * 1024;
    static constexpr int kBatchIntervalMs = 33;
    static constexpr int kMemoMaxLinesPerTick = 500;
    // Longer than an owner leaves the memo waiting under a stream.
    static constexpr int kOwnerGraceMs = 150;

    explicit SessionLog(QPlainTextEdit *memo, QObject *parent = nullptr);
    ~SessionLog() override;

    // WriteLog: one received frame, stamped with the local time of day.
    void WriteLog(const QString &received);
    // The local time of day a line received now is stamped with.
    QTime stampNow() { return m_stampClock.now(); }
    // The same with the time given (tests, tools, a read's frames).
    void appendAt(const QTime &time, const QString &received);
    // A line the tool writes about itself (device gone, reconnected):
    // stamp, " # ", the note. The single blank after the stamp keeps it
    // apart from every terminal line, which has two.
    void WriteNote(const QString &note);
    void noteAt(const QTime &time, const QString &note);
    // Empties memo, spool and counters (the full reset).
    void clear();
    // Pushes every pending line to the memo and the spool now.
    void flush();
    // The display tick: pending lines to the spool, and the newest of them,
    // at most kMemoMaxLinesPerTick, to the memo.
    void showPending();
    // The owner calls showPending at its own display tick, together with
    // everything else it draws, so that one picture shows both; the log's
    // timer then only backs it up (for a line no tick follows, such as a
    // note of the tool's own), kOwnerGraceMs after the line.
    void setTickedByOwner(bool ticked) { m_tickedByOwner = ticked; }
    // Whether lines wait to be shown in the memo.
    bool memoWaiting() const { return !m_memoPending.isEmpty(); }
    // Milliseconds since lines last went into the memo; -1 before the first.
    qint64 msecsSinceMemoShown() const { return m_sinceMemoFlush.isValid() ? m_sinceMemoFlush.elapsed() : -1; }
    // Lines a tick passed over on screen since the last clear.
    qint64 linesSkippedOnScreen() const { return m_skippedOnScreen; }

    // Lines since the last clear, pending ones included.
    qint64 lineCount() const { return m_lineCount; }
    // True while lines are kept in memory because the spool failed.
    bool spoolFailed() const { return m_spool.failed(); }
    // Follows the newest line of the memo; nullptr without a memo.
    MemoFollower *follower() const { return m_follower; }

    // Writes the whole session (each line + CR LF, then one more CR LF) to
    // path. The target is replaced only once everything is written, so a
    // failed save leaves an existing file as it was. On failure returns
    // false with the system's reason in *error.
    bool saveTo(const QString &path, QString *error);

    // Records every line from now on to path as well (appended, in the saved
    // file's form), written at each display tick and synced to the device
    // at least once a second and at the stop. False with the reason when the
    // file cannot be opened.
    bool startRecording(const QString &path, QString *error);
    void stopRecording();
    bool isRecording() const { return m_recording.isOn(); }
    QString recordingPath() const { return m_recording.path(); }
    qint64 recordingSize() const { return m_recording.size(); }
    static constexpr int kRecordingSyncMs = 1000;

    // The whole session for a reader on another thread: the first `bytes`
    // bytes of the spool, read through a handle of the reader's own at
    // `path`, then `tail`, the lines kept in memory. The spool only grows
    // until the next clear, so the reader's bytes stay valid.
    using SpoolSnapshot = SessionSpool::Snapshot;
    SpoolSnapshot spoolSnapshot();

    // What a memo line (block) came from: its received text with CR and LF
    // as they came (secrets masked), its stamp and the stamp before it;
    // nullptr for a line of the memo's own (the count of lines passed over).
    struct LineInfo
    {
        QString raw;
        QTime stamp;
        QTime previous;
    };
    const LineInfo *memoLineInfo(int block) const;
    // The stamps the memo shows; a view only, the spool keeps the received
    // ones. Switching rewrites the lines the memo holds.
    void setStampMode(LogView::StampMode mode);
    LogView::StampMode stampMode() const { return m_stampMode; }
    // The first line's stamp since the last clear.
    QTime sessionStart() const { return m_sessionStart; }

    // The memo's blocks as the last insertion changed them: `dropped` lines
    // went from its top (all of them when cleared), then `appended` came at
    // its end. Only observers that keep something per line need it.
    struct MemoChange
    {
        bool cleared = false;
        int dropped = 0;
        int appended = 0;
    };

signals:
    // The recording started, stopped, failed or grew (at most once a second).
    void recordingChanged();
    // Writing the recording failed: it is stopped, the session goes on.
    void recordingFailed(const QString &reason);
    void memoChanged(const SessionLog::MemoChange &change);
    // The spool file could not be created or written; the log keeps its
    // lines in memory from now on. Emitted once until the next clear.
    void spoolError(const QString &reason);

private:
    // A line waiting for the memo: a finished one (frameTime invalid), or a
    // received frame whose line is made only if a tick shows it; chars is
    // the line's length either way.
    struct MemoLine
    {
        QString text;
        QTime frameTime;
        qsizetype chars = 0;
        QString raw;    // the received text (secrets masked); empty for the tool's own lines
        QTime stamp;    // the line's stamp; invalid for the memo's own lines
        QTime previous; // the stamp of the session's line before it
    };

    void appendLine(const QString &line, const QString &raw = QString(), const QTime &stamp = QTime());
    void addToMemo(MemoLine line);
    QString memoLineText(const MemoLine &line) const;
    void scheduleBatch();
    // Appends the newest `limit` pending lines (all when limit < 0) to the
    // memo, after a line counting those passed over.
    void flushMemo(qsizetype limit = -1);
    void flushSpool();
    void failSpool(const QString &reason);
    void record(const QByteArray &savedBytes);
    void syncRecording();

    LogText::StampClock m_stampClock;
    LogText::SecretCarry m_secrets;
    QPointer<QPlainTextEdit> m_memo;
    QPointer<MemoFollower> m_follower;
    QTimer m_batchTimer;
    QElapsedTimer m_sinceMemoFlush; // invalid until the first flush

    // Lines not yet in the memo; never more than the memo would keep.
    QList<MemoLine> m_memoPending;
    qsizetype m_memoPendingChars = 0;
    // Pending lines dropped since the last insertion: passed over because a
    // tick shows only its newest lines, or pushed out by the memo's size.
    qsizetype m_memoPassedOver = 0;
    qsizetype m_memoPushedOut = 0;

    SessionSpool m_spool;

    qint64 m_lineCount = 0;
    qint64 m_skippedOnScreen = 0;
    bool m_tickedByOwner = false;

    // One entry per memo block, top to bottom.
    std::deque<LineInfo> m_memoInfo;
    LogView::StampMode m_stampMode = LogView::StampMode::Received;
    QTime m_sessionStart;
    QTime m_lastStamp;

    SessionRecording m_recording;
    QTimer m_recordingSync;
};
