/*
 * Measures the time since the last completed line on an injectable millisecond clock: noteRead
 * resets it on a line, and a one-second timer calls check, which turns at least kQuietMs of quiet
 * into a message. changed is emitted only when the text differs, and nothing counts until start.
 */
#include "serial/LineSilence.h"

#include <QElapsedTimer>

LineSilence::LineSilence(QObject *parent) : QObject(parent)
{
    // One steady timer shared by every instance, started on first use.
    m_clock = [] {
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    };
    m_timer.setInterval(kCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &LineSilence::check);
}

void LineSilence::start()
{
    m_running = true;
    m_bytesSinceLine = false;
    m_lastLineMs = m_clock();
    m_timer.start();
    setMessage(QString());
}

void LineSilence::stop()
{
    m_running = false;
    m_timer.stop();
    setMessage(QString());
}

void LineSilence::noteRead(bool completedLine, bool gotBytes)
{
    if (!m_running)
        return;
    if (completedLine) {
        m_lastLineMs = m_clock();
        m_bytesSinceLine = false;
        setMessage(QString());
        return;
    }
    if (gotBytes)
        m_bytesSinceLine = true;
}

void LineSilence::check()
{
    if (!m_running)
        return;
    const qint64 quiet = m_clock() - m_lastLineMs;
    // Bytes still held for an unfinished line count even when no read reported them.
    const bool bytes = m_bytesSinceLine || (m_held && m_held());
    setMessage(quiet >= kQuietMs ? messageFor(quiet, bytes) : QString());
}

QString LineSilence::messageFor(qint64 quietMs, bool bytesWithoutLine)
{
    // Seconds are truncated: 7400 ms gives 7.
    const qint64 seconds = quietMs / 1000;
    if (bytesWithoutLine)
        return QStringLiteral("нет целых строк %1 с: байты приходят, но конца строки нет — проверьте скорость")
            .arg(seconds);
    return QStringLiteral("нет данных %1 с — проверьте кабель и скорость").arg(seconds);
}

void LineSilence::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit changed(m_message);
}
