// probex-sim --replay: a saved session log played back on the simulator's
// pseudo-terminal, read here with QSerialPort as the tool reads it.
#include "ToolProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bound on each single wait for the port or the process.
constexpr int kWaitMs = 5000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Fails on a short write as well as on a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool openPort(QSerialPort &port, const QString &path)
{
    port.setPortName(path);
    port.setBaudRate(115200);
    return port.open(QIODevice::ReadWrite);
}

// Reads until `size` bytes came or nothing more arrives for a while.
QByteArray readBytes(QSerialPort &port, qsizetype size)
{
    // Starts with what is already buffered, so bytes that came before the first wait count too.
    QByteArray bytes = port.readAll();
    // Stops once size is reached or a wait passes kWaitMs. The result can be longer than size if
    // more came in one read, which the callers' exact comparison would catch.
    while (bytes.size() < size && port.waitForReadyRead(kWaitMs))
        bytes += port.readAll();
    return bytes;
}

} // namespace

class TestSimReplay : public QObject
{
    Q_OBJECT

private slots:
    void badLogIsRefusedAsTheDecoderRefusesIt_data();
    void badLogIsRefusedAsTheDecoderRefusesIt();
    void everyFrameArrivesWithItsCrLfAfterALateConnect();
    void stampsPaceTheLinesAcrossMidnight_data();
    void stampsPaceTheLinesAcrossMidnight();
    void refusedOptions_data();
    void refusedOptions();
    void stampsGoingBackPlayAtOnce();
    void tinySpeedWaitsWithoutOverflow();
    void pipeAndFifoPlayLikeAFile();
    void endlessDevicesAreRefused();
};

void TestSimReplay::badLogIsRefusedAsTheDecoderRefusesIt_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    // Only the first line has a stamp; the second is a bare record.
    QTest::newRow("no stamp") << QByteArray("10:00:00.000  >GK=1;2\r\n>GS=9;45\r\n");
    QTest::newRow("minute 60") << QByteArray("10:60:00.000  >GK=1;2\r\n");
    // The explicit length keeps the embedded NUL byte.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe garbage\n\x7f", 14);
    // A blank line between records is refused, while a closing one, as in the midnight log, is
    // accepted.
    QTest::newRow("blank line inside") << QByteArray("10:00:00.000  >GK=1;2\r\n\r\n10:00:00.100  >DS=5\r\n");
    // 1 << 20 is 1048576 bytes of value alone, so the line exceeds 1 MiB.
    QTest::newRow("line over 1 MiB") << QByteArray("10:00:00.000  >DN=") + QByteArray(1 << 20, 'A') + "\r\n";
    // QByteArray("") is empty but not null, so an empty file is written. The null array of the
    // next row writes no file at all.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("missing file") << QByteArray();
}

void TestSimReplay::badLogIsRefusedAsTheDecoderRefusesIt()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("session.log"));
    if (!content.isNull())
        QVERIFY(writeFile(path, content));

    // Both tools get the same input and must refuse it the same way.
    const ToolRun sim = runTool(QStringLiteral(PROBEX_SIM_PATH), {QStringLiteral("--replay"), path});
    QVERIFY(sim.finished);
    QCOMPARE(sim.exitCode, 2);
    QVERIFY2(sim.out.isEmpty(), "no device for a refused log");
    const ToolRun decode = runDecode({path});
    QCOMPARE(decode.exitCode, 2);
    // The decoder's message starts with its name, then the path and a colon.
    QVERIFY(decode.err.startsWith("probex-decode: " + path.toUtf8() + ':'));
    // section(u' ', 1) drops the first blank-separated word. For example, "probex-sim:
    // /tmp/x/session.log: reason" becomes "/tmp/x/session.log: reason", so the rest of both
    // messages must be equal.
    QCOMPARE(QString::fromUtf8(sim.err).section(u' ', 1), QString::fromUtf8(decode.err).section(u' ', 1));
    QVERIFY(sim.err.startsWith("probex-sim: "));
}

void TestSimReplay::everyFrameArrivesWithItsCrLfAfterALateConnect()
{
    const QString log = decodeFixture("all-records.log");
    // framesOfLog gives the bytes the replay is to send for this log, used as the exact
    // expectation.
    const QByteArray expected = framesOfLog(readFile(log));
    QVERIFY(expected.size() > 1000);
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--replay"), log, QStringLiteral("--speed"),
                                      QStringLiteral("max")});
    // Without --link, the printed path is the device itself.
    QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));
    // Nobody reads yet: a replay loses nothing while it waits.
    QTest::qWait(300);
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));
    QCOMPARE(readBytes(port, expected.size()), expected);
    // And then falls silent, the device staying until the simulator is stopped.
    QVERIFY(!port.waitForReadyRead(200));
    // The simulator keeps running after the last frame. Stopping it is up to the caller, and
    // terminate gives exit code 0.
    QCOMPARE(sim.process().state(), QProcess::Running);
    sim.process().terminate();
    QVERIFY(sim.process().waitForFinished(kWaitMs));
    QCOMPARE(sim.process().exitCode(), 0);
}

