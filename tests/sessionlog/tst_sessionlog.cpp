// The session log behind the memo: batched display, the spooled whole
// session, clearing, the exact bytes of a saved log and what happens when
// the spool or the save fails.
#include "SessionLogTestUtil.h"
#include "core/Cp1251.h"
#include "sessionlog/model/LogText.h"
#include "sessionlog/SessionLog.h"
#include "serial/FrameSplitter.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace SessionLogTest;

namespace {
const QTime kT0(9, 5, 3, 7);
}

class TestSessionLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void save_exactBytes_data();
    void save_exactBytes();
    void save_strangeFramesFixture();
    void memo_receivesLinesInBatches();
    void memo_takesAReadInOneInsertionAtOnceAfterAQuietTick();
    void memo_floodShowsTheNewestLinesAndCountsTheRest();
    void memo_floodCountsEveryLineNotShown_data();
    void memo_floodCountsEveryLineNotShown();
    void memo_innerBreakStaysOneLine();
    void memo_isBoundedAndWithoutUndo();
    void memo_fullKeepsTheLatestLinesInOrder();
    void memo_boundedByCharactersWithLongUnterminatedFrames_data();
    void memo_boundedByCharactersWithLongUnterminatedFrames();
    void memo_pausedReaderKeepsTheirLinesAcrossATrim();
    void clear_emptiesMemoSpoolAndCount();
    void destruction_removesSpool();
    void spoolUnavailable_keepsLinesAndReportsOnce();
#ifdef Q_OS_LINUX
    void spoolWriteFailure_midSession_losesNothing();
    void saveWriteFailure_keepsExistingFile();
#endif
    void saveIntoMissingFolder_reportsReason();
    void secretCutByTheReceiveBuffer_maskedAsWhole_data();
    void secretCutByTheReceiveBuffer_maskedAsWhole();
    void secretCarry_endsWithTheLine();

private:
    QTemporaryDir m_tmp;   // the spool's temporary folder for this run
    QTemporaryDir m_files; // where logs are saved
    QByteArray m_savedTmpDir;
};

void TestSessionLog::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(m_files.isValid());
    m_savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_tmp.path()).canonicalPath());
}

void TestSessionLog::cleanup()
{
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

void TestSessionLog::save_exactBytes_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty log is one CR LF") << QStringList() << QByteArray("\r\n");
    QTest::newRow("one record") << QStringList{">GK=1;2\r\n"}
                                << QByteArray("09:05:03.007  >GK=1;2\r\n\r\n");
    QTest::newRow("frame of only CR LF") << QStringList{"\r\n"} << QByteArray("09:05:03.007  \r\n\r\n");
    // Т е с т in Windows-1251.
    QTest::newRow("cyrillic as Windows-1251")
        << QStringList{">DN=Тест\r\n", ">GK=1\r\n"}
        << QByteArray("09:05:03.007  >DN=\xD2\xE5\xF1\xF2\r\n09:05:03.007  >GK=1\r\n\r\n");
    QTest::newRow("inner CR kept in the file")
        << QStringList{">GK=1\r>GS=2\r\n"} << QByteArray("09:05:03.007  >GK=1\r>GS=2\r\n\r\n");
    QTest::newRow("secrets masked in the file")
        << QStringList{">PIN1=1234\r\n", ">ISS2=apn;user;pass\r\n"}
        << QByteArray("09:05:03.007  >PIN1=****\r\n09:05:03.007  >ISS2=apn;user;****\r\n\r\n");
}

void TestSessionLog::save_exactBytes()
{
    QFETCH(QStringList, frames);
    QFETCH(QByteArray, expected);

    QPlainTextEdit memo;
    SessionLog log(&memo);
    for (const QString &frame : frames)
        log.appendAt(kT0, frame);
    QCOMPARE(log.lineCount(), qint64(frames.size()));

    const QString path = m_files.filePath(QTest::currentDataTag() + QStringLiteral(".log"));
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(readFile(path), expected);

    // Saving does not change the log; a second save gives the same bytes.
    QCOMPARE(log.lineCount(), qint64(frames.size()));
    log.flush();
    QVERIFY(log.saveTo(path, &error));
    QCOMPARE(readFile(path), expected);

    // The memo shows the same lines (an inner break as a break within its
    // line), masked alike, though it makes them only when it shows them.
    // The file: each line and CR LF, then one more CR LF.
    QString shown = Cp1251::toUnicode(expected.chopped(expected.size() > 2 ? 4 : 2));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(memo.toPlainText(), shown);
}

