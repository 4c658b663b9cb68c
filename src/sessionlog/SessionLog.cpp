#include "sessionlog/SessionLog.h"

#include "core/CheckedFile.h"

#include "core/Cp1251.h"
#include "sessionlog/model/LogText.h"
#include "sessionlog/MemoLayout.h"
#include "sessionlog/model/SessionLogLine.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Lines, or characters in whole lines, dropped from the memo's top in one go
// once it is full.
constexpr int kMemoTrimStep = SessionLog::kMemoMaxLines / 10;
constexpr qsizetype kMemoCharTrimStep = SessionLog::kMemoMaxChars / 10;
constexpr int kStampChars = 12;

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// The memo keeps one log line per block: a CR left inside a frame is shown
// as a line break within that block rather than starting a new one, so the
// memo's block cap counts log lines.
QString memoText(const QString &line)
{
    // Most lines hold no break: they are shared, not copied.
    const auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    if (std::none_of(line.cbegin(), line.cend(), isBreak))
        return line;
    QString text = line;
    std::replace_if(text.begin(), text.end(), isBreak, QChar(QChar::LineSeparator));
    return text;
}

} // namespace

SessionLog::SessionLog(QPlainTextEdit *memo, QObject *parent) : QObject(parent), m_memo(memo)
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_batchTimer, &QTimer::timeout, this, &SessionLog::showPending);
    if (m_memo) {
        MemoLayout::install(m_memo);
        m_memo->setReadOnly(true);
        m_memo->setUndoRedoEnabled(false);
        m_memo->setMaximumBlockCount(kMemoMaxLines);
        // Long lines wrap rather than being cut at the memo's edge; where
        // they break (after blanks, ";" and "=" first) is MemoLayout's.
        m_memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_follower = new MemoFollower(m_memo);
    }
    m_recordingSync.setInterval(kRecordingSyncMs);
    connect(&m_recordingSync, &QTimer::timeout, this, &SessionLog::syncRecording);
}

SessionLog::~SessionLog()
{
    // Whoever listened may be half gone by now; the file still gets the
    // lines that wait and its sync.
    blockSignals(true);
    stopRecording();
}

void SessionLog::WriteLog(const QString &received)
{
    appendAt(m_stampClock.now(), received);
}

void SessionLog::appendAt(const QTime &time, const QString &received)
{
    // The usual frame goes to the spool as bytes and waits for the memo as
    // it came: under a flood most lines are never shown, so their line is
    // never made.
    // A secret cut by the receive buffer is carried into the next piece of
    // its line, so that piece is masked as the whole line would be.
    const qsizetype chars
        = m_secrets.isEmpty() ? LogText::appendUsualSavedLine(m_spool.pending(), time, received) : -1;
    if (chars < 0) {
        const QString masked = m_secrets.mask(received);
        appendLine(LogText::maskedLogLine(time, masked), masked, time);
        return;
    }
    m_secrets.passUsual(received);
    ++m_lineCount;
    if (m_spool.pendingFull())
        flushSpool();
    addToMemo({received, time, chars, received, time, {}});
}

// A finished line, received or a note of the tool's own, goes to the spool
// and the memo.
void SessionLog::appendLine(const QString &line, const QString &raw, const QTime &stamp)
{
    ++m_lineCount;

    QByteArray &spool = m_spool.pending();
    spool += Cp1251::fromUnicode(line);
    spool += kLineEnd;
    if (m_spool.pendingFull())
        flushSpool();
    addToMemo({memoText(line), QTime(), line.size(), raw, stamp, {}});
}

QString SessionLog::memoLineText(const MemoLine &line) const
{
    QString text = line.frameTime.isValid() ? memoText(LogText::logLine(line.frameTime, line.text)) : line.text;
    if (m_stampMode != LogView::StampMode::Received && line.stamp.isValid())
        text.replace(0, kStampChars, LogView::stampField(m_stampMode, line.stamp, m_sessionStart, line.previous));
    return text;
}

void SessionLog::addToMemo(MemoLine line)
{
    if (line.stamp.isValid()) {
        if (!m_sessionStart.isValid())
            m_sessionStart = line.stamp;
        line.previous = m_lastStamp;
        m_lastStamp = line.stamp;
    }
    m_memoPendingChars += line.chars + 1;
    m_memoPending.append(std::move(line));
    // Older pending lines would be pushed out of the memo by its caps anyway,
    // and a window's tick shows only the newest of them; they are already on
    // their way to the spool.
    for (;;) {
        const bool overSize = m_memoPending.size() > kMemoMaxLines
            || (m_memoPending.size() > 1 && m_memoPendingChars > kMemoMaxChars);
        const bool overTick = m_tickedByOwner && m_memoPending.size() > kMemoMaxLinesPerTick;
        if (!overSize && !overTick)
            break;
        m_memoPendingChars -= m_memoPending.constFirst().chars + 1;
        m_memoPending.removeFirst();
        ++(overSize ? m_memoPushedOut : m_memoPassedOver);
    }
    scheduleBatch();
}