void TestSimReplay::stampsPaceTheLinesAcrossMidnight_data()
{
    QTest::addColumn<QString>("speed");
    // From the first line's arrival to each later one's, at that speed: the
    // pace runs from when the first line was taken, not from line to line.
    QTest::addColumn<QList<int>>("offsetsMs");
    // Counted from 23:59:59.700, the later frames are recorded at 600, 600 and 1800 ms. At speed 2
    // that is 300, 300 and 900 ms; at 0.5 it is 1200, 1200 and 3600 ms.
    QTest::newRow("twice as fast") << QStringLiteral("2") << QList<int>{300, 300, 900};
    QTest::newRow("half as fast") << QStringLiteral("0.5") << QList<int>{1200, 1200, 3600};
}

void TestSimReplay::stampsPaceTheLinesAcrossMidnight()
{
    QFETCH(QString, speed);
    QFETCH(QList<int>, offsetsMs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("midnight.log"));
    // 600 ms across midnight, then two lines at once, then 1.2 s; the note is skipped.
    QVERIFY(writeFile(path, "23:59:59.700  >DS=1\r\n"
                            "23:59:59.900 # device gone\r\n"
                            "00:00:00.300  >DS=2\r\n"
                            "00:00:00.300  >DS=3\r\n"
                            "00:00:01.500  >DS=4\r\n"
                            "\r\n"));
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--replay"), path, QStringLiteral("--speed"), speed});
    QVERIFY(!device.isEmpty());
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));

    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    QList<qint64> arrivals;
    // Stops after four lines or after a kWaitMs silence, so a missing line fails the comparison
    // below instead of hanging.
    while (arrivals.size() < 4 && port.waitForReadyRead(kWaitMs)) {
        received += port.readAll();
        // When one read brings several lines, each newly completed line gets the same arrival
        // time.
        while (arrivals.size() < received.count('\n'))
            arrivals << clock.elapsed();
    }
    // The note and the closing blank line send nothing, and each frame goes out with CRLF.
    QCOMPARE(received, QByteArray(">DS=1\r\n>DS=2\r\n>DS=3\r\n>DS=4\r\n"));
    for (int i = 0; i < offsetsMs.size(); ++i) {
        // Measured from one arrival, not between two: a line this side reads
        // late (a busy machine) must not make the next look early.
        const qint64 offset = arrivals.at(i + 1) - arrivals.at(0);
        // Never early; late only by what a busy machine adds.
        QVERIFY2(offset >= offsetsMs.at(i) - 60 && offset <= offsetsMs.at(i) + 1500,
                 qPrintable(QStringLiteral("line %1: %2 ms after the first, expected %3")
                                .arg(i + 2).arg(offset).arg(offsetsMs.at(i))));
    }
    // The two lines of one stamp go out together.
    QVERIFY2(arrivals.at(2) - arrivals.at(1) <= 1500, "lines of one stamp held apart");
}

void TestSimReplay::refusedOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString log = decodeFixture("all-records.log");
    // Each row is an option set that must end with exit code 2 and nothing on stdout.
    QTest::newRow("zero") << QStringList{QStringLiteral("--replay"), log, QStringLiteral("--speed"), QStringLiteral("0")};
    QTest::newRow("negative") << QStringList{QStringLiteral("--replay"), log, QStringLiteral("--speed"),
                                             QStringLiteral("-2")};
    QTest::newRow("not a number") << QStringList{QStringLiteral("--replay"), log, QStringLiteral("--speed"),
                                                 QStringLiteral("fast")};
    // Outside (0, 10000]: refused, never an abort.
    for (const char *speed : {"10000.5", "1e308", "inf", "nan", "-0"})
        QTest::addRow("speed %s", speed) << QStringList{QStringLiteral("--replay"), log, QStringLiteral("--speed"),
                                                        QString::fromLatin1(speed)};
    // --speed is accepted only together with --replay, and --rate and --count are refused
    // alongside it.
    QTest::newRow("without a replay") << QStringList{QStringLiteral("--speed"), QStringLiteral("2")};
    QTest::newRow("with a rate") << QStringList{QStringLiteral("--replay"), log, QStringLiteral("--rate"),
                                                QStringLiteral("50")};
    QTest::newRow("with a count") << QStringList{QStringLiteral("--replay"), log, QStringLiteral("--count"),
                                                 QStringLiteral("5")};
}

