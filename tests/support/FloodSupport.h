#pragma once

// What the flood benchmarks share: the simulator sending a count of lines
// at full rate, and a probe of how late the event loop gets meanwhile.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest>

// The event loop's lateness: a 10 ms timer that notes how late it fires.
class LatenessProbe
{
public:
    LatenessProbe()
    {
        m_timer.setInterval(kIntervalMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_worst = qMax(m_worst, m_tick.restart() - kIntervalMs);
        });
    }
    void restart()
    {
        m_worst = 0;
        m_tick.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    qint64 worstMs() const { return m_worst; }

private:
    static constexpr int kIntervalMs = 10;
    QTimer m_timer;
    QElapsedTimer m_tick;
    qint64 m_worst = 0;
};

#ifdef PROBEX_SIM_PATH
// Starts the simulator sending `lines` lines at full rate, the same lines
// every run; returns the device path it prints first, empty if it never did.
inline QString startFlood(QProcess &sim, qint64 lines)
{
    sim.start(QStringLiteral(PROBEX_SIM_PATH),
              {QStringLiteral("--rate"), QStringLiteral("max"), QStringLiteral("--count"), QString::number(lines),
               QStringLiteral("--seed"), QStringLiteral("7")});
    if (!sim.waitForStarted() || !QTest::qWaitFor([&sim] { return sim.canReadLine(); }, 10000))
        return QString();
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}
#endif
