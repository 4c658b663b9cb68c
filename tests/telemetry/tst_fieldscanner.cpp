// The field scanner, number formatting and the code page: the primitives
// every record decoder is built from.
#include "core/Cp1251.h"
#include "core/LocaleFormat.h"
#include "telemetry/FieldScanner.h"

#include <QtTest>

#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace {

// Reinterprets a 32-bit IEEE single bit pattern as a float by copying its bytes, so a test can
// name exact values such as the smallest denormal (pattern 1) or infinity (0x7F800000) that a
// literal cannot spell.
float fromPattern(quint32 pattern)
{
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

} // namespace

class TestFieldScanner : public QObject
{
    Q_OBJECT

private slots:
    // Several tests switch the default locale to one that uses a decimal comma, so every test
    // function starts from the C locale, and the locale is reset again when the whole case ends.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void findTag_data();
    void findTag();
    void readField_data();
    void readField();
    void readFieldSequence();
    void readIntField_data();
    void readIntField();
    void parseInt64_data();
    void parseInt64();
    void readFixedField_data();
    void readFixedField();
    void readFixedFieldConversionError_data();
    void readFixedFieldConversionError();
    void formatSingle_data();
    void formatSingle();
    void formatSingleCommaLocale();
    void formatSingleMatchesExpansion();
    void formatByteCount_data();
    void formatByteCount();
    void formatByteCountCommaLocale();
    void ratio_data();
    void ratio();
    void longTimeDropsZone_data();
    void longTimeDropsZone();
    void cp1251RoundTrip();
    void cp1251KnownLetters();
};

// The cursor is 1-based and, on success, lands just past the tag: ">GS=" found at position 1
// leaves it at 1 + 4 = 5, and found at position 3 after "xx" leaves it at 7. When the tag is
// absent, the cursor stays at 1.
void TestFieldScanner::findTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("cursor");

    QTest::newRow("at start") << ">GS=9\r\n" << ">GS=" << true << 5;
    QTest::newRow("after leftover bytes") << "xx>GS=9\r\n" << ">GS=" << true << 7;
    QTest::newRow("first of two") << ">GK=1\r\n>GK=2\r\n" << ">GK=" << true << 5;
    QTest::newRow("case-sensitive") << ">gs=9\r\n" << ">GS=" << false << 1;
    QTest::newRow("absent") << ">GP=1\r\n" << ">GS=" << false << 1;
    // A tag matches as a plain prefix, so ">I" is also found inside ">ISS1=", giving cursor 1 + 2
    // = 3.
    QTest::newRow("prefix of longer tag") << ">ISS1=a\r\n" << ">I" << true << 3;
    // ">GAS=1480;" must match all the way through its semicolon, so a record whose code only
    // begins with 1480 is not taken for it.
    QTest::newRow("gas code must match with its delimiter") << ">GAS=14801;5\r\n" << ">GAS=1480;" << false << 1;
}

void TestFieldScanner::findTag()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(bool, found);
    QFETCH(int, cursor);
    FieldScanner scanner(text);
    QCOMPARE(scanner.FindTag(tag), found);
    QCOMPARE(scanner.cursor(), cursor);
    if (found)
        QCOMPARE(scanner.lastTag(), tag);
    // The same search is run again with a Latin-1 tag, and it must give the same result and cursor
    // as the QString search.
    FieldScanner latin(text);
    QCOMPARE(latin.FindTag(QLatin1String(tag.toLatin1())), found);
    QCOMPARE(latin.cursor(), cursor);
}

