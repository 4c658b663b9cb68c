#include "LiveStream.h"

#include "PtyLink.h"
#include "SimOptions.h"

namespace {

// Lines wait in the pty itself, not here: while this much is still queued
// (nobody reads), the paced stream skips lines instead of piling them up.
constexpr qsizetype kPacedBacklog = 4096;
// A paced stream nobody reads is thrown away beyond this, like bytes on a
// serial line with no listener: a tool connecting later starts with fresh
// lines rather than a backlog of old ones. The full-rate stream never drops.
constexpr qsizetype kStaleUnread = 2048;
// How much the full-rate stream hands to one write.
constexpr qsizetype kMaxRateChunk = 16384;
constexpr int kMaxTickMs = 50;

} // namespace

LiveStream::LiveStream(PtyLink &link, SimOptions &options)
    : m_link(link), m_options(options), m_terminal(options.settings)
{
}

bool LiveStream::countReached() const
{
    return m_options.count > 0 && m_streamed >= m_options.count;
}

QByteArray LiveStream::nextLine()
{
    QByteArray line = m_terminal.nextStreamLine();
    if (!line.isEmpty())
        ++m_streamed;
    return line;
}

void LiveStream::start()
{
    m_clock.start();
    m_options.faults.attach(m_link, [this] { return nextLine(); });
    connect(&m_link, &PtyLink::received, this, &LiveStream::answer);
    if (m_options.rate == 0) {
        connect(&m_link, &PtyLink::writable, this, &LiveStream::writeWhileLinkTakes);
        m_link.setWantWritable(true);
        return;
    }
    connect(&m_pacer, &QTimer::timeout, this, &LiveStream::writeDueLines);
    m_pacer.start(qBound(1, int(1000 / m_options.rate), kMaxTickMs));
}

void LiveStream::answer(const QByteArray &bytes)
{
    m_terminal.setElapsed(m_clock.elapsed());
    const QByteArrayList answers = m_terminal.receive(bytes);
    m_options.faults.answer(answers.join(),
                            [this](const QByteArray &late) { m_link.send(m_options.faults.shape(late)); });
    // A log switched back on restarts the full-rate stream.
    if (m_options.rate == 0 && !countReached())
        m_link.setWantWritable(true);
}

void LiveStream::writeWhileLinkTakes()
{
    m_terminal.setElapsed(m_clock.elapsed());
    QByteArray chunk;
    while (chunk.size() < kMaxRateChunk && !countReached()) {
        const QByteArray line = nextLine();
        if (line.isEmpty())
            break;
        chunk += line;
    }
    // Nothing to write (logs off, count reached): sleep until a command.
    if (chunk.isEmpty()) {
        m_link.setWantWritable(false);
        return;
    }
    m_link.send(m_options.faults.shape(chunk));
}

void LiveStream::restartPacing(qint64 now)
{
    m_baseMs = now;
    m_sentSinceBase = 0;
}

void LiveStream::writeDueLines()
{
    const qint64 now = m_clock.elapsed();
    m_terminal.setElapsed(now);
    if (countReached()) {
        m_pacer.stop();
        return;
    }
    if (m_link.pendingBytes() == 0 && m_link.unreadBytes() > kStaleUnread && !m_options.faults.keepsEveryByte())
        m_link.discardUnread();
    if (m_link.pendingBytes() > kPacedBacklog) {
        restartPacing(now);
        return;
    }
    const qint64 due = qint64((now - m_baseMs) * m_options.rate / 1000.0) - m_sentSinceBase;
    QByteArray chunk;
    for (qint64 i = 0; i < due && !countReached(); ++i) {
        const QByteArray line = nextLine();
        if (line.isEmpty()) {
            restartPacing(now);
            break;
        }
        chunk += line;
        ++m_sentSinceBase;
    }
    if (!chunk.isEmpty())
        m_link.send(m_options.faults.shape(chunk));
}
