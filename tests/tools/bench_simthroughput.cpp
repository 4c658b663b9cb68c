// Figures, not a test: how many lines per second the simulator at full rate
// pushes through its pseudo-terminal to a QSerialPort reader, and how much
// memory it holds meanwhile. The tool's load tests rely on that rate.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QtTest>

class BenchSimThroughput : public QObject
{
    Q_OBJECT

private slots:
    void fullRateThroughPty();
};

void BenchSimThroughput::fullRateThroughPty()
{
    // The simulator is told to send this many lines, and the read loop stops once it has counted
    // them.
    constexpr qint64 kLines = 300000;
    QProcess sim;
    sim.start(QStringLiteral(PROBEX_SIM_PATH), {QStringLiteral("--rate"), QStringLiteral("max"),
                                                QStringLiteral("--seed"), QStringLiteral("1"),
                                                QStringLiteral("--count"), QString::number(kLines)});
    QVERIFY(sim.waitForStarted());
    // The simulator's first line on standard output is the device path of its pseudo-terminal;
    // each wait for it is limited to 5 s.
    while (!sim.canReadLine())
        QVERIFY(sim.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    QSerialPort port(device);
    QVERIFY2(port.open(QIODevice::ReadOnly), qPrintable(port.errorString()));
    QElapsedTimer clock;
    // Timing starts only after the port is open, so process start-up and reading the path are not
    // counted.
    clock.start();
    qint64 lines = 0;
    qint64 bytes = 0;
    // Reading ends after kLines line feeds or after 5 s with no data. Counting '\n' in each chunk
    // counts only completed lines, wherever the chunks split.
    while (lines < kLines && port.waitForReadyRead(5000)) {
        const QByteArray chunk = port.readAll();
        bytes += chunk.size();
        lines += chunk.count('\n');
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Resident memory is read from procfs while the simulator still runs, before it is terminated;
    // it stays "unknown" if the file cannot be read.
    QFile status(QStringLiteral("/proc/%1/status").arg(sim.processId()));
    QByteArray rss = "unknown";
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed();
        }
    }
    sim.terminate();
    sim.waitForFinished();
    // A stall leaves the count short of kLines and fails here, after the simulator has already
    // been stopped.
    QCOMPARE(lines, kLines);
    qInfo("%lld lines, %.1f MB in %.2f s: %.0f lines/s, %.1f MB/s; simulator RSS %s", lines, bytes / 1e6,
          seconds, lines / seconds, bytes / 1e6 / seconds, rss.constData());
}

QTEST_GUILESS_MAIN(BenchSimThroughput)
#include "bench_simthroughput.moc"