void TestFieldScanner::readField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("cursorAfter");

    // Text "12;34\r\n": the 3 stands at position 4.
    QTest::newRow("semicolon leaves cursor on the 3") << "12;34\r\n" << 1 << QChar(';') << "12" << 4;
    QTest::newRow("last field up to CR") << "12;34\r\n" << 4 << QChar('\r') << "34" << 7;
    QTest::newRow("missing CR drops only the LF") << "12;34\n" << 4 << QChar('\r') << "34" << 7;
    // With no delimiter before the line feed, the field runs up to that line feed and keeps the
    // CR: "12\r" is returned, and the cursor ends at 5, one past the 4-character text.
    QTest::newRow("missing delimiter takes the CR along") << "12\r\n" << 1 << QChar(';') << "12\r" << 5;
    QTest::newRow("delimiter at cursor") << ";5\r\n" << 1 << QChar(';') << "" << 2;
    // The cursor never goes past length + 1. Here the text "ab\n" has length 3, so starting at 3,
    // 4 or 50 yields an empty field and leaves the cursor at 4.
    QTest::newRow("cursor on the last character") << "ab\n" << 3 << QChar(';') << "" << 4;
    QTest::newRow("cursor just past the end") << "ab\n" << 4 << QChar(';') << "" << 4;
    QTest::newRow("cursor far beyond the end") << "ab\n" << 50 << QChar(';') << "" << 4;
    // For empty text, length + 1 is 1, so the cursor stays where it is.
    QTest::newRow("empty text") << "" << 1 << QChar(';') << "" << 1;
}

void TestFieldScanner::readField()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QChar, delimiter);
    QFETCH(QString, field);
    QFETCH(int, cursorAfter);
    FieldScanner scanner(text);
    scanner.setCursor(cursor);
    QCOMPARE(scanner.ReadField(delimiter), field);
    QCOMPARE(scanner.cursor(), cursorAfter);
}

// A typical record is read in order: each read starts where the previous one stopped. The last
// field, read up to the CR, leaves the cursor on the line feed.
void TestFieldScanner::readFieldSequence()
{
    FieldScanner scanner(QStringLiteral(">GS=9;45;120;12;270\r\n"));
    QVERIFY(scanner.FindTag(u">GS="));
    QCOMPARE(scanner.ReadIntField(kFieldSeparator), 9);
    QCOMPARE(scanner.ReadField(kFieldSeparator), QStringLiteral("45"));
    QCOMPARE(scanner.ReadField(kFieldSeparator), QStringLiteral("120"));
    QCOMPARE(scanner.ReadIntField(kFieldSeparator), 12);
    QCOMPARE(scanner.ReadField(kRecordEnd), QStringLiteral("270"));
    QCOMPARE(scanner.at(scanner.cursor()), QChar('\n'));
    // Past the end every further field is empty and counts as 0.
    QCOMPARE(scanner.ReadField(kRecordEnd), QString());
    QCOMPARE(scanner.ReadIntField(kFieldSeparator), 0);
    // at() is 1-based, so both position 0 and positions past the end give a null QChar instead of
    // a character.
    QCOMPARE(scanner.at(0), QChar());
    QCOMPARE(scanner.at(100), QChar());
}

// ReadIntField and parseTerminalInt32 accept the same inputs. Leading blanks (spaces only, not
// tabs) come first, then an optional sign, then an optional $, 0x, 0X, x or X marking hex. Nothing
// may follow the digits, and a prefix or sign with no digits after it fails.
void TestFieldScanner::readIntField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");

    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("decimal point") << "1.5" << 0 << false;
    QTest::newRow("trailing blank") << "12 " << 0 << false;
    QTest::newRow("eleven digits") << "12345678901" << 0 << false;
    QTest::newRow("dollar hex") << "$10" << 16 << true;
    QTest::newRow("blank then negative") << " -5" << -5 << true;
    QTest::newRow("several blanks") << "   42" << 42 << true;
    QTest::newRow("0x prefix") << "0x1F" << 31 << true;
    QTest::newRow("0X prefix") << "0X1f" << 31 << true;
    QTest::newRow("x prefix") << "x1f" << 31 << true;
    QTest::newRow("X prefix") << "XfF" << 255 << true;
    QTest::newRow("negative hex") << "-$10" << -16 << true;
    QTest::newRow("plus sign") << "+7" << 7 << true;
    QTest::newRow("carriage return") << "5\r" << 0 << false;
    QTest::newRow("prefix alone") << "$" << 0 << false;
    QTest::newRow("0x alone") << "0x" << 0 << false;
    QTest::newRow("sign alone") << "-" << 0 << false;
    QTest::newRow("blank after sign") << "- 5" << 0 << false;
    QTest::newRow("leading tab") << "\t5" << 0 << false;
    QTest::newRow("hex digit in decimal") << "1a" << 0 << false;
    QTest::newRow("zero") << "0" << 0 << true;
    QTest::newRow("negative zero") << "-0" << 0 << true;
    // Range, not digit count, decides overflow: twelve digits with leading zeros still parse,
    // while eleven digits above 2147483647 fail.
    QTest::newRow("leading zeros") << "000000000012" << 12 << true;
    QTest::newRow("max") << "2147483647" << 2147483647 << true;
    QTest::newRow("max plus one") << "2147483648" << 0 << false;
    QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1) << true;
    QTest::newRow("min minus one") << "-2147483649" << 0 << false;
    QTest::newRow("hex max") << "$7FFFFFFF" << 2147483647 << true;
    // Hex values are held to the signed 32-bit range as well, so $80000000 is rejected rather than
    // read as a negative number.
    QTest::newRow("hex above max") << "$80000000" << 0 << false;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa3") << 0 << false; // Arabic-Indic three
}

