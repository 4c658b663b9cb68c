// The log's search without widgets: patterns, the count's words, the flags
// that follow the memo's lines, and the count over saved-log bytes.
#include "core/Cp1251.h"
#include "sessionlog/model/LogSearch.h"

#include <QBuffer>
#include <QtTest>

using LogSearch::LineFlags;
using LogSearch::Pattern;

// Checks LogSearch's parts without widgets: Pattern matching plain or regular-expression text
// against memo lines and reporting where a match starts, the Russian count wording from
// lineCountText, LineFlags stepping between flagged lines with wrap-around while the memo's front
// is dropped, and countInSavedLog counting matching lines in saved-log bytes split between a
// device and an in-memory tail, with progress and cancellation. Each data function feeds rows
// through QFETCH to the test of the same name.
class TestLogSearch : public QObject
{
    Q_OBJECT
private slots:
    void pattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("start"); // -1: no match
        QTest::addColumn<int>("length");
        // The match starts at 14 because the stamp takes 12 characters and two spaces follow it.
        QTest::newRow("plain tag") << ">GS=" << false << "12:00:00.000  >GS=9;45" << 14 << 4;
        // Case folding covers Cyrillic too: "модем" finds "Модем" at 14, five characters long.
        QTest::newRow("plain ignores case") << "модем" << false << "12:00:00.000  Модем готов" << 14 << 5;
        // Plain text is matched literally, so the dot must not stand for any character.
        QTest::newRow("plain takes dots as dots") << "a.c" << false << "abc" << -1 << 0;
        QTest::newRow("plain absent") << ">PIN1=" << false << "12:00:00.000  >GS=1" << -1 << 0;
        QTest::newRow("regex alternation") << ">(GS|SB)=" << true << "x >SB=1" << 2 << 4;
        QTest::newRow("regex ignores case") << "ДУТ\\s*№\\d+" << true << "дут №12: 5" << 0 << 7;
        // The anchor binds to the start of the whole line, stamp included, so a tag after the
        // stamp is not found.
        QTest::newRow("regex anchored") << "^>GS" << true << "12:00 >GS=1" << -1 << 0;
        // An empty pattern is still valid but matches nothing.
        QTest::newRow("empty pattern") << "" << false << "anything" << -1 << 0;
    }
    void pattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(QString, line);
        QFETCH(int, start);
        QFETCH(int, length);
        // Every row, the empty pattern too, must build a valid Pattern; matches() and find() must
        // agree, and the length is checked only when there is a match.
        const Pattern pattern(text, regex);
        QVERIFY(pattern.isValid());
        QCOMPARE(pattern.matches(line), start >= 0);
        const Pattern::Match match = pattern.find(line);
        QCOMPARE(int(match.start), start);
        if (start >= 0)
            QCOMPARE(int(match.length), length);
    }

    void invalidRegex_saysWhyAndMatchesNothing()
    {
        // The unclosed parenthesis makes the regular expression invalid.
        const Pattern pattern(QStringLiteral(">GS=(9"), true);
        QVERIFY(!pattern.isValid());
        QVERIFY(!pattern.error().isEmpty());
        QVERIFY(pattern.error().contains(QStringLiteral("7"))); // where: after the last character
        // An invalid pattern matches nothing, not even its own text.
        QVERIFY(!pattern.matches(QStringLiteral(">GS=(9")));
        // The same text as plain text is fine.
        QVERIFY(Pattern(QStringLiteral(">GS=(9"), false).matches(QStringLiteral("x>GS=(9;1")));
    }

    void countWords_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Rows probe the Russian plural: 1, 21 and 101 take "строка", 2 to 4, 22 and 1004 take
        // "строки", while 11, 12, 14 and 111 fall under the teens rule and take "строк" like 0, 5
        // and 25.
        const struct { qint64 n; const char *text; } rows[] = {
            {0, "0 строк"},    {1, "1 строка"},   {2, "2 строки"},   {3, "3 строки"},   {4, "4 строки"},
            {5, "5 строк"},    {11, "11 строк"},  {12, "12 строк"},  {14, "14 строк"},  {21, "21 строка"},
            {22, "22 строки"}, {25, "25 строк"},  {101, "101 строка"}, {111, "111 строк"}, {1004, "1004 строки"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.text) << row.n << QString::fromUtf8(row.text);
    }
    void countWords()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(LogSearch::lineCountText(count), text);
    }

    // Flags are set at 0, 3 and 5; next() looks strictly after its index and wraps, so next(5)
    // gives 0 and previous(0) gives 5. After dropFront(1) the flags sit at 2 and 4 of five lines,
    // and next(-1) starts before the first line. Dropping more than the size empties them, and
    // both directions then give -1.
    void flags_followDropsAndAppends()
    {
        LineFlags flags;
        for (bool set : {true, false, false, true, false, true})
            flags.append(set);
        QCOMPARE(flags.count(), 3);
        QCOMPARE(flags.next(0), 3);
        QCOMPARE(flags.next(5), 0); // round the end
        QCOMPARE(flags.previous(0), 5);
        QCOMPARE(flags.previous(3), 0);
        flags.dropFront(1);
        QCOMPARE(flags.count(), 2);
        QCOMPARE(flags.size(), 5);
        QCOMPARE(flags.next(-1), 2);
        flags.dropFront(10);
        QCOMPARE(flags.count(), 0);
        QCOMPARE(flags.next(0), -1);
        QCOMPARE(flags.previous(0), -1);
    }

    void savedLogCount_data()
    {
        QTest::addColumn<int>("inFile"); // how many of the bytes come from the device
        QTest::newRow("all from the file") << -1;
        QTest::newRow("all in memory") << 0;
        // The first two lines take 23 and 21 bytes, so byte 50 falls inside the third line.
        QTest::newRow("split inside a line") << 50;
    }
    void savedLogCount()
    {
        QFETCH(int, inFile);
        QByteArray log;
        int expected = 0;
        for (int i = 0; i < 3000; ++i) {
            const bool gs = i % 4 == 0;
            // Every fourth line is a >GS record and every seventh otherwise holds lowercase "gs";
            // a line that is both is counted once.
            expected += gs || i % 7 == 0 ? 1 : 0;
            const QString line = gs ? QStringLiteral(">GS=9;%1").arg(i)
                                    : i % 7 == 0 ? QStringLiteral("Модем: gs %1").arg(i) : QStringLiteral(">SB=%1").arg(i);
            // Lines go through Windows-1251 as the spool writes them, so Cyrillic lines must
            // decode back for the search.
            log += Cp1251::fromUnicode(QStringLiteral("12:00:00.000  ") + line) + "\r\n";
        }
        // This closing blank line must not count: lines stays 3000.
        log += "\r\n"; // the saved log's closing blank line
        // With -1 the device gives every byte and log.mid() leaves an empty tail; otherwise the
        // tail carries the rest.
        const qint64 fileBytes = inFile < 0 ? log.size() : inFile;
        QBuffer device(&log);
        QVERIFY(device.open(QIODevice::ReadOnly));
        std::atomic<bool> cancel(false);
        qint64 lastProgress = 0;
        const LogSearch::CountResult result = LogSearch::countInSavedLog(
            &device, fileBytes, log.mid(fileBytes), Pattern(QStringLiteral("gs"), false), cancel,
            [&lastProgress](qint64 done) { lastProgress = done; });
        QCOMPARE(result.lines, 3000);
        QCOMPARE(result.matched, expected);
        QVERIFY(!result.cancelled);
        // The last progress report covers all bytes, device and tail together.
        QCOMPARE(lastProgress, qint64(log.size()));
    }

    void savedLogCount_cancelled()
    {
        QByteArray log;
        for (int i = 0; i < 100000; ++i)
            log += "12:00:00.000  >GS=9;45;120;12;270\r\n";
        QBuffer device(&log);
        QVERIFY(device.open(QIODevice::ReadOnly));
        std::atomic<bool> cancel(false);
        const LogSearch::CountResult result = LogSearch::countInSavedLog(
            &device, log.size(), {}, Pattern(QStringLiteral("GS"), false), cancel,
            [&cancel](qint64) { cancel = true; });
        QVERIFY(result.cancelled);
        QVERIFY(result.lines < 100000);
    }
};

QTEST_GUILESS_MAIN(TestLogSearch)
#include "tst_logsearch.moc"
