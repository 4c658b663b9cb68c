#include "SimFaults.h"

#include "PtyLink.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kBurstIntervalMs = 1000;
// Every how many lines a run of garbage goes in, and how long it is at most.
constexpr int kGarbageEvery = 3;
constexpr int kGarbageLength = 24;
constexpr qint64 kMaxBurst = 64 << 20;
constexpr int kUnplugPollMs = 10;
// How long the bytes before the cut may wait while nobody reads any.
constexpr int kUnplugGraceMs = 30000;
constexpr int kDrainedMs = 300;
constexpr qint64 kMaxAnswerDelayMs = 600000;

bool readCount(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= 0;
}

} // namespace

QCommandLineOption SimFaults::option()
{
    return QCommandLineOption(QStringLiteral("fault"),
                              QStringLiteral("Заданный сбой линии, повторимый: unplug-after=<байт>, garbage, "
                                             "no-lf, burst=<байт>, answer-late=<мс>, no-answer."),
                              QStringLiteral("fault"));
}

bool SimFaults::parse(const QStringList &switches, QString *error)
{
    for (const QString &fault : switches) {
        const QString name = fault.section(QLatin1Char('='), 0, 0);
        const QString value = fault.section(QLatin1Char('='), 1);
        if (fault == QLatin1String("garbage")) {
            m_garbage = true;
        } else if (fault == QLatin1String("no-lf")) {
            m_noLineFeed = true;
        } else if (fault == QLatin1String("no-answer")) {
            m_noAnswer = true;
        } else if (name == QLatin1String("answer-late") && readCount(value, &m_answerLateMs)
                   && m_answerLateMs <= kMaxAnswerDelayMs) {
        } else if (name == QLatin1String("unplug-after") && readCount(value, &m_unplugAfter)) {
        } else if (name == QLatin1String("burst") && readCount(value, &m_burstBytes) && m_burstBytes > 0
                   && m_burstBytes <= kMaxBurst) {
        } else {
            *error = QStringLiteral("--fault %1: допустимы unplug-after=<байт>, garbage, no-lf, burst=<1..%2 байт>, "
                                    "answer-late=<0..%3 мс> и no-answer")
                         .arg(fault)
                         .arg(kMaxBurst)
                         .arg(kMaxAnswerDelayMs);
            return false;
        }
    }
    return true;
}

QByteArray SimFaults::garbageRun()
{
    // A small xorshift: repeatable, and no dependence on the value seed.
    const auto next = [this] {
        m_noise ^= m_noise << 13;
        m_noise ^= m_noise >> 17;
        m_noise ^= m_noise << 5;
        return m_noise;
    };
    static const char kAlwaysThere[] = {'\0', '\x98', '\r'};
    QByteArray run(kAlwaysThere, sizeof kAlwaysThere);
    const int length = int(next() % kGarbageLength);
    for (int i = 0; i < length; ++i) {
        const char byte = char(next() & 0xff);
        // A line feed would end the frame: that is the no-lf switch's work.
        run.append(byte == '\n' ? '\x98' : byte);
    }
    return run;
}

void SimFaults::answer(const QByteArray &answers, const std::function<void(const QByteArray &)> &send)
{
    if (answers.isEmpty() || m_noAnswer)
        return;
    if (m_answerLateMs <= 0) {
        send(answers);
        return;
    }
    QTimer::singleShot(int(m_answerLateMs), this, [send, answers] { send(answers); });
}

QByteArray SimFaults::shape(const QByteArray &bytes)
{
    if (m_unplugged)
        return QByteArray();
    QByteArray out;
    if (m_garbage) {
        out.reserve(bytes.size() + bytes.size() / 8);
        for (const char byte : bytes) {
            out.append(byte);
            if (byte == '\n' && ++m_lines % kGarbageEvery == 0)
                out.append(garbageRun());
        }
    } else {
        out = bytes;
    }
    if (m_noLineFeed)
        out.replace('\n', QByteArray());
    if (m_unplugAfter >= 0 && m_sent + out.size() >= m_unplugAfter) {
        out.truncate(m_unplugAfter - m_sent);
        m_unplugged = true;
        m_unplugWatch.start();
    }
    m_sent += out.size();
    return out;
}

void SimFaults::attach(PtyLink &link, std::function<QByteArray()> nextLine)
{
    m_link = &link;
    m_nextLine = std::move(nextLine);
    // Once the tool has read the last byte before the cut (or has read none
    // for a while), the simulator goes away and takes the device with it.
    m_unplugWatch.setInterval(kUnplugPollMs);
    connect(&m_unplugWatch, &QTimer::timeout, this, [this] {
        const qsizetype unread = m_link->unreadBytes();
        const qsizetype pending = m_link->pendingBytes();
        const bool moved = unread != m_unplugUnread || pending != m_unplugPending;
        m_unplugWaitedMs = moved ? 0 : m_unplugWaitedMs + kUnplugPollMs;
        m_unplugUnread = unread;
        m_unplugPending = pending;
        // The pty reports only what waits in its line buffer, not what the
        // kernel still moves towards it: an empty buffer must stay empty a
        // while before the bytes count as read.
        m_drainedMs = pending == 0 && unread == 0 ? m_drainedMs + kUnplugPollMs : 0;
        if (m_drainedMs >= kDrainedMs || m_unplugWaitedMs >= kUnplugGraceMs) {
            std::fprintf(stderr, "probex-sim: отключён после %lld байт%s\n", static_cast<long long>(m_sent),
                         m_drainedMs >= kDrainedMs ? "" : " (прочитаны не все)");
            QCoreApplication::exit(0);
        }
    });
    if (m_unplugAfter == 0) {
        m_unplugged = true;
        m_unplugWatch.start();
    }
    if (m_burstBytes > 0) {
        m_burstTimer.setInterval(kBurstIntervalMs);
        connect(&m_burstTimer, &QTimer::timeout, this, &SimFaults::burst);
        m_burstTimer.start();
        QTimer::singleShot(0, this, &SimFaults::burst);
    }
}

void SimFaults::burst()
{
    // The previous burst is still on its way: the reader is slower than the
    // bursts, so wait rather than pile them up.
    if (m_unplugged || m_link->pendingBytes() > 0)
        return;
    QByteArray chunk;
    chunk.reserve(m_burstBytes);
    while (chunk.size() < m_burstBytes) {
        const QByteArray line = m_nextLine();
        if (line.isEmpty())
            break;
        chunk += line;
    }
    if (!chunk.isEmpty())
        m_link->send(shape(chunk));
}