void TestFieldScanner::readIntField()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(bool, ok);
    // The field is wrapped as a record ending in ";\n" so that ReadIntField stops at the
    // separator. For a field that cannot be parsed, ReadIntField returns 0.
    FieldScanner scanner(field + QLatin1String(";\n"));
    QCOMPARE(scanner.ReadIntField(kFieldSeparator), value);
    // parsed starts at -99 and is compared only when parsing succeeds, so the expected result on
    // failure is never checked against it.
    qint32 parsed = -99;
    QCOMPARE(parseTerminalInt32(field, parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

void TestFieldScanner::parseInt64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");

    QTest::newRow("above 32 bits") << "3212836864" << true << qint64(3212836864);
    QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("hex pattern") << "$BF800000" << true << qint64(0xBF800000);
    QTest::newRow("letters") << "x" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void TestFieldScanner::parseInt64()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    qint64 parsed = 0;
    QCOMPARE(parseTerminalInt64(text, parsed), ok);
    if (ok)
        QCOMPARE(parsed, value);
}

// The field is an integer whose low 32 bits are read as an IEEE single and printed with the given
// number of decimals. For example, 3212836864 is 0xBF800000, which is -1.0. Bits above the low 32
// are ignored, and a negative integer contributes its two's-complement low 32 bits.
void TestFieldScanner::readFixedField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("1.0") << QString::number(0x3F800000) << 4 << "1.0000";
    QTest::newRow("-1.0 above 32-bit range") << "3212836864" << 4 << "-1.0000";
    QTest::newRow("denormal 1234") << "1234" << 4 << "0.0000";
    QTest::newRow("zero") << "0" << 4 << "0.0000";
    QTest::newRow("low 32 bits zero") << QString::number(qint64(1) << 32) << 4 << "0.0000";
    QTest::newRow("high bits ignored") << QString::number((qint64(7) << 32) | 0x3F800000) << 4 << "1.0000";
    QTest::newRow("negative integer gives its low bits") << QString::number(qint64(0xBF800000) - (qint64(1) << 32)) << 4 << "-1.0000";
    QTest::newRow("+INF") << QString::number(0x7F800000) << 4 << "INF";
    QTest::newRow("-INF") << QString::number(0xFF800000u) << 4 << "-INF";
    // Infinities keep their sign. A NaN prints as NAN whatever its sign bit is.
    QTest::newRow("NAN") << QString::number(0x7FC00000) << 4 << "NAN";
    QTest::newRow("negative NAN") << QString::number(0xFFC00000u) << 4 << "NAN";
    QTest::newRow("hex field") << "$3F800000" << 2 << "1.00";
    QTest::newRow("two decimals") << QString::number(0x41C80000) << 2 << "25.00"; // 25.0
}

void TestFieldScanner::readFixedField()
{
    QFETCH(QString, field);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // FindTag places the cursor at the value, just past ">GAS=1480;", and the fixed field is then
    // read up to the record end.
    FieldScanner scanner(QStringLiteral(">GAS=1480;") + field + QStringLiteral("\r\n"));
    QVERIFY(scanner.FindTag(u">GAS=1480;"));
    QCOMPARE(scanner.ReadFixedField(kRecordEnd, decimals), text);
}

