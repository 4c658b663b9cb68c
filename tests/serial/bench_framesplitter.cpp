#include "serial/FrameSplitter.h"

#include <QtTest>

// Framing cost per byte for a realistic stream (telemetry lines in reads of
// the sizes a port hands over) and for the worst case of a stream without
// line feeds. Prints figures; asserts only that nothing was lost.
class BenchFrameSplitter : public QObject
{
    Q_OBJECT

private slots:
    void splitStream_data();
    void splitStream();
};

void BenchFrameSplitter::splitStream_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("chunkSize");

    const QByteArray record(">GS=9;45;120;12;270\r\n");
    QTest::newRow("lines, 64-byte reads") << record << 64;
    QTest::newRow("lines, 4 KiB reads") << record << 4096;
    QTest::newRow("no end byte, 4 KiB reads") << QByteArray(64, 'x') << 4096;
}

void BenchFrameSplitter::splitStream()
{
    QFETCH(QByteArray, line);
    QFETCH(int, chunkSize);

    constexpr int kStreamBytes = 4 * 1024 * 1024;
    const QByteArray stream = line.repeated(kStreamBytes / line.size());
    qint64 bytes = 0;
    FrameSplitter splitter(FrameSplitter::kDefaultCapacity, '\n');
    const auto onFrame = [&bytes](const char *, int size) { bytes += size; };

    QElapsedTimer timer;
    timer.start();
    qint64 fed = 0;
    QBENCHMARK {
        fed += stream.size();
        for (qsizetype at = 0; at < stream.size(); at += chunkSize)
            splitter.feed(stream.constData() + at, int(std::min<qsizetype>(chunkSize, stream.size() - at)), onFrame);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    qInfo("%s: %.1f MiB/s", QTest::currentDataTag(), bytes / (1024.0 * 1024.0) / seconds);
    QCOMPARE(bytes + splitter.heldSize(), fed);
}

QTEST_APPLESS_MAIN(BenchFrameSplitter)
#include "bench_framesplitter.moc"
