// A saved log's lines through probex-decode's reading and the window's
// receive path into a check board, as `probex-decode --check` feeds it:
// once warmed up, a line costs no heap allocation, whatever it decides.
// The evidence is made only when read, and is still the right line.
#include "LogDecoder.h"

#include "checks/BoardFeed.h"
#include "checks/CheckBoard.h"
#include "checks/Checks.h"
#include "telemetry/ReceivePath.h"

#include "../support/CountedAllocations.h"
#include "../support/RepeatedLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The number of the last line of `log` holding `record`, counted from 1.
qint64 lastLineWith(const QByteArray &log, const QByteArray &record)
{
    const QList<QByteArray> lines = log.split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(record))
            return i + 1;
    }
    return 0;
}

// The day of line `number` counted from the log's first (0), read from the
// stamps: a stamp far below the one before is past midnight.
int dayOfLine(const QByteArray &log, qint64 number)
{
    const QList<QByteArray> lines = log.split('\n');
    int day = 0;
    int before = -1;
    for (qint64 i = 0; i < number && i < lines.size(); ++i) {
        const QTime stamp = QTime::fromString(QString::fromLatin1(lines.at(i).left(12)), QStringLiteral("hh:mm:ss.zzz"));
        if (!stamp.isValid())
            continue;
        const int ms = stamp.msecsSinceStartOfDay();
        if (before >= 0 && ms + 12 * 3600 * 1000 < before)
            ++day;
        before = ms;
    }
    return day;
}

} // namespace

class TestCheckAllocations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef PROBEX_COUNTS_ALLOCATIONS
        QSKIP("allocations are counted through the GNU C library's malloc");
#endif
    }

    void countsWhatItShould()
    {
        // The counter itself: a string that outgrows its buffer allocates.
        QString grown;
        const long counted = allocationsDuring([&] { grown = QString(1000, QLatin1Char('x')); });
        QVERIFY2(counted >= 1, qPrintable(QString::number(counted)));
    }

    void noAllocationPerLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("withDate");
        QTest::newRow("C, no date") << QStringLiteral("C") << false;
        // The clock check's PC time for every clock line, as --date gives it.
        QTest::newRow("C, dated") << QStringLiteral("C") << true;
        QTest::newRow("ru_RU, dated") << QStringLiteral("ru_RU") << true;
    }

    void noAllocationPerLine()
    {
        QFETCH(QString, locale);
        QFETCH(bool, withDate);
        QLocale::setDefault(QLocale(locale));

        constexpr int kWarmUpCopies = 2;
        constexpr int kCountedCopies = 40;
        const QByteArray log = repeatedLog(kWarmUpCopies + kCountedCopies);
        QVERIFY(!log.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file;
        QVERIFY(openWrittenLog(file, dir.filePath(QStringLiteral("session.log")), log));

        CheckBoard board;
        const QDate date(2026, 12, 17);
        if (withDate)
            board.setLogDate(date);
        BoardFeed feed(board);
        ReceivePath receive(feed);
        SessionLogFrames frames(file);
        std::optional<InputProblem> problem;
        const auto feedLine = [&] {
            feed.setLine(frames.lineNumber(), QTime::fromMSecsSinceStartOfDay(frames.stampMilliseconds()));
            receive.receive(frames.frame().data(), int(frames.frame().size()));
        };
        const qint64 linesPerCopy = repeatedLog(1).count('\n') - 1;
        // Warm-up: the pooled buffers grow to the longest line and value.
        while (frames.lineNumber() < kWarmUpCopies * linesPerCopy && frames.next(problem))
            feedLine();
        QVERIFY(!problem);
        const qint64 linesBefore = board.lines();

        const long allocations = allocationsDuring([&] {
            while (frames.next(problem))
                feedLine();
        });
        QVERIFY(!problem);
        QVERIFY2(board.lines() - linesBefore > kCountedCopies * linesPerCopy / 2,
                 qPrintable(QString::number(board.lines() - linesBefore)));
        QCOMPARE(allocations, 0L);

        // What was fed is what the checks see, each with its own line.
        const struct
        {
            Control control;
            QByteArray record;
        } deciding[] = {
            {Control::LL_GS0, ">GS="},
            {Control::LL_DN, ">DN="},
            {Control::LL_MN, ">MN="},
            {Control::LL_TW0, ">TW="},
        };
        for (const auto &d : deciding) {
            const Evidence evidence = board.evidence(d.control);
            const qint64 line = lastLineWith(log, d.record);
            QCOMPARE(evidence.line, line);
            QVERIFY2(evidence.text.contains(QLatin1String(d.record)), qPrintable(evidence.text));
        }
        QCOMPARE(board.terminalClock().has_value(), true);
        QCOMPARE(board.pcTimeOfClockLine().has_value(), withDate);
        if (withDate) {
            const qint64 clockLine = lastLineWith(log, ">TW=");
            QVERIFY(dayOfLine(log, clockLine) > 0);
            QCOMPARE(*board.pcTimeOfClockLine(), QDateTime(date.addDays(dayOfLine(log, clockLine)),
                                                           board.evidence(Control::LL_TW0).stamp));
        }
        const QList<Evidence> tail = board.tail();
        QCOMPARE(tail.size(), CheckBoard::kTailLines);
        QCOMPARE(tail.last().line, board.lines());
    }
};

QTEST_GUILESS_MAIN(TestCheckAllocations)
#include "tst_checkallocations.moc"