void TestSessionLog::save_strangeFramesFixture()
{
    // Raw bytes as the terminal sent them, cut into frames at each LF the
    // way the driver does (the last one without LF, as a full buffer is
    // delivered); the saved log must match the fixture byte for byte: bytes
    // above 127, NUL and control bytes, inner CR, masked secrets.
    const QByteArray raw = readFile(QStringLiteral(PROBEX_TEST_DATA "/sessionlog/strange-frames.bin"));
    const QByteArray expected = readFile(QStringLiteral(PROBEX_TEST_DATA "/sessionlog/strange-frames.log"));
    QVERIFY(!raw.isEmpty() && !expected.isEmpty());

    SessionLog log(nullptr);
    qsizetype start = 0;
    while (start < raw.size()) {
        const qsizetype lf = raw.indexOf('\n', start);
        const qsizetype end = lf < 0 ? raw.size() : lf + 1;
        log.appendAt(kT0, Cp1251::toUnicode(raw.mid(start, end - start)));
        start = end;
    }
    QCOMPARE(log.lineCount(), qint64(10));

    const QString path = m_files.filePath("strange-frames.log");
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(readFile(path), expected);
}

void TestSessionLog::memo_receivesLinesInBatches()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    log.appendAt(QTime(10, 0, 0, 1), ">GK=1\r\n");
    log.appendAt(QTime(10, 0, 0, 2), ">GK=2\r\n");
    log.appendAt(QTime(10, 0, 0, 3), ">GK=3\r\n");

    // No widget update per frame: the lines wait for the batch timer.
    QVERIFY(memo.document()->isEmpty());
    QCOMPARE(log.lineCount(), qint64(3));

    const QString expected = QStringLiteral("10:00:00.001  >GK=1\n10:00:00.002  >GK=2\n10:00:00.003  >GK=3");
    QTRY_COMPARE_WITH_TIMEOUT(memo.toPlainText(), expected, 2000);
    QCOMPARE(memo.blockCount(), 3);

    log.appendAt(QTime(10, 0, 0, 4), ">GK=4\r\n");
    log.flush();
    QCOMPARE(memo.blockCount(), 4);
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("10:00:00.004  >GK=4"));
}

void TestSessionLog::memo_takesAReadInOneInsertionAtOnceAfterAQuietTick()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    QSignalSpy changes(memo.document(), &QTextDocument::contentsChange);

    // The frames of one read come in one after another without the event
    // loop running between them.
    for (int i = 1; i <= 5; ++i)
        log.appendAt(QTime(10, 0, 0, i), QStringLiteral(">GK=%1\r\n").arg(i));
    QVERIFY(memo.document()->isEmpty());

    // Nothing was shown during the last tick: the read shows at the next
    // turn of the event loop, not a tick later, in one insertion.
    QCoreApplication::processEvents();
    QCOMPARE(memo.blockCount(), 5);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("10:00:00.005  >GK=5"));

    // Reads that follow within the tick wait for it and go in together, in order.
    changes.clear();
    for (int read = 0; read < 3; ++read) {
        for (int i = 0; i < 4; ++i)
            log.appendAt(QTime(10, 0, 1, read * 4 + i), QStringLiteral(">GS=%1\r\n").arg(read * 4 + i));
    }
    QTRY_COMPARE_WITH_TIMEOUT(memo.blockCount(), 17, 2000);
    QCOMPARE(changes.count(), 1);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(memo.document()->findBlockByNumber(5 + i).text(),
                 QStringLiteral("10:00:01.%1  >GS=%2").arg(i, 3, 10, QLatin1Char('0')).arg(i));
}

