// The number a shown text stands for on a plot.
#include "trends/model/TrendNumber.h"

#include <QtTest>

// Registers Kind as a metatype, so it can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(TrendReading::Kind)

class TestTrendNumber : public QObject
{
    Q_OBJECT
private slots:
    void readsShownTexts_data();
    void readsShownTexts();
    void unitsOfShownNumbers_data();
    void unitsOfShownNumbers();
};

// Each row gives a shown text, the kind readTrendText must report and the value. The value is
// compared only for Number rows.
void TestTrendNumber::readsShownTexts_data()
{
    using Kind = TrendReading::Kind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("value");

    QTest::newRow("plain integer") << "9" << Kind::Number << 9.0;
    QTest::newRow("decimal point") << "55.755831" << Kind::Number << 55.755831;
    // A decimal comma is read like a point, so "-18,50" is -18.5.
    QTest::newRow("decimal comma") << "-18,50" << Kind::Number << -18.5;
    QTest::newRow("plus sign") << "+20.5" << Kind::Number << 20.5;
    QTest::newRow("negative") << "-12" << Kind::Number << -12.0;
    // Brackets around a whole number are dropped. An unclosed bracket or a word inside brackets
    // gives Text instead, as the rows further down expect.
    QTest::newRow("in brackets") << "[17]" << Kind::Number << 17.0;
    QTest::newRow("unit volts") << "13.74 В" << Kind::Number << 13.74;
    QTest::newRow("leading blank, comma") << " 4,12 В" << Kind::Number << 4.12;
    QTest::newRow("percent") << "12 %" << Kind::Number << 12.0;
    QTest::newRow("milliseconds") << "350 мс" << Kind::Number << 350.0;
    QTest::newRow("queue with bracket") << "0 [0] B" << Kind::Number << 0.0;
    // Only the count before the bracket is read. The bracketed byte figure and the unit after it
    // are not.
    QTest::newRow("queue bytes after count") << "3[1024] B" << Kind::Number << 3.0;
    QTest::newRow("bytes") << "1536 B" << Kind::Number << 1536.0;
    // KB and MB scale by 1024 to bytes: 20.0 × 1024 = 20480 and 1.5 × 1024 × 1024 = 1572864.
    QTest::newRow("kilobytes scale") << "20,0 KB" << Kind::Number << 20480.0;
    QTest::newRow("megabytes scale") << "1.5 MB" << Kind::Number << 1572864.0;
    QTest::newRow("ratio: first figure") << "3456/7" << Kind::Number << 3456.0;
    QTest::newRow("leading zeros") << "00000000" << Kind::Number << 0.0;

    // Dashes alone, the empty text and blanks are all Blank, meaning no value rather than a
    // number.
    QTest::newRow("dash") << "-" << Kind::Blank << 0.0;
    QTest::newRow("three dashes") << "---" << Kind::Blank << 0.0;
    QTest::newRow("empty") << "" << Kind::Blank << 0.0;
    QTest::newRow("blanks") << "   " << Kind::Blank << 0.0;

    QTest::newRow("Ok") << "Ok" << Kind::Text << 0.0;
    QTest::newRow("Russian word") << "Пройдена" << Kind::Text << 0.0;
    QTest::newRow("Ok with note") << "Ok (В работе)" << Kind::Text << 0.0;
    // Dates, clock times, addresses and host:port texts are Text, not the first number they start
    // with.
    QTest::newRow("date and time") << "14.11.2023  22:13:20" << Kind::Text << 0.0;
    QTest::newRow("clock") << "26:03:04" << Kind::Text << 0.0;
    QTest::newRow("address") << "192.168.0.1" << Kind::Text << 0.0;
    QTest::newRow("host and port") << "track.veltor.ru:20332" << Kind::Text << 0.0;
    QTest::newRow("operator") << "MTS RUS [25001]" << Kind::Text << 0.0;
    // A sign separated from its digits by a blank does not make a number.
    QTest::newRow("sign alone then blank") << "- 5" << Kind::Text << 0.0;
    QTest::newRow("unclosed bracket") << "[17" << Kind::Text << 0.0;
    QTest::newRow("bracket with text") << "[ok]" << Kind::Text << 0.0;
    QTest::newRow("range with dash") << "10-20" << Kind::Text << 0.0;
    // Sixty nines are rejected as Text rather than read as a double near 1e60.
    QTest::newRow("too many digits") << QString(60, QLatin1Char('9')) << Kind::Text << 0.0;
}

void TestTrendNumber::readsShownTexts()
{
    QFETCH(QString, text);
    QFETCH(TrendReading::Kind, kind);
    QFETCH(double, value);
    const TrendReading reading = readTrendText(text);
    QCOMPARE(reading.kind, kind);
    // The value of Blank and Text rows is left unchecked.
    if (kind == TrendReading::Kind::Number)
        QCOMPARE(reading.value, value);
}

// Each row gives a shown text and the unit trendUnit must return for what follows the number.
void TestTrendNumber::unitsOfShownNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::newRow("volts") << "13,74 В" << "В";
    QTest::newRow("speed") << "62 км/ч" << "км/ч";
    QTest::newRow("percent") << "87%" << "%";
    // A KB text reports B, because its value was already scaled to bytes.
    QTest::newRow("kilobytes are bytes") << "12.5 KB" << "B";
    QTest::newRow("bytes with a bracketed count") << "0 [0] B" << "B";
    // An empty unit is expected when nothing follows the number or only brackets surround it.
    QTest::newRow("bracketed number alone") << "[17]" << "";
    QTest::newRow("plain number") << "45" << "";
    QTest::newRow("signed, no unit") << "+20.5" << "";
    // A number followed by a long phrase still reads as a Number, but the phrase is not taken as
    // its unit.
    QTest::newRow("long text is no unit") << "12 спутников в поле зрения" << "";
}

void TestTrendNumber::unitsOfShownNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    const TrendReading reading = readTrendText(text);
    QCOMPARE(reading.kind, TrendReading::Kind::Number);
    // unitAt is the index in the text where the unit part begins. mid() passes everything from
    // there on to trendUnit.
    QCOMPARE(trendUnit(QStringView(text).mid(reading.unitAt)), unit);
}

// QTEST_APPLESS_MAIN builds no QApplication, since only free functions are tested here.
QTEST_APPLESS_MAIN(TestTrendNumber)
#include "tst_trendnumber.moc"
