/*
 * Tests FrameSplitter with no port involved. Chunks go into feed, which calls a handler for each
 * frame and returns a result counting frames and overflows and listing handler errors. A frame
 * ends at the end byte or is cut when the buffer reaches capacity, which counts as an overflow;
 * bytes after the last cut stay held for the next feed. End byte -1 turns framing off, passing
 * data through in pieces of at most capacity. The tests cover a table of cases, clamping, changes
 * made between or during feeds, handlers that throw or feed again, and a seeded random stream
 * checked against the splitter's invariants.
 */
#include "serial/FrameSplitter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <stdexcept>

using Frames = QList<QByteArray>;

namespace {

// Feeds every chunk and records the frames as the handler saw them.
struct Recorder
{
    Frames frames;
    // The lambda captures this, so the Recorder must outlive every feed that uses the returned
    // handler.
    FrameSplitter::FrameHandler handler()
    {
        return [this](const char *data, int size) { frames.append(QByteArray(data, size)); };
    }
};

} // namespace

class TestFrameSplitter : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void clampRules_data();
    void clampRules();
    void capacityChange_dropsPartialFrame();
    void throwingHandler_nextFramesStillDelivered();
    void handlerChangingCapacity_dropsHeldBytesSafely();
    void switchToNoFraming_deliversHeldBytesFirst();
    void changedEndByte_rescansHeldBytes();
    void feedFromHandler_keepsStreamOrder();
    void randomStream_losesNothing();
};

void TestFrameSplitter::framing_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("endByte");
    QTest::addColumn<Frames>("chunks");
    QTest::addColumn<Frames>("expected");
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<int>("overflows");

    const int lf = '\n';
    QTest::newRow("frame split across chunks")
        << 2048 << lf << Frames{"abc\r", "\ndef\r\n"} << Frames{"abc\r\n", "def\r\n"} << QByteArray() << 0;
    QTest::newRow("several frames in one chunk, tail held")
        << 2048 << lf << Frames{"A\nB\nC"} << Frames{"A\n", "B\n"} << QByteArray("C") << 0;
    QTest::newRow("held tail begins the next frame")
        << 2048 << lf << Frames{"A\nB\nC", "D\n"} << Frames{"A\n", "B\n", "CD\n"} << QByteArray() << 0;
    QTest::newRow("end byte alone is a frame of one byte")
        << 2048 << lf << Frames{"\n"} << Frames{"\n"} << QByteArray() << 0;
    QTest::newRow("consecutive end bytes")
        << 2048 << lf << Frames{"\n\n\n"} << Frames{"\n", "\n", "\n"} << QByteArray() << 0;
    QTest::newRow("no framing delivers each chunk as read")
        << 2048 << -1 << Frames{"abc", "\n\nx"} << Frames{"abc", "\n\nx"} << QByteArray() << 0;
    // Without framing nothing is held, and pieces cut at capacity are not counted as overflows.
    QTest::newRow("no framing, chunk above capacity in pieces")
        << 4 << -1 << Frames{"abcdefghij"} << Frames{"abcd", "efgh", "ij"} << QByteArray() << 0;
    QTest::newRow("full buffer without end byte is one frame")
        << 8 << lf << Frames{"xxxxxxxx"} << Frames{"xxxxxxxx"} << QByteArray() << 1;
    QTest::newRow("buffer fills over several chunks")
        << 4 << lf << Frames{"ab", "cd", "e\n"} << Frames{"abcd", "e\n"} << QByteArray() << 1;
    // Capacity 4 on "ab\ncdefg\nh": "ab\n" ends normally, "cdef" fills the buffer with no end byte
    // (the one overflow), "g\n" ends normally, and "h" stays held.
    QTest::newRow("chunk larger than the free room taken in pieces")
        << 4 << lf << Frames{"ab\ncdefg\nh"} << Frames{"ab\n", "cdef", "g\n"} << QByteArray("h") << 1;
    QTest::newRow("frame of exactly capacity ending in end byte is no overflow")
        << 4 << lf << Frames{"abc\n"} << Frames{"abc\n"} << QByteArray() << 0;
    // With capacity 1 every byte fills the buffer. "a" and "b" are overflows, but "\n" ends in the
    // end byte, so the count is 2, not 3.
    QTest::newRow("capacity one")
        << 1 << lf << Frames{"ab\n"} << Frames{"a", "b", "\n"} << QByteArray() << 2;
    QTest::newRow("end byte above 127")
        << 2048 << 0xFF << Frames{QByteArray("a\xff" "b")} << Frames{QByteArray("a\xff")} << QByteArray("b") << 0;
    QTest::newRow("NUL bytes are data")
        << 2048 << lf << Frames{QByteArray("a\0b\n", 4)} << Frames{QByteArray("a\0b\n", 4)} << QByteArray() << 0;
    QTest::newRow("NUL as end byte")
        << 2048 << 0 << Frames{QByteArray("ab\0cd", 5)} << Frames{QByteArray("ab\0", 3)} << QByteArray("cd") << 0;
    QTest::newRow("CR only never ends a line-feed frame")
        << 2048 << lf << Frames{"a\rb\r"} << Frames{} << QByteArray("a\rb\r") << 0;
}