void TestSessionLog::memo_floodShowsTheNewestLinesAndCountsTheRest()
{
    // More lines than a tick shows arrive between two ticks: the memo takes
    // the newest ones after a line counting the others; the spool, and so
    // every save, has them all.
    QPlainTextEdit memo;
    SessionLog log(&memo);
    const int perTick = SessionLog::kMemoMaxLinesPerTick;
    const int flood = perTick + 1234;
    QByteArray expected;
    for (int i = 0; i < flood; ++i) {
        const QString frame = QStringLiteral(">GK=%1\r\n").arg(i);
        log.appendAt(kT0, frame);
        expected += "09:05:03.007  >GK=" + QByteArray::number(i) + "\r\n";
    }
    expected += "\r\n";
    log.showPending();

    QCOMPARE(memo.blockCount(), perTick + 1);
    QVERIFY2(memo.document()->firstBlock().text().contains(QStringLiteral(" 1234 ")),
             qPrintable(memo.document()->firstBlock().text()));
    QCOMPARE(memo.document()->findBlockByNumber(1).text(), QStringLiteral("09:05:03.007  >GK=1234"));
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("09:05:03.007  >GK=%1").arg(flood - 1));
    QCOMPARE(log.linesSkippedOnScreen(), qint64(1234));
    QCOMPARE(log.lineCount(), qint64(flood));

    const QString path = m_files.filePath("flood.log");
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(readFile(path), expected);

    // A tick within the limit shows every line, without a count; so does an
    // explicit flush of any number of lines.
    log.appendAt(kT0, QStringLiteral(">GK=a\r\n"));
    log.showPending();
    QCOMPARE(memo.blockCount(), perTick + 2);
    for (int i = 0; i < flood; ++i)
        log.appendAt(kT0, QStringLiteral(">GS=%1\r\n").arg(i));
    log.flush();
    QCOMPARE(memo.blockCount(), qMin(perTick + 2 + flood, SessionLog::kMemoMaxLines));
    QCOMPARE(log.linesSkippedOnScreen(), qint64(1234));
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("09:05:03.007  >GS=%1").arg(flood - 1));
}

void TestSessionLog::memo_floodCountsEveryLineNotShown_data()
{
    QTest::addColumn<bool>("tickedByOwner");
    QTest::newRow("the log's own tick") << false;
    QTest::newRow("the window's tick") << true;
}

void TestSessionLog::memo_floodCountsEveryLineNotShown()
{
    // More lines than the memo holds arrive between two ticks: the count
    // covers every line not shown, also those its size would have pushed out.
    QFETCH(bool, tickedByOwner);
    QPlainTextEdit memo;
    SessionLog log(&memo);
    log.setTickedByOwner(tickedByOwner);
    const int perTick = SessionLog::kMemoMaxLinesPerTick;
    const int flood = SessionLog::kMemoMaxLines + 777;
    for (int i = 0; i < flood; ++i)
        log.appendAt(kT0, QStringLiteral(">GK=%1\r\n").arg(i));
    log.showPending();
    QCOMPARE(memo.blockCount(), perTick + 1);
    const QString passed = QStringLiteral(" %1 ").arg(flood - perTick);
    QVERIFY2(memo.document()->firstBlock().text().contains(passed), qPrintable(memo.document()->firstBlock().text()));
    QCOMPARE(log.linesSkippedOnScreen(), qint64(flood - perTick));
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("09:05:03.007  >GK=%1").arg(flood - 1));
    QCOMPARE(log.lineCount(), qint64(flood));

    // An explicit flush puts in every line a standalone log holds; a log
    // ticked by its window holds only what a tick shows, and says so.
    for (int i = 0; i < perTick + 10; ++i)
        log.appendAt(kT0, QStringLiteral(">GS=%1\r\n").arg(i));
    log.flush();
    if (tickedByOwner) {
        QCOMPARE(memo.blockCount(), 2 * (perTick + 1));
        QVERIFY(memo.document()->findBlockByNumber(perTick + 1).text().contains(QStringLiteral(" 10 ")));
        QCOMPARE(log.linesSkippedOnScreen(), qint64(flood - perTick + 10));
    } else {
        QCOMPARE(memo.blockCount(), perTick + 1 + perTick + 10);
        QCOMPARE(log.linesSkippedOnScreen(), qint64(flood - perTick));
    }
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("09:05:03.007  >GS=%1").arg(perTick + 9));
}

