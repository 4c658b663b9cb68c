// A saved log's lines through probex-decode's reading (line, stamp, frame)
// and the window's receive path (Windows-1251 text, the decoders) into the
// decoder's dashboard: once warmed up, a line costs no heap allocation.
// Every allocation is counted by this program's own malloc, which hands on
// to the C library's; the count is a fact of the code, not of the machine.
#include "LogDecoder.h"

#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"

#include "../support/CountedAllocations.h"
#include "../support/RepeatedLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDecodeAllocations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countsWhatItShould();
    void noAllocationPerLine_data();
    void noAllocationPerLine();
};

void TestDecodeAllocations::initTestCase()
{
#ifndef PROBEX_COUNTS_ALLOCATIONS
    QSKIP("allocations are counted through the GNU C library's malloc");
#endif
    QLocale::setDefault(QLocale::c());
}

void TestDecodeAllocations::countsWhatItShould()
{
    // The counter itself: a string that outgrows its buffer allocates.
    QString grown;
    const long counted = allocationsDuring([&] { grown = QString(1000, QLatin1Char('x')); });
    QVERIFY2(counted >= 1, qPrintable(QString::number(counted)));
}

void TestDecodeAllocations::noAllocationPerLine_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("bareLineFeeds");
    QTest::newRow("C, CR LF") << QStringLiteral("C") << false;
    // A decimal comma and the frames' CR LF put back by the reader.
    QTest::newRow("ru_RU, LF") << QStringLiteral("ru_RU") << true;
}

void TestDecodeAllocations::noAllocationPerLine()
{
    QFETCH(QString, locale);
    QFETCH(bool, bareLineFeeds);
    QLocale::setDefault(QLocale(locale));

    constexpr int kWarmUpCopies = 2;
    constexpr int kCountedCopies = 40;
    QByteArray log = repeatedLog(kWarmUpCopies + kCountedCopies);
    QVERIFY(!log.isEmpty());
    if (bareLineFeeds)
        log.replace("\r\n", "\n");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file;
    QVERIFY(openWrittenLog(file, dir.filePath(QStringLiteral("session.log")), log));

    const qint64 linesPerCopy = repeatedLog(1).count('\n') - 1;
    LogDecoder decoder;
    qint64 stampsSeen = 0;
    const auto onLine = [&](QByteArrayView stamp, qint64) { stampsSeen += stamp.size() == 12 ? 1 : 0; };
    SessionLogFrames frames(file);
    std::optional<InputProblem> problem;
    // Warm-up: the buffers grow to the longest line and value once.
    while (frames.lineNumber() < kWarmUpCopies * linesPerCopy && frames.next(problem)) {
        onLine(frames.stamp(), frames.lineNumber());
        decoder.decodeFrame(frames.frame(), frames.lineNumber());
    }
    QVERIFY(!problem);
    const qint64 framesBefore = decoder.frames();

    const long allocations = allocationsDuring([&] {
        while (frames.next(problem)) {
            onLine(frames.stamp(), frames.lineNumber());
            decoder.decodeFrame(frames.frame(), frames.lineNumber());
        }
    });
    QVERIFY(!problem);
    const qint64 counted = decoder.frames() - framesBefore;
    // Every terminal line of the counted copies went through the decoders.
    QVERIFY2(counted > kCountedCopies * linesPerCopy / 2, qPrintable(QString::number(counted)));
    QCOMPARE(stampsSeen, decoder.frames());
    QCOMPARE(decoder.shownText(Control::LL_GS0), QStringLiteral("9"));
    QVERIFY(decoder.shows(Control::LL_PIN));
    QCOMPARE(allocations, 0L);
}

QTEST_GUILESS_MAIN(TestDecodeAllocations)
#include "tst_decodeallocations.moc"