void SessionLog::scheduleBatch()
{
    if (m_batchTimer.isActive())
        return;
    // After a quiet tick the lines go out at the next turn of the event loop
    // (after the rest of the current read); otherwise one tick after the last
    // insertion.
    qint64 wait = 0;
    if (m_tickedByOwner)
        wait = kOwnerGraceMs;
    else if (m_sinceMemoFlush.isValid())
        wait = qMax<qint64>(0, kBatchIntervalMs - m_sinceMemoFlush.elapsed());
    m_batchTimer.start(int(wait));
}

void SessionLog::flush()
{
    m_batchTimer.stop();
    flushSpool();
    flushMemo();
}

void SessionLog::showPending()
{
    m_batchTimer.stop();
    flushSpool();
    flushMemo(kMemoMaxLinesPerTick);
}

void SessionLog::flushMemo(qsizetype limit)
{
    if (m_memoPending.isEmpty())
        return;
    // Log lines this flush brings, shown or passed over.
    const qsizetype newLines = m_memoPending.size() + m_memoPassedOver + m_memoPushedOut;
    const qsizetype over = limit >= 0 ? qMax<qsizetype>(0, m_memoPending.size() - limit) : 0;
    // Lines the memo's size would have pushed out count as passed over only
    // when a tick shows fewer than there were.
    qsizetype skipped = m_memoPassedOver + over;
    if (skipped > 0 && limit >= 0)
        skipped += m_memoPushedOut;
    m_memoPassedOver = 0;
    m_memoPushedOut = 0;
    if (skipped > 0) {
        m_skippedOnScreen += skipped;
        for (qsizetype i = 0; i < over; ++i)
            m_memoPendingChars -= m_memoPending.at(i).chars + 1;
        m_memoPending.remove(0, over);
        const QString gap = tr("… на экране пропущено строк: %1 (поток быстрее экрана; в журнале "
                               "и в сохранённом файле они есть) …")
                                .arg(skipped);
        m_memoPending.prepend({gap, QTime(), gap.size(), QString(), QTime(), QTime()});
        m_memoPendingChars += gap.size() + 1;
    }
    if (m_memo) {
        QTextDocument *doc = m_memo->document();
        const int lines = int(m_memoPending.size());
        MemoChange change;
        change.appended = lines;
        if (lines + kMemoTrimStep >= kMemoMaxLines || m_memoPendingChars + kMemoCharTrimStep >= kMemoMaxChars) {
            // The batch replaces (nearly) everything shown.
            change.cleared = true;
            m_memo->clear();
            m_memoInfo.clear();
        } else if (!doc->isEmpty()) {
            // Each trim is a change of the document's top that the view and
            // a paused reader's place follow, so make room for a good stretch
            // of batches at once rather than letting a cap cut a few blocks
            // at every batch (the blocks themselves cost about the same
            // either way: 0.6 ms for 500, 3.4 ms for 3 500 of 30 000).
            // Positions, not cursor moves: moving block by block would lay
            // out every block it passes.
            int drop = 0;
            const int excessLines = doc->blockCount() + lines - kMemoMaxLines;
            if (excessLines > 0)
                drop = excessLines + kMemoTrimStep;
            const qsizetype excessChars = doc->characterCount() + m_memoPendingChars - kMemoMaxChars;
            if (excessChars > 0) {
                // Whole lines up to and including the one holding the last
                // character that has to go.
                const QTextBlock last = doc->findBlock(int(qMin<qsizetype>(excessChars + kMemoCharTrimStep,
                                                                           doc->characterCount() - 1)));
                drop = qMax(drop, last.blockNumber() + 1);
            }
            drop = qMin(drop, doc->blockCount());
            if (drop >= doc->blockCount()) {
                change.cleared = true;
                m_memo->clear();
                m_memoInfo.clear();
            } else if (drop > 0) {
                change.dropped = drop;
                m_memoInfo.erase(m_memoInfo.begin(), m_memoInfo.begin() + qMin<qsizetype>(drop, m_memoInfo.size()));
                if (m_follower)
                    m_follower->holdPlace();
                QTextCursor cursor(doc);
                cursor.setPosition(0);
                cursor.setPosition(doc->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                if (m_follower)
                    m_follower->restorePlace(drop);
            }
        }
        QString text;
        text.reserve(m_memoPendingChars);
        for (qsizetype i = 0; i < m_memoPending.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\n');
            text += memoLineText(m_memoPending.at(i));
        }
        if (doc->isEmpty())
            m_memoInfo.clear();
        for (const MemoLine &line : std::as_const(m_memoPending))
            m_memoInfo.push_back({line.raw, line.stamp, line.previous});
        m_memo->appendPlainText(text);
        emit memoChanged(change);
        if (m_follower)
            m_follower->linesAppended(int(newLines));
    }
    m_memoPending.clear();
    m_memoPendingChars = 0;
    m_sinceMemoFlush.start();
}

void SessionLog::flushSpool()
{
    if (m_spool.pending().isEmpty())
        return;
    record(m_spool.pending());
    const QString failure = m_spool.flush();
    if (!failure.isNull())
        failSpool(failure);
}

void SessionLog::failSpool(const QString &reason)
{
    emit spoolError(tr("Временный файл лога недоступен (%1): строки лога хранятся в памяти.")
                        .arg(reason));
}

void SessionLog::clear()
{
    m_batchTimer.stop();
    m_memoPending.clear();
    m_memoPendingChars = 0;
    m_memoPassedOver = 0;
    m_memoPushedOut = 0;
    m_spool.clear();
    m_lineCount = 0;
    m_skippedOnScreen = 0;
    if (m_memo)
        m_memo->clear();
    m_memoInfo.clear();
    m_sessionStart = QTime();
    m_lastStamp = QTime();
    if (m_follower)
        m_follower->follow();
    MemoChange change;
    change.cleared = true;
    emit memoChanged(change);
}

bool SessionLog::saveTo(const QString &path, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    CheckedFile out(path);
    if (!out.open())
        return fail(out.errorString());
    QString reason;
    if (!m_spool.writeSavedLog(out, &reason))
        return fail(reason);
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

const SessionLog::LineInfo *SessionLog::memoLineInfo(int block) const
{
    if (block < 0 || block >= int(m_memoInfo.size()))
        return nullptr;
    const LineInfo &info = m_memoInfo[size_t(block)];
    return info.stamp.isValid() ? &info : nullptr;
}

void SessionLog::setStampMode(LogView::StampMode mode)
{
    if (mode == m_stampMode)
        return;
    m_stampMode = mode;
    if (!m_memo || m_memo->document()->isEmpty())
        return;
    flushMemo();
    // Every line the memo holds, with its stamp shown the new way; the rest
    // of each line stays as it is.
    QString text;
    QTextBlock block = m_memo->document()->begin();
    for (size_t i = 0; block.isValid(); block = block.next(), ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        const QString line = block.text();
        if (i < m_memoInfo.size() && m_memoInfo[i].stamp.isValid() && line.size() >= kStampChars) {
            const LineInfo &info = m_memoInfo[i];
            text += LogView::stampField(mode, info.stamp, m_sessionStart, info.previous);
            text += QStringView(line).mid(kStampChars);
        } else {
            text += line;
        }
    }
    if (m_follower)
        m_follower->holdPlace();
    m_memo->setPlainText(text);
    if (m_follower)
        m_follower->restorePlace(0);
    MemoChange change;
    change.cleared = true;
    change.appended = m_memo->document()->blockCount();
    emit memoChanged(change);
}

SessionLog::SpoolSnapshot SessionLog::spoolSnapshot()
{
    flushSpool();
    return m_spool.snapshot();
}

bool SessionLog::startRecording(const QString &path, QString *error)
{
    // Lines that came before belong to the session, not to the recording.
    flushSpool();
    if (!m_recording.start(path, error)) {
        emit recordingChanged();
        return false;
    }
    m_recordingSync.start();
    emit recordingChanged();
    return true;
}

void SessionLog::stopRecording()
{
    if (!m_recording.isOn())
        return;
    flushSpool();
    m_recordingSync.stop();
    const bool synced = m_recording.stop();
    emit recordingChanged();
    if (!synced)
        emit recordingFailed(m_recording.errorString());
}

void SessionLog::record(const QByteArray &savedBytes)
{
    if (!m_recording.isOn() || m_recording.write(savedBytes))
        return;
    m_recordingSync.stop();
    emit recordingChanged();
    emit recordingFailed(m_recording.errorString());
}

void SessionLog::syncRecording()
{
    if (!m_recording.isOn())
        return;
    // The lines still waiting for a tick go now too, so the file is never
    // more than a second behind.
    flushSpool();
    if (!m_recording.isOn())
        return;
    if (!m_recording.sync()) {
        m_recordingSync.stop();
        emit recordingChanged();
        emit recordingFailed(m_recording.errorString());
        return;
    }
    emit recordingChanged();
}

void SessionLog::WriteNote(const QString &note)
{
    noteAt(m_stampClock.now(), note);
}

void SessionLog::noteAt(const QTime &time, const QString &note)
{
    // A note stands between streams (a device gone, another port): what
    // comes next begins a line of its own.
    m_secrets.reset();
    // One line, whatever the note's text holds, in the form the decoder skips.
    appendLine(SessionLogLine::noteLine(LogText::stamp(time), note.simplified()), QString(), time);
}