void TestSessionLog::memo_innerBreakStaysOneLine()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    log.appendAt(kT0, ">GK=1\r>GS=2\r\n");
    log.appendAt(kT0, ">GK=3\r\n");
    log.flush();
    // Two frames, two lines in the memo, whatever a frame holds inside.
    QCOMPARE(memo.blockCount(), 2);
    QVERIFY(memo.document()->firstBlock().text().startsWith("09:05:03.007  >GK=1"));
    QVERIFY(memo.document()->firstBlock().text().endsWith(">GS=2"));
}

void TestSessionLog::memo_isBoundedAndWithoutUndo()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    QCOMPARE(memo.maximumBlockCount(), SessionLog::kMemoMaxLines);
    QVERIFY(!memo.isUndoRedoEnabled());
    QVERIFY(memo.isReadOnly());
}

void TestSessionLog::memo_fullKeepsTheLatestLinesInOrder()
{
    QPlainTextEdit memo;
    memo.resize(300, 200);
    memo.show();
    SessionLog log(&memo);
    const auto frame = [](int n) { return ">GK=" + QString::number(n) + "\r\n"; };
    const auto shown = [](int n) { return "09:05:03.007  >GK=" + QString::number(n); };

    int n = 0;
    for (; n < SessionLog::kMemoMaxLines - 500; ++n)
        log.appendAt(kT0, frame(n));
    log.flush();
    // Batches as the timer delivers them, past the cap.
    for (int batch = 0; batch < 30; ++batch) {
        for (int i = 0; i < 1000; ++i, ++n)
            log.appendAt(kT0, frame(n));
        log.flush();
        QVERIFY(memo.blockCount() <= SessionLog::kMemoMaxLines);
    }
    QCOMPARE(log.lineCount(), qint64(n));
    QVERIFY(memo.blockCount() >= SessionLog::kMemoMaxLines / 2);
    QCOMPARE(memo.document()->lastBlock().text(), shown(n - 1));
    // What is shown is the unbroken tail of the session.
    const int firstShown = n - memo.blockCount();
    QCOMPARE(memo.document()->firstBlock().text(), shown(firstShown));
    QCOMPARE(memo.document()->findBlockByNumber(memo.blockCount() / 2).text(),
             shown(firstShown + memo.blockCount() / 2));
}

void TestSessionLog::memo_boundedByCharactersWithLongUnterminatedFrames_data()
{
    QTest::addColumn<int>("batch"); // frames between two pushes to the memo
    QTest::newRow("timer batches") << 100;
    QTest::newRow("one flood, no timer") << 0;
}

// Frames that never see a line feed arrive as full 4 KiB buffers: a few
// thousand of them would hold far more than the line cap allows for. The
// memo stays within its character cap and shows the newest; the saved log
// still has every frame.
void TestSessionLog::memo_boundedByCharactersWithLongUnterminatedFrames()
{
    QFETCH(int, batch);
    QPlainTextEdit memo;
    SessionLog log(&memo);
    constexpr int kFrameChars = 4096;
    const int frames = int(3 * SessionLog::kMemoMaxChars / kFrameChars / 2);
    const auto frame = [](int n) {
        const QString head = QStringLiteral(">SA=%1;").arg(n, 6, 10, QLatin1Char('0'));
        return head + QString(kFrameChars - head.size(), QLatin1Char('x'));
    };
    qsizetype mostChars = 0;
    for (int n = 0; n < frames; ++n) {
        log.appendAt(kT0, frame(n));
        if (batch > 0 && n % batch == batch - 1) {
            log.flush();
            mostChars = qMax(mostChars, qsizetype(memo.document()->characterCount()));
        }
    }
    log.flush();
    mostChars = qMax(mostChars, qsizetype(memo.document()->characterCount()));
    qInfo("memo: %d lines, %lld characters at most (cap %lld); RSS %lld KiB", memo.blockCount(),
          qint64(mostChars), qint64(SessionLog::kMemoMaxChars), rssKiB());

    QVERIFY2(mostChars <= SessionLog::kMemoMaxChars, qPrintable(QString::number(mostChars)));
    QCOMPARE(memo.document()->lastBlock().text(), "09:05:03.007  " + frame(frames - 1));
    // The unbroken tail, and a good part of the cap in use.
    const int firstShown = frames - memo.blockCount();
    QCOMPARE(memo.document()->firstBlock().text(), "09:05:03.007  " + frame(firstShown));
    QVERIFY(memo.document()->characterCount() >= SessionLog::kMemoMaxChars / 2);

    const QString path = m_files.filePath("long-frames.log");
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    const QByteArray saved = readFile(path);
    QCOMPARE(saved.size(), qsizetype(frames) * (14 + kFrameChars + 2) + 2);
    QVERIFY(saved.startsWith("09:05:03.007  " + frame(0).toLatin1() + "\r\n"));
    QVERIFY(saved.endsWith(frame(frames - 1).toLatin1() + "\r\n\r\n"));
    QCOMPARE(log.lineCount(), qint64(frames));
}

