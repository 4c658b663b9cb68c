#include "dashboard/SessionLog.h"

#include "dashboard/LogText.h"
#include "telemetry/Cp1251.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A batch this large is pushed at once instead of waiting for the timer, so
// a flood between two ticks cannot pile up memory.
constexpr qsizetype kMaxPendingMemoChars = 16 * 1024 * 1024;
// Lines dropped from the memo's top in one go once it is full.
constexpr int kMemoTrimStep = SessionLog::kMemoMaxLines / 10;
constexpr qsizetype kSpoolChunk = 1024 * 1024;
constexpr qint64 kCopyChunk = 1024 * 1024;

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// The memo keeps one log line per block: a CR left inside a frame is shown
// as a line break within that block rather than starting a new one, so the
// memo's block cap counts log lines.
QString memoText(QString line)
{
    for (QChar &c : line) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    return line;
}

} // namespace

SessionLog::SessionLog(QPlainTextEdit *memo, QObject *parent) : QObject(parent), m_memo(memo)
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(kBatchIntervalMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &SessionLog::flush);
    if (m_memo) {
        m_memo->setReadOnly(true);
        m_memo->setUndoRedoEnabled(false);
        m_memo->setMaximumBlockCount(kMemoMaxLines);
    }
}

SessionLog::~SessionLog() = default;

void SessionLog::WriteLog(const QString &received)
{
    appendAt(QTime::currentTime(), received);
}

void SessionLog::appendAt(const QTime &time, const QString &received)
{
    const QString line = LogText::logLine(time, received);
    ++m_lineCount;

    m_spoolPending += Cp1251::fromUnicode(line);
    m_spoolPending += kLineEnd;
    if (m_spoolPending.size() >= kSpoolChunk)
        flushSpool();

    m_memoPending.append(memoText(line));
    m_memoPendingChars += line.size();
    // Older pending lines would be pushed out of the memo by its cap anyway;
    // they are already on their way to the spool.
    while (m_memoPending.size() > kMemoMaxLines) {
        m_memoPendingChars -= m_memoPending.constFirst().size();
        m_memoPending.removeFirst();
    }
    if (m_memoPendingChars >= kMaxPendingMemoChars)
        flushMemo();

    scheduleBatch();
}

void SessionLog::scheduleBatch()
{
    if (!m_batchTimer.isActive())
        m_batchTimer.start();
}

void SessionLog::flush()
{
    m_batchTimer.stop();
    flushSpool();
    flushMemo();
}

void SessionLog::flushMemo()
{
    if (m_memoPending.isEmpty())
        return;
    if (m_memo) {
        const int cap = kMemoMaxLines;
        QTextDocument *doc = m_memo->document();
        if (m_memoPending.size() + kMemoTrimStep >= cap) {
            // The batch replaces (nearly) everything shown.
            m_memo->clear();
        } else if (!doc->isEmpty() && doc->blockCount() + m_memoPending.size() > cap) {
            // Trimming the top costs about as much for one block as for
            // thousands, so make room for a good stretch of batches at once
            // rather than letting the cap cut a few blocks at every batch.
            // Positions, not cursor moves: moving block by block would lay
            // out every block it passes.
            const int drop = doc->blockCount() + int(m_memoPending.size()) - cap + kMemoTrimStep;
            QTextCursor cursor(doc);
            cursor.setPosition(0);
            cursor.setPosition(doc->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        // appendPlainText follows the end only if the view was at the end.
        m_memo->appendPlainText(m_memoPending.join(QLatin1Char('\n')));
    }
    m_memoPending.clear();
    m_memoPendingChars = 0;
}

bool SessionLog::openSpool()
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        failSpool(tr("нет временной папки"));
        return false;
    }
    auto spool = std::make_unique<QTemporaryFile>(folder + QLatin1String("/probex-session-XXXXXX.log"));
    // Unbuffered, so that a failed write leaves nothing behind in a buffer
    // that a later seek or close would try to write again.
    QFile &file = *spool;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        failSpool(spool->errorString());
        return false;
    }
    m_spool = std::move(spool);
    return true;
}

void SessionLog::flushSpool()
{
    if (m_spoolPending.isEmpty())
        return;
    if (!m_spoolFailed && (m_spool || openSpool())) {
        if (m_spool->write(m_spoolPending) == m_spoolPending.size()) {
            m_spoolBytes += m_spoolPending.size();
            m_spoolPending.resize(0); // keeps its capacity for the next chunk
            return;
        }
        const QString reason = m_spool->errorString();
        // Only the first m_spoolBytes of the spool count; a partly written
        // chunk is cut off where possible and kept whole in memory.
        m_spool->resize(m_spoolBytes);
        failSpool(reason);
    }
    m_held += m_spoolPending;
    m_spoolPending.clear();
}

void SessionLog::failSpool(const QString &reason)
{
    if (m_spoolFailed)
        return;
    m_spoolFailed = true;
    emit spoolError(tr("Временный файл лога недоступен (%1): строки лога хранятся в памяти.")
                        .arg(reason));
}

void SessionLog::clear()
{
    m_batchTimer.stop();
    m_memoPending.clear();
    m_memoPendingChars = 0;
    m_spoolPending.clear();
    m_held.clear();
    m_spool.reset();
    m_spoolBytes = 0;
    m_spoolFailed = false;
    m_lineCount = 0;
    if (m_memo)
        m_memo->clear();
}

bool SessionLog::saveTo(const QString &path, QString *error) const
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());

    if (m_spool && m_spoolBytes > 0) {
        // Read back through the spool's own handle: on Linux the file has
        // no name at all (and vanishes with the process, even after a crash).
        // Only the read position moves; writing continues where it was.
        QTemporaryFile &spool = *m_spool;
        const auto restore = qScopeGuard([&spool, this] { spool.seek(m_spoolBytes); });
        if (!spool.seek(0))
            return fail(spool.errorString());
        qint64 left = m_spoolBytes;
        while (left > 0) {
            const QByteArray chunk = spool.read(qMin(left, kCopyChunk));
            if (chunk.isEmpty())
                return fail(spool.error() != QFileDevice::NoError
                                ? spool.errorString()
                                : tr("временный файл лога укорочен"));
            if (out.write(chunk) != chunk.size())
                return fail(out.errorString());
            left -= chunk.size();
        }
    }
    for (const QByteArray *tail : {&m_held, &m_spoolPending, &kLineEnd}) {
        if (out.write(*tail) != tail->size())
            return fail(out.errorString());
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

void SessionLog::WriteNote(const QString &note)
{
    noteAt(QTime::currentTime(), note);
}

void SessionLog::noteAt(const QTime &time, const QString &note)
{
    // One line, whatever the note's text holds.
    appendLine(LogText::stamp(time) + QStringLiteral(" # ") + note.simplified());
}

// A finished line goes the way of a received one: to the spool and the memo.
void SessionLog::appendLine(const QString &line)
{
    ++m_lineCount;
    m_spoolPending += Cp1251::fromUnicode(line);
    m_spoolPending += kLineEnd;
    if (m_spoolPending.size() >= kSpoolChunk)
        flushSpool();
    m_memoPending.append(line);
    m_memoPendingChars += line.size();
    while (m_memoPending.size() > kMemoMaxLines) {
        m_memoPendingChars -= m_memoPending.constFirst().size();
        m_memoPending.removeFirst();
    }
    if (m_memoPendingChars >= kMaxPendingMemoChars)
        flushMemo();
    scheduleBatch();
}
