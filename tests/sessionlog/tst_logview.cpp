// The memo's views without widgets: a line's kind for the filter, the stamp
// as received, from the session's start or as the gap, and bytes as hex
// beside text.
#include "core/Cp1251.h"
#include "sessionlog/model/LogView.h"

#include <QtTest>

using LogView::StampMode;
// Tests LogView's helpers for the memo: lineKind names the class a line belongs to for the filter,
// stampField rewrites the 12-character stamp as received, as milliseconds from the session's start
// or as the gap since the previous line, and hexRows lays bytes out as hex beside their text. The
// macro lets QTest data columns hold StampMode.
Q_DECLARE_METATYPE(LogView::StampMode)

class TestLogView : public QObject
{
    Q_OBJECT
private slots:
    void lineKind_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kind");
        // The kind is the tag from '>' to '=' after the stamp and its two spaces; a "#" after a
        // single space marks the tool's own note.
        QTest::newRow("record") << "12:00:00.000  >GS=9;45;120" << ">GS=";
        QTest::newRow("long tag") << "12:00:00.000  >SMS=1;2" << ">SMS=";
        QTest::newRow("PIN masked") << "12:00:00.000  >PIN1=****" << ">PIN1=";
        QTest::newRow("note of the tool") << "12:00:00.000 # Устройство отключено" << "#";
        QTest::newRow("modem text") << "12:00:00.000  Модем: готов" << "текст";
        QTest::newRow("no equals sign") << "12:00:00.000  >GS 9" << "текст";
        // A tag of ten letters is too long, while the three letters of ">SMS=" are accepted.
        QTest::newRow("tag too long") << "12:00:00.000  >ABCDEFGHIJ=1" << "текст";
        QTest::newRow("tag with a blank") << "12:00:00.000  >G S=1" << "текст";
        // Anything not a record or note, empty lines and the memo's own lines too, counts as
        // "текст".
        QTest::newRow("memo's own line") << "… на экране пропущено строк: 5 …" << "текст";
        QTest::newRow("empty") << "" << "текст";
    }
    void lineKind()
    {
        QFETCH(QString, line);
        QFETCH(QString, kind);
        QCOMPARE(LogView::lineKind(line), kind);
    }

    void stampField_data()
    {
        QTest::addColumn<StampMode>("mode");
        QTest::addColumn<QTime>("stamp");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("previous");
        QTest::addColumn<QString>("field");
        const QTime start(10, 0, 0, 0);
        QTest::newRow("as received") << StampMode::Received << QTime(10, 0, 1, 5) << start << QTime(10, 0, 1)
                                     << "10:00:01.005";
        // 10:02:03.456 less the 10:00:00.000 start is 123456 ms, right-aligned with a '+' in 12
        // characters.
        QTest::newRow("from start") << StampMode::FromStart << QTime(10, 2, 3, 456) << start << QTime()
                                    << "     +123456";
        QTest::newRow("the first line from start") << StampMode::FromStart << start << start << QTime()
                                                   << "          +0";
        // 10:00:01.120 less 10:00:01.005 gives a gap of 115 ms; with no previous line the gap is
        // 0.
        QTest::newRow("gap") << StampMode::Gap << QTime(10, 0, 1, 120) << start << QTime(10, 0, 1, 5)
                             << "        +115";
        QTest::newRow("gap of the first line") << StampMode::Gap << start << start << QTime() << "          +0";
        // From 23:59:59.990 to 00:00:00.010 is 20 ms, as a difference below zero is taken a day
        // later.
        QTest::newRow("gap across midnight") << StampMode::Gap << QTime(0, 0, 0, 10) << start
                                             << QTime(23, 59, 59, 990) << "         +20";
        QTest::newRow("from start across midnight") << StampMode::FromStart << QTime(0, 0, 1) << QTime(23, 59, 59)
                                                    << QTime() << "       +2000";
    }
    void stampField()
    {
        QFETCH(StampMode, mode);
        QFETCH(QTime, stamp);
        QFETCH(QTime, start);
        QFETCH(QTime, previous);
        QFETCH(QString, field);
        QCOMPARE(LogView::stampField(mode, stamp, start, previous), field);
        // Every mode keeps the stamp's width of 12, so bodies stay in place.
        QCOMPARE(field.size(), 12);
    }

    void hexRows_showEveryByte()
    {
        QByteArray bytes = ">PIN1=****;";
        bytes += Cp1251::fromUnicode(QStringLiteral("Ёж"));
        bytes += '\0';
        bytes += char(0x98); // no character in Windows-1251
        bytes += "\r\n";
        const QStringList rows = LogView::hexRows(bytes);
        QCOMPARE(rows.size(), 2);
        // Sixteen bytes per row after a four-digit hex offset; the text decodes Windows-1251, so
        // A8 and E6 show as Ё and ж, NUL and 0x98 as a middle dot, and CR as its control picture.
        QCOMPARE(rows.at(0), QStringLiteral("0000  3E 50 49 4E 31 3D 2A 2A 2A 2A 3B A8 E6 00 98 0D  >PIN1=****;Ёж··␍"));
        // The text column stays in its place on a short row.
        QCOMPARE(rows.at(1), QStringLiteral("0010  0A") + QString(1 + 15 * 3 + 1, QLatin1Char(' ')) + QChar(0x240A));
    }
};

QTEST_GUILESS_MAIN(TestLogView)
#include "tst_logview.moc"