// A reader who scrolled up keeps the lines they read in view while the full
// memo drops its oldest lines under them.
void TestSessionLog::memo_pausedReaderKeepsTheirLinesAcrossATrim()
{
    QPlainTextEdit memo;
    memo.resize(400, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    SessionLog log(&memo);
    const auto frame = [](int n) { return ">GK=" + QString::number(n) + "\r\n"; };
    int n = 0;
    for (; n < SessionLog::kMemoMaxLines - 1000; ++n)
        log.appendAt(kT0, frame(n));
    log.flush();
    QCoreApplication::processEvents();
    QVERIFY(log.follower()->isFollowing());

    QScrollBar *bar = memo.verticalScrollBar();
    for (int page = 0; page < 5; ++page)
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QVERIFY(!log.follower()->isFollowing());
    const QString reading = memo.cursorForPosition(QPoint(1, 1)).block().text();

    const int firstBefore = memo.document()->firstBlock().text().section(QLatin1Char('='), 1).toInt();
    for (int i = 0; i < 3000; ++i, ++n)
        log.appendAt(kT0, frame(n));
    log.flush();
    QCoreApplication::processEvents();
    // The top was trimmed, the reader's line stayed where it was.
    QVERIFY(memo.document()->firstBlock().text().section(QLatin1Char('='), 1).toInt() > firstBefore);
    QCOMPARE(memo.cursorForPosition(QPoint(1, 1)).block().text(), reading);
    QCOMPARE(log.follower()->unseenLines(), qint64(3000));
    QVERIFY(!log.follower()->isFollowing());

    log.follower()->follow();
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(log.follower()->unseenLines(), qint64(0));
}

void TestSessionLog::clear_emptiesMemoSpoolAndCount()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    for (int i = 0; i < 5; ++i)
        log.appendAt(kT0, ">GK=" + QString::number(i) + "\r\n");
    log.flush();
    QCOMPARE(spoolsIn(m_tmp.path()), 1);
    QCOMPARE(memo.blockCount(), 5);

    log.appendAt(kT0, ">GK=pending\r\n"); // still waiting for the timer
    log.clear();
    QCOMPARE(log.lineCount(), qint64(0));
    QVERIFY(memo.document()->isEmpty());
    QCOMPARE(spoolsIn(m_tmp.path()), 0);
    QTest::qWait(2 * SessionLog::kBatchIntervalMs);
    QVERIFY2(memo.document()->isEmpty(), "a line from before the clear came back");

    const QString path = m_files.filePath("cleared.log");
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("\r\n"));

    log.appendAt(kT0, ">GK=after\r\n");
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("09:05:03.007  >GK=after\r\n\r\n"));
}

void TestSessionLog::destruction_removesSpool()
{
    {
        SessionLog log(nullptr);
        log.appendAt(kT0, ">GK=1\r\n");
        log.flush();
        QCOMPARE(spoolsIn(m_tmp.path()), 1);
    }
    QCOMPARE(spoolsIn(m_tmp.path()), 0);
}