// Each of these fields has no 64-bit integer value, so ReadFixedField must throw a ConversionError
// that carries the raw field text.
void TestFieldScanner::readFixedFieldConversionError_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("empty") << "";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("letter") << "x";
    QTest::newRow("above 64 bits") << "99999999999999999999";
}

void TestFieldScanner::readFixedFieldConversionError()
{
    QFETCH(QString, field);
    // No tag is searched for here, so reading starts at cursor 1, the first character of the
    // field.
    FieldScanner scanner(field + QStringLiteral("\r\n"));
    try {
        scanner.ReadFixedField(kRecordEnd, 4);
        QFAIL("no conversion error");
    } catch (const ConversionError &error) {
        QCOMPARE(error.field(), field);
    }
}

void TestFieldScanner::formatSingle_data()
{
    QTest::addColumn<quint32>("pattern");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, float value, int decimals, const char *text) {
        quint32 pattern = 0;
        std::memcpy(&pattern, &value, sizeof pattern);
        QTest::newRow(name) << pattern << decimals << QString::fromLatin1(text);
    };
    row("one", 1.0f, 4, "1.0000");
    row("minus one", -1.0f, 4, "-1.0000");
    row("exact half rounds away", 0.125f, 2, "0.13");
    row("negative half rounds away", -0.125f, 2, "-0.13");
    row("exact quarter", 2.5f, 0, "3");
    // 0.1f is 0.100000001490116..., exactly; it stays 0.1000.
    row("0.1", 0.1f, 4, "0.1000");
    // 1.005f is 1.00499999523..., below the half.
    row("below half by its expansion", 1.005f, 2, "1.00");
    // When a negative value rounds to zero at the requested precision, it is printed without a
    // minus sign, and so is -0.0.
    row("negative rounding to zero has no sign", -0.00001f, 4, "0.0000");
    row("negative zero", -0.0f, 4, "0.0000");
    // 123456.789f is 123456.7890625: 10 significant digits leave 4 decimals.
    row("ten significant digits", 123456.789f, 4, "123456.7891");
    // 16777216.5 is not a single; 16777217 rounds to 16777216.
    row("eight integer digits keep two decimals", 12345678.0f, 4, "12345678.0000");
    // Ten integer digits still print in fixed form. From eleven digits on, the value switches to a
    // mantissa with ten significant digits and an E exponent, as with 1.234567885E+10.
    row("ten integer digits", 1234567936.0f, 4, "1234567936.0000");
    row("more than ten integer digits", 12345678901.0f, 4, "1.234567885E+10"); // 12345678848 exactly
    row("largest single", 3.4028234663852886e38f, 4, "3.402823466E+38");
    row("zero decimals", 7.0f, 0, "7");
    // The smallest denormal is about 1.4e-45, which rounds to zero at four decimals.
    row("smallest denormal", fromPattern(1), 4, "0.0000");
    row("small but visible", 0.00006103515625f, 4, "0.0001"); // 2^-14, exact
}

void TestFieldScanner::formatSingle()
{
    QFETCH(quint32, pattern);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(LocaleFormat::formatSingle(fromPattern(pattern), decimals), text);
    // The general expansion is all a compiler without 128-bit integers has.
    QCOMPARE(LocaleFormat::formatSingleByExpansion(fromPattern(pattern), decimals), text);
}

// In a comma locale, the decimal separator changes in both fixed and exponent output, while the
// minus sign and the E stay the same.
void TestFieldScanner::formatSingleCommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(LocaleFormat::formatSingle(1.0f, 4), QStringLiteral("1,0000"));
    QCOMPARE(LocaleFormat::formatSingle(-2.5f, 2), QStringLiteral("-2,50"));
    QCOMPARE(LocaleFormat::formatSingle(12345678901.0f, 4), QStringLiteral("1,234567885E+10"));
}