void TestSimReplay::refusedOptions()
{
    QFETCH(QStringList, arguments);
    const ToolRun run = runTool(QStringLiteral(PROBEX_SIM_PATH), arguments, kWaitMs);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    // A refusal leaves stdout empty and explains itself on stderr.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

void TestSimReplay::stampsGoingBackPlayAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backwards.log"));
    // The clock was set back a minute between the first two lines: that is
    // no day to wait. Then 400 ms as recorded.
    QVERIFY(writeFile(path, "10:01:00.000  >DS=1\r\n"
                            "10:00:00.000  >DS=2\r\n"
                            "10:00:00.400  >DS=3\r\n"));
    SimProcess sim;
    // Without --speed, the 400 ms gap is expected at about its recorded length.
    const QString device = sim.start({QStringLiteral("--replay"), path});
    QVERIFY(!device.isEmpty());
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));
    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    QList<qint64> arrivals;
    while (arrivals.size() < 3 && port.waitForReadyRead(kWaitMs)) {
        received += port.readAll();
        while (arrivals.size() < received.count('\n'))
            arrivals << clock.elapsed();
    }
    QCOMPARE(received, QByteArray(">DS=1\r\n>DS=2\r\n>DS=3\r\n"));
    // The one-minute backward step is sent at once; 1500 ms allows for a busy machine.
    QVERIFY2(arrivals.at(1) - arrivals.at(0) < 1500, qPrintable(QString::number(arrivals.at(1) - arrivals.at(0))));
    const qint64 gap = arrivals.at(2) - arrivals.at(1);
    // 340 to 1900 ms around 400 allows a little early and a busy machine's delay late.
    QVERIFY2(gap >= 340 && gap <= 1900, qPrintable(QString::number(gap)));
}

void TestSimReplay::tinySpeedWaitsWithoutOverflow()
{
    // The tiniest factor inside the range makes a wait far beyond any
    // timer: the simulator keeps running and waits, it does not abort.
    SimProcess sim;
    // 1e-300 lies inside (0, 10000], yet it stretches each recorded gap by a factor of 1e300.
    const QString device = sim.start({QStringLiteral("--replay"), decodeFixture("all-records.log"),
                                      QStringLiteral("--speed"), QStringLiteral("1e-300")});
    QVERIFY(device.startsWith(QLatin1String("/dev/")));
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));
    // The first frame still arrives; only the wait before the next one is vast.
    QVERIFY(port.waitForReadyRead(kWaitMs));
    QTest::qWait(300);
    // Still running after 300 ms shows the huge wait neither aborts nor exits.
    QCOMPARE(sim.process().state(), QProcess::Running);
}

void TestSimReplay::pipeAndFifoPlayLikeAFile()
{
    const QByteArray log = readFile(decodeFixture("all-records.log"));
    const QByteArray expected = framesOfLog(log);
    // Standard input: "-".
    {
        SimProcess sim;
        // Started directly instead of through sim.start, because the log has to be written to
        // stdin before the device path line is read.
        sim.process().start(QStringLiteral(PROBEX_SIM_PATH),
                            {QStringLiteral("--replay"), QStringLiteral("-"), QStringLiteral("--speed"),
                             QStringLiteral("max")});
        QVERIFY(sim.process().waitForStarted(kWaitMs));
        sim.process().write(log);
        // Closing the write channel gives the simulator end of input on stdin.
        sim.process().closeWriteChannel();
        while (!sim.process().canReadLine())
            QVERIFY(sim.process().waitForReadyRead(kWaitMs));
        const QString device = QString::fromLocal8Bit(sim.process().readLine()).trimmed();
        QSerialPort port;
        QVERIFY2(openPort(port, device), qPrintable(port.errorString()));
        QCOMPARE(readBytes(port, expected.size()), expected);
    }
#ifdef Q_OS_UNIX
    // A FIFO, written in pieces by another program.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("session.fifo"));
    // mkfifo must exit with 0; the FIFO lives in the temporary directory.
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const QString path = dir.filePath(QStringLiteral("session.log"));
    QVERIFY(writeFile(path, log));
    // The shell opens the FIFO, which waits for the simulator to open its end.
    QProcess writer;
    // $0 is the log and $1 the FIFO. cat blocks opening the FIFO until the simulator opens it for
    // reading, then writes it in its own pieces.
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), path, fifo});
    SimProcess sim;
    const QString device = sim.start({QStringLiteral("--replay"), fifo, QStringLiteral("--speed"),
                                      QStringLiteral("max")});
    QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));
    QCOMPARE(readBytes(port, expected.size()), expected);
    // The writer has to have finished as well.
    QVERIFY(writer.waitForFinished(kWaitMs));
#endif
}

void TestSimReplay::endlessDevicesAreRefused()
{
    // Devices that never end and hold no stamped line; one that does not exist is skipped.
    for (const QString &device : {QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom")}) {
        if (!QFile::exists(device))
            continue;
        const ToolRun sim = runTool(QStringLiteral(PROBEX_SIM_PATH), {QStringLiteral("--replay"), device}, kWaitMs);
        QVERIFY(sim.finished);
        QCOMPARE(sim.exitCode, 2);
        QVERIFY(sim.out.isEmpty());
        // All of stderr must be this one line with the device filled in. It speaks of the first 64
        // KiB, so the refusal follows a bounded read instead of reading on forever.
        QCOMPARE(QString::fromUtf8(sim.err),
                 QStringLiteral("probex-sim: %1: не журнал сеанса: нет строк с отметкой времени в первых 64 КиБ\n")
                     .arg(device));
    }
}

QTEST_GUILESS_MAIN(TestSimReplay)
#include "tst_simreplay.moc"