void TestSessionLog::spoolUnavailable_keepsLinesAndReportsOnce()
{
    qputenv("TMPDIR", QFile::encodeName(m_tmp.filePath("no/such/folder")));
    QPlainTextEdit memo;
    SessionLog log(&memo);
    QSignalSpy spy(&log, &SessionLog::spoolError);

    QByteArray expected;
    for (int i = 0; i < 300; ++i) {
        const QString frame = ">GK=" + QString::number(i) + "\r\n";
        log.appendAt(kT0, frame);
        expected += LogText::logLine(kT0, frame).toLatin1() + "\r\n";
        if (i % 100 == 99)
            log.flush();
    }
    expected += "\r\n";

    QCOMPARE(spy.count(), 1);
    QVERIFY(!spy.at(0).at(0).toString().isEmpty());
    QVERIFY(log.spoolFailed());
    QCOMPARE(memo.blockCount(), 300);

    const QString path = m_files.filePath("inmemory.log");
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(readFile(path), expected);

    // A new session tries the spool again.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    log.clear();
    log.appendAt(kT0, ">GK=1\r\n");
    log.flush();
    QVERIFY(!log.spoolFailed());
    QCOMPARE(spy.count(), 1);
}

#ifdef Q_OS_LINUX
void TestSessionLog::spoolWriteFailure_midSession_losesNothing()
{
    SessionLog log(nullptr);
    QSignalSpy spy(&log, &SessionLog::spoolError);
    QByteArray expected;
    int n = 0;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i, ++n) {
            const QString frame = ">GS=" + QString::number(n) + ";45;120;12;270\r\n";
            log.appendAt(kT0, frame);
            expected += LogText::logLine(kT0, frame).toLatin1() + "\r\n";
        }
    };

    FileSizeLimit limit(256 * 1024);
    QVERIFY(limit.ok());
    append(2000); // about 80 KB: fits
    log.flush();
    QCOMPARE(spy.count(), 0);
    append(60000); // megabytes: the spool overflows half-way
    log.flush();
    append(10);
    log.flush();
    limit.release();

    QCOMPARE(spy.count(), 1);
    QVERIFY(log.spoolFailed());
    QCOMPARE(log.lineCount(), qint64(n));

    const QString path = m_files.filePath("overflowed.log");
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    expected += "\r\n";
    const QByteArray saved = readFile(path);
    QCOMPARE(saved.size(), expected.size());
    QVERIFY(saved == expected);
}