void TestFrameSplitter::framing()
{
    QFETCH(int, capacity);
    QFETCH(int, endByte);
    QFETCH(Frames, chunks);
    QFETCH(Frames, expected);
    QFETCH(QByteArray, held);
    QFETCH(int, overflows);

    FrameSplitter splitter(capacity, endByte);
    Recorder recorder;
    int reportedFrames = 0;
    int reportedOverflows = 0;
    // Counts from each feed result are summed, then compared with both the recorded frames and the
    // splitter's running overflowCount.
    for (const QByteArray &chunk : chunks) {
        const auto result = splitter.feed(chunk, recorder.handler());
        QVERIFY(result.errors.isEmpty());
        reportedFrames += result.frames;
        reportedOverflows += result.overflows;
    }
    QCOMPARE(recorder.frames, expected);
    QCOMPARE(splitter.heldBytes(), held);
    QCOMPARE(splitter.heldSize(), int(held.size()));
    QCOMPARE(reportedFrames, int(expected.size()));
    QCOMPARE(reportedOverflows, overflows);
    QCOMPARE(splitter.overflowCount(), qint64(overflows));
}

void TestFrameSplitter::clampRules_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("endByte");
    QTest::addColumn<int>("expectedCapacity");
    QTest::addColumn<int>("expectedEndByte");

    QTest::newRow("defaults kept") << 2048 << 10 << 2048 << 10;
    QTest::newRow("negative end byte means no framing") << 2048 << -7 << 2048 << -1;
    QTest::newRow("end byte above 255") << 2048 << 300 << 2048 << 255;
    QTest::newRow("end byte 0 and 255 kept") << 16 << 0 << 16 << 0;
    QTest::newRow("zero capacity keeps one byte") << 0 << 10 << 1 << 10;
    QTest::newRow("capacity above 16 bits") << 70000 << 10 << 65535 << 10;
}

void TestFrameSplitter::clampRules()
{
    QFETCH(int, capacity);
    QFETCH(int, endByte);
    QFETCH(int, expectedCapacity);
    QFETCH(int, expectedEndByte);

    // The constructor and the setters must clamp alike: capacity to 1..65535, and end byte to
    // -1..255, with any negative meaning no framing.
    FrameSplitter built(capacity, endByte);
    QCOMPARE(built.capacity(), expectedCapacity);
    QCOMPARE(built.endByte(), expectedEndByte);

    FrameSplitter set;
    set.setCapacity(capacity);
    set.setEndByte(endByte);
    QCOMPARE(set.capacity(), expectedCapacity);
    QCOMPARE(set.endByte(), expectedEndByte);
    // A fresh splitter holds nothing, so all of its capacity is free.
    QCOMPARE(set.freeSpace(), expectedCapacity);
}

void TestFrameSplitter::capacityChange_dropsPartialFrame()
{
    FrameSplitter splitter(2048, '\n');
    Recorder recorder;
    splitter.feed(QByteArray("abc"), recorder.handler());
    QCOMPARE(splitter.heldSize(), 3);

    // Resizing discards the 3 held bytes instead of carrying them over, so "d\n" becomes a frame
    // on its own.
    splitter.setCapacity(16);
    QCOMPARE(splitter.heldSize(), 0);
    QCOMPARE(splitter.freeSpace(), 16);

    splitter.feed(QByteArray("d\n"), recorder.handler());
    QCOMPARE(recorder.frames, Frames{"d\n"});
}

void TestFrameSplitter::throwingHandler_nextFramesStillDelivered()
{
    FrameSplitter splitter(2048, '\n');
    Frames seen;
    auto handler = [&seen](const char *data, int size) {
        const QByteArray frame(data, size);
        seen.append(frame);
        if (frame == "B\n")
            throw std::runtime_error("bad record B");
        if (frame == "C\n")
            throw 42;
    };

    // "B\n" throws a std::runtime_error and "C\n" throws an int. feed catches both, records the
    // message or a fixed text for the non-standard exception, and carries on: all three frames
    // count and "D" is still held.
    const auto first = splitter.feed(QByteArray("A\nB\nC\nD"), handler);
    QCOMPARE(seen, (Frames{"A\n", "B\n", "C\n"}));
    QCOMPARE(first.frames, 3);
    QCOMPARE(first.errors, (QStringList{"bad record B", "неизвестная ошибка"}));
    QCOMPARE(splitter.handlerFailureCount(), qint64(2));
    QCOMPARE(splitter.heldBytes(), QByteArray("D"));

    // The failed frames left the buffer: they are not delivered again.
    seen.clear();
    const auto second = splitter.feed(QByteArray("\n"), handler);
    QCOMPARE(seen, Frames{"D\n"});
    QVERIFY(second.errors.isEmpty());
}