void TestFieldScanner::formatSingleMatchesExpansion()
{
    // formatSingle takes a short way for the usual values; it must give
    // exactly what the full decimal expansion gives, in both locales.
    QList<float> values;
    // For each number of decimals d, 10^(10 - d) sits where fixed output reaches about ten
    // significant digits. The value itself and its neighbours one ulp below and above probe that
    // limit.
    for (int d = 0; d <= 10; ++d) {
        // Around the largest value that keeps every place.
        const float limit = std::pow(10.0f, float(10 - d));
        values << limit << std::nextafter(limit, 0.0f) << std::nextafter(limit, 1e30f) << -limit;
        // Values whose last place is a half, or a hair either side of one.
        const float half = 0.5f * std::pow(10.0f, float(-d));
        for (float base : {0.0f, 1.0f, 7.0f, 999.0f, 65535.0f})
            values << base + half << std::nextafter(base + half, 0.0f) << std::nextafter(base + half, 1e30f);
    }
    // Edge values: both zeros, the smallest denormal, the smallest normal, the largest finite
    // single, both infinities and a quiet NaN.
    values << 0.0f << -0.0f << fromPattern(1) << fromPattern(0x00800000) << fromPattern(0x7F7FFFFF)
           << fromPattern(0x7F800000) << fromPattern(0xFF800000) << fromPattern(0x7FC00000);
    // A fixed seed makes the 20000 random patterns the same on every run, so any failure can be
    // reproduced.
    QRandomGenerator random(4711);
    for (int i = 0; i < 20000; ++i)
        values << fromPattern(random.generate());
    // Exponents where terminal values live: roughly 1e-6 to 1e9.
    for (int i = 0; i < 20000; ++i)
        values << fromPattern((random.generate() & 0x807FFFFFu) | quint32(107 + random.bounded(50)) << 23);

    for (const char *locale : {"C", "ru_RU"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (int decimals : {0, 1, 2, 4, 9, 10, 12}) {
            for (float value : values) {
                const QString expected = LocaleFormat::formatSingleByExpansion(value, decimals);
                const QString actual = LocaleFormat::formatSingle(value, decimals);
                if (actual != expected) {
                    quint32 pattern = 0;
                    std::memcpy(&pattern, &value, sizeof pattern);
                    // The failure message gives the value as an 8-digit hex pattern, which can be
                    // fed straight back into fromPattern.
                    QFAIL(qPrintable(QStringLiteral("%1 with %2 places: %3, expected %4")
                                         .arg(pattern, 8, 16, QLatin1Char('0'))
                                         .arg(decimals)
                                         .arg(actual, expected)));
                }
            }
        }
    }
}

void TestFieldScanner::formatByteCount_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    // Zero and negative counts print a bare "0" with no unit. Below 10240 bytes the count is shown
    // in whole bytes. From 10240 on it is shown as KB with one decimal, and from 1048576 on as MB.
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("negative") << qint64(-5) << "0";
    QTest::newRow("one") << qint64(1) << "1 B";
    QTest::newRow("last in bytes") << qint64(10239) << "10239 B";
    QTest::newRow("first in KB") << qint64(10240) << "10.0 KB";
    // 10496 / 1024 = 10.25, and that exact half rounds up to 10.3. 10495 / 1024 is about 10.249,
    // which gives 10.2.
    QTest::newRow("exact half rounds up") << qint64(10496) << "10.3 KB";
    QTest::newRow("just below half") << qint64(10495) << "10.2 KB";
    // 1048575 / 1024 is about 1023.999, which rounds to 1024.0. It still stays in KB, because the
    // unit is chosen from the byte count and not from the rounded figure.
    QTest::newRow("last in KB") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("first in MB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("past 2^31") << qint64(2147483648LL) << "2048.0 MB";
    // No unit larger than MB appears: 5 GiB is shown as 5120.0 MB.
    QTest::newRow("far past 2^32") << qint64(5) * 1073741824LL << "5120.0 MB";
}

void TestFieldScanner::formatByteCount()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FormatByteCount(bytes), text);
}

void TestFieldScanner::formatByteCountCommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(FormatByteCount(10496), QStringLiteral("10,3 KB"));
    QCOMPARE(FormatByteCount(10239), QStringLiteral("10239 B"));
}