void TestSessionLog::saveWriteFailure_keepsExistingFile()
{
    SessionLog log(nullptr);
    for (int i = 0; i < 5000; ++i)
        log.appendAt(kT0, ">GS=" + QString::number(i) + ";45;120;12;270\r\n");
    log.flush();

    const QString path = m_files.filePath("existing.log");
    QVERIFY(writeFile(path, "previous session\r\n"));
    QString error;
    {
        FileSizeLimit limit(16 * 1024);
        QVERIFY(limit.ok());
        QVERIFY(!log.saveTo(path, &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(path), QByteArray("previous session\r\n"));
    QCOMPARE(QDir(m_files.path()).entryList({"existing.log*"}, QDir::Files),
             QStringList{"existing.log"});
    QCOMPARE(log.lineCount(), qint64(5000));

    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QVERIFY(readFile(path).startsWith("09:05:03.007  >GS=0;"));
}
#endif

void TestSessionLog::saveIntoMissingFolder_reportsReason()
{
    SessionLog log(nullptr);
    log.appendAt(kT0, ">GK=1\r\n");
    const QString plainFile = m_files.filePath("not-a-folder");
    QVERIFY(writeFile(plainFile, "x"));
    QString error;
    QVERIFY(!log.saveTo(plainFile + "/session.log", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(plainFile), QByteArray("x"));
    QCOMPARE(log.lineCount(), qint64(1));
}

namespace {

// The saved file's terminal lines, bodies without their stamps.
QStringList savedBodies(const QByteArray &saved)
{
    QStringList bodies;
    for (const QString &line : Cp1251::toUnicode(saved).split(QStringLiteral("\r\n"))) {
        if (line.size() >= 14)
            bodies << line.mid(14);
    }
    return bodies;
}

// The bytes as the window's driver cuts them (2048-byte buffer, end byte
// LF), each frame into the log.
void receiveThroughTheDriversFraming(SessionLog &log, const QByteArray &stream)
{
    FrameSplitter splitter(FrameSplitter::kDefaultCapacity, '\n');
    splitter.feed(stream, [&log](const char *data, int size) {
        log.appendAt(kT0, Cp1251::toUnicode(data, size));
    });
}

} // namespace

void TestSessionLog::secretCutByTheReceiveBuffer_maskedAsWhole_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<int>("cutAt"); // the receive buffer ends after this many bytes of the record

    const struct
    {
        const char *name;
        QByteArray record;
        QByteArray secret;
    } records[] = {
        {"PIN1", ">PIN1=4711\r\n", "4711"},
        {"PIN2", ">PIN2=90210\r\n", "90210"},
        {"ISS1 password", ">ISS1=internet.mts.ru;mts;Pa55word\r\n", "Pa55word"},
        {"ISS2 password", ">ISS2=apn;user;Zx9\r\n", "Zx9"},
    };
    for (const auto &r : records) {
        // From before the tag to after the line feed: every byte of the tag,
        // the fields and the value is once the buffer's last.
        for (int cut = -2; cut <= int(r.record.size()) + 1; ++cut)
            QTest::addRow("%s, cut after %d", r.name, cut) << r.record << r.secret << cut;
    }
}

void TestSessionLog::secretCutByTheReceiveBuffer_maskedAsWhole()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, secret);
    QFETCH(int, cutAt);
    // A long record before the secret, without its line feed, so that the
    // buffer fills and the cut falls `cutAt` bytes into the secret record.
    const int lead = FrameSplitter::kDefaultCapacity - cutAt;
    const QByteArray line = ">DN=" + QByteArray(lead - 4, 'a') + record;
    const QByteArray after = ">GS=9;45;120;12;270\r\n";

    SessionLog log(nullptr);
    receiveThroughTheDriversFraming(log, line + after);
    const QString path = m_files.filePath(QStringLiteral("secret.log"));
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    const QByteArray saved = readFile(path);

    QVERIFY2(!saved.contains(secret), saved.right(200).constData());
    // The pieces, joined (the masks of a secret on both sides of the cut
    // become one), read as the whole line masked at once.
    QStringList bodies = savedBodies(saved);
    QCOMPARE(bodies.constLast(), QString::fromLatin1(after.chopped(2)));
    bodies.removeLast();
    QString joined = bodies.join(QString());
    joined.replace(QStringLiteral("********"), QStringLiteral("****"));
    QCOMPARE(joined, LogText::maskSecrets(LogText::stripLineBreaks(Cp1251::toUnicode(line))));
}

void TestSessionLog::secretCarry_endsWithTheLine()
{
    // An access record without a password ends with its line: the next
    // line's fields are no password. A tag's start at a buffer's end carries
    // over only into the same line; a note ends the line too.
    SessionLog log(nullptr);
    receiveThroughTheDriversFraming(log, ">ISS1=apn\r\n>GS=9;45;120;12;270\r\n");
    receiveThroughTheDriversFraming(log, ">DN=" + QByteArray(FrameSplitter::kDefaultCapacity - 7, 'a') + ">PI");
    log.noteAt(kT0, QStringLiteral("Незаконченная строка отброшена (3 байта)"));
    receiveThroughTheDriversFraming(log, "N1=1;2\r\n");
    const QString path = m_files.filePath(QStringLiteral("carry.log"));
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    const QStringList bodies = savedBodies(readFile(path));
    QCOMPARE(bodies.value(0), QStringLiteral(">ISS1=apn"));
    QCOMPARE(bodies.value(1), QStringLiteral(">GS=9;45;120;12;270"));
    QCOMPARE(bodies.value(4), QStringLiteral("N1=1;2"));
}

QTEST_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