void TestFrameSplitter::handlerChangingCapacity_dropsHeldBytesSafely()
{
    FrameSplitter splitter(2048, '\n');
    Frames seen;
    auto handler = [&](const char *data, int size) {
        seen.append(QByteArray(data, size));
        if (seen.size() == 1)
            splitter.setCapacity(8);
    };

    splitter.feed(QByteArray("A\nB\nC"), handler);
    // B and C were held when the buffer was replaced.
    QCOMPARE(seen, Frames{"A\n"});
    QCOMPARE(splitter.heldSize(), 0);
    QCOMPARE(splitter.capacity(), 8);

    splitter.feed(QByteArray("x\n"), handler);
    QCOMPARE(seen, (Frames{"A\n", "x\n"}));
}

void TestFrameSplitter::switchToNoFraming_deliversHeldBytesFirst()
{
    FrameSplitter splitter(2048, '\n');
    Recorder recorder;
    splitter.feed(QByteArray("abc"), recorder.handler());
    // With framing switched off, the held "abc" comes out as its own frame ahead of the next chunk
    // instead of joined to it.
    splitter.setEndByte(-1);
    splitter.feed(QByteArray("de"), recorder.handler());
    QCOMPARE(recorder.frames, (Frames{"abc", "de"}));
    QCOMPARE(splitter.heldSize(), 0);
}

void TestFrameSplitter::changedEndByte_rescansHeldBytes()
{
    FrameSplitter splitter(2048, '\n');
    Recorder recorder;
    splitter.feed(QByteArray("a\rb"), recorder.handler());
    QVERIFY(recorder.frames.isEmpty());

    // The held "a\rb" was scanned for '\n' only. After the change it is scanned again, so the next
    // feed cuts "a\r" and holds "bc".
    splitter.setEndByte('\r');
    splitter.feed(QByteArray("c"), recorder.handler());
    QCOMPARE(recorder.frames, Frames{"a\r"});
    QCOMPARE(splitter.heldBytes(), QByteArray("bc"));
}

void TestFrameSplitter::feedFromHandler_keepsStreamOrder()
{
    FrameSplitter splitter(2048, '\n');
    Frames seen;
    // A std::function is used so the lambda can call feed with itself through the captured
    // variable.
    std::function<void(const char *, int)> handler = [&](const char *data, int size) {
        seen.append(QByteArray(data, size));
        if (seen.size() == 1)
            splitter.feed(QByteArray("Z\n"), handler);
    };
    const auto result = splitter.feed(QByteArray("A\nB\n"), handler);
    QCOMPARE(seen, (Frames{"A\n", "B\n", "Z\n"}));
    QCOMPARE(result.frames, 3);
}

void TestFrameSplitter::randomStream_losesNothing()
{
    // Fixed seed: a failure can be replayed.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 200; ++round) {
        // bounded excludes its upper limit: capacity is 1..63, and the end byte is 0..255 or, one
        // time in four, -1.
        const int capacity = random.bounded(1, 64);
        const int endByte = random.bounded(0, 4) == 0 ? -1 : int(random.bounded(0, 256));
        FrameSplitter splitter(capacity, endByte);

        QByteArray stream;
        Frames frames;
        const int chunkCount = random.bounded(1, 20);
        for (int c = 0; c < chunkCount; ++c) {
            // Chunks run from empty to more than three times the capacity, so empty feeds and
            // overflow cuts both occur.
            QByteArray chunk(random.bounded(0, 3 * capacity + 2), Qt::Uninitialized);
            for (char &byte : chunk)
                byte = random.bounded(0, 8) == 0 && endByte >= 0 ? char(endByte) : char(random.bounded(0, 256));
            stream += chunk;
            splitter.feed(chunk, [&](const char *data, int size) { frames.append(QByteArray(data, size)); });
        }

        QByteArray delivered;
        for (const QByteArray &frame : frames) {
            QVERIFY(!frame.isEmpty());
            QVERIFY(frame.size() <= capacity);
            if (endByte >= 0) {
                // Only the last byte may be the end byte, and a frame without
                // one is a full buffer.
                const qsizetype first = frame.indexOf(char(endByte));
                QVERIFY(first == -1 || first == frame.size() - 1);
                QVERIFY(first != -1 || frame.size() == capacity);
            }
            delivered += frame;
        }
        // The delivered frames followed by the held bytes must rebuild the stream byte for byte.
        QCOMPARE(delivered + splitter.heldBytes(), stream);
        // A full buffer is always cut, so less than one capacity can remain held.
        QVERIFY(splitter.heldSize() < capacity);
    }
}

QTEST_APPLESS_MAIN(TestFrameSplitter)
#include "tst_framesplitter.moc"