// num / den is printed with the given number of decimals, with halves rounded away from zero on
// the exact quotient. For example, 1005 / 1000 = 1.005 gives 1.01, and 9995 / 1000 = 9.995 carries
// over into 10.00.
void TestFieldScanner::ratio_data()
{
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("millivolts") << qint64(12000) << qint64(1000) << 2 << "12.00";
    QTest::newRow("half a hundredth up") << qint64(1005) << qint64(1000) << 2 << "1.01";
    QTest::newRow("negative half away") << qint64(-1005) << qint64(1000) << 2 << "-1.01";
    QTest::newRow("negative to zero no sign") << qint64(-4) << qint64(1000) << 2 << "0.00";
    QTest::newRow("carry into the integer") << qint64(9995) << qint64(1000) << 2 << "10.00";
    QTest::newRow("no decimals") << qint64(5) << qint64(2) << 0 << "3";
    QTest::newRow("min int64") << std::numeric_limits<qint64>::min() << qint64(1) << 0 << "-9223372036854775808";
    QTest::newRow("negative divisor") << qint64(15) << qint64(-10) << 1 << "-1.5";
    const qint64 minimum = std::numeric_limits<qint64>::min();
    const qint64 maximum = std::numeric_limits<qint64>::max();
    QTest::newRow("min by min") << minimum << minimum << 2 << "1.00";
    // The minimum divided by -1 is 2^63, one more than qint64 can hold, and the row expects those
    // digits in full.
    QTest::newRow("min by minus one") << minimum << qint64(-1) << 0 << "9223372036854775808";
    QTest::newRow("one by min rounds to zero") << qint64(1) << minimum << 3 << "0.000";
    // maximum / 2 + 1 is 2^62. Divided by -2^63 this is exactly -0.5.
    QTest::newRow("half by min") << maximum / 2 + 1 << minimum << 1 << "-0.5";
    QTest::newRow("quarter of min by min") << minimum / 4 << minimum << 3 << "0.250";
    QTest::newRow("three quarters of min by min") << -(maximum / 4 * 3) - 1 << minimum << 3 << "0.750";
    QTest::newRow("max by min rounds to one") << maximum << minimum << 2 << "-1.00";
    // (2^63 - 2) / (2^63 - 1) is 1 minus about 1.1e-19, which rounds up to 1 at 18 decimals.
    // Scaling the numerator by 10^18 would not fit in qint64, so this row checks a case where that
    // product would overflow.
    QTest::newRow("max by max minus one") << maximum - 1 << maximum << 18 << "1.000000000000000000";
}

void TestFieldScanner::ratio()
{
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(LocaleFormat::ratio(num, den, decimals), text);
}

void TestFieldScanner::longTimeDropsZone_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    // Qt's long formats end in a time-zone field ("HH:mm:ss t"); it is dropped.
    QTest::newRow("C") << QLocale::c() << "13:04:05";
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << "13:04:05";
    // A 12-hour locale keeps its AM/PM marker. Only the time-zone field is removed.
    QTest::newRow("en_US keeps AM/PM") << QLocale(QLocale::English, QLocale::UnitedStates) << "1:04:05 PM";
}

void TestFieldScanner::longTimeDropsZone()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(LocaleFormat::longTime(QTime(13, 4, 5)), text);
}

void TestFieldScanner::cp1251RoundTrip()
{
    // Every byte value 0..255 is decoded. The result must have one character per byte and must
    // encode back to the same bytes.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = Cp1251::toUnicode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(Cp1251::fromUnicode(text), all);
    // One character per byte, each distinct: nothing merges or vanishes.
    QSet<QChar> distinct(text.begin(), text.end());
    QCOMPARE(distinct.size(), 256);
}

void TestFieldScanner::cp1251KnownLetters()
{
    QCOMPARE(Cp1251::toUnicode(QByteArray("\xC0\xFF\xA8\xB8\xB9\x98\x88")),
             QStringLiteral(u"\u0410\u044F\u0401\u0451\u2116\u0098\u20AC"));
    // The explicit length of 3 keeps the embedded NUL, and it passes through as U+0000.
    QCOMPARE(Cp1251::toUnicode(QByteArray("A\0B", 3)), QStringLiteral(u"A\u0000B"));
    // Characters that the code page cannot hold each become one '?'.
    QCOMPARE(Cp1251::fromUnicode(u"\u00E9\u4E2D"), QByteArray("??"));
    // A null pointer gives an empty string, whatever length is passed.
    QCOMPARE(Cp1251::toUnicode(nullptr, 5), QString());
}

QTEST_GUILESS_MAIN(TestFieldScanner)
#include "tst_fieldscanner.moc"
