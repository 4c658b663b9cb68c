// The locale formatters keep what they take from the default locale (its
// separator, its time format, the last date's text) from one call to the
// next: they must notice when the default locale changes, hold it still
// under a LocalePin, give a new day its own date, and write the time by hand
// exactly as QLocale writes it. Expected texts are pinned: each table holds
// inputs and the exact strings the window shows for them.
#include "core/LocaleFormat.h"

#include <QLocale>
#include <QTest>

#include <limits>

namespace {

// The two locales switched between: Russian, with a comma separator and day.month.year dates, and
// American, with 12-hour times and month/day/yy dates.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kAmerican(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestLocaleFormat : public QObject
{
    Q_OBJECT
private slots:
    // init() runs before every test function and each of its data rows, so each starts under C
    // whatever the last one set; cleanupTestCase leaves C for anything after.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void everyFormatterFollowsTheDefaultLocale();
    void generationChangesWithTheLocaleOnly();
    void pinHoldsTheLocaleUntilItEnds();
    void dateTextFollowsTheDate();
    void singlePrecisionText_data();
    void singlePrecisionText();
    void longTimeInLocales_data();
    void longTimeInLocales();
    void shortDateInLocales_data();
    void shortDateInLocales();
};

// Two rounds are run so that the second begins straight after American: a value kept from American
// or Russian and not renewed when C is set again fails on the first checks of round two.
void TestLocaleFormat::everyFormatterFollowsTheDefaultLocale()
{
    const QDate date(2026, 12, 16);
    const QTime time(13, 4, 5);
    // Each formatter first under one locale, then under the other, and back:
    // nothing of the first may stay in what the second gives.
    for (int round = 0; round < 2; ++round) {
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
        // 14950 / 1024 = 14.599..., one place gives 14.6.
        QCOMPARE(LocaleFormat::ratio(14950, 1024, 1), QStringLiteral("14.6"));
        QCOMPARE(LocaleFormat::formatSingle(1.5f, 2), QStringLiteral("1.50"));
        QCOMPARE(LocaleFormat::shortDate(date), QStringLiteral("16 Dec 2026"));
        // C and Russian both write 24-hour hh:mm:ss; American drops the hour's leading zero and
        // adds PM.
        QCOMPARE(LocaleFormat::longTime(time), QStringLiteral("13:04:05"));

        QLocale::setDefault(kRussian);
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char(','));
        QCOMPARE(LocaleFormat::ratio(14950, 1024, 1), QStringLiteral("14,6"));
        QCOMPARE(LocaleFormat::formatSingle(1.5f, 2), QStringLiteral("1,50"));
        QCOMPARE(LocaleFormat::shortDate(date), QStringLiteral("16.12.2026"));
        QCOMPARE(LocaleFormat::longTime(time), QStringLiteral("13:04:05"));

        QLocale::setDefault(kAmerican);
        QCOMPARE(LocaleFormat::shortDate(date), QStringLiteral("12/16/26"));
        QCOMPARE(LocaleFormat::longTime(time), QStringLiteral("1:04:05 PM"));
    }
}

void TestLocaleFormat::generationChangesWithTheLocaleOnly()
{
    // Reading the generation twice, or setting the same locale again, changes nothing; any real
    // change gives a new value, even a return to an earlier locale, so text cached under one
    // generation is never taken as current under another.
    const quint64 c = LocaleFormat::localeGeneration();
    QCOMPARE(LocaleFormat::localeGeneration(), c);
    // The same locale set again is no change.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(LocaleFormat::localeGeneration(), c);

    QLocale::setDefault(kRussian);
    const quint64 russian = LocaleFormat::localeGeneration();
    QVERIFY(russian != c);
    QLocale::setDefault(QLocale::c());
    const quint64 cAgain = LocaleFormat::localeGeneration();
    // Back to an earlier locale is still a change for text cached meanwhile.
    QVERIFY(cAgain != russian);
    QVERIFY(cAgain != c);
}

void TestLocaleFormat::pinHoldsTheLocaleUntilItEnds()
{
    {
        // Under a pin the first call reads the locale and later calls reuse it, even after
        // setDefault; here 15 / 10 to one place stays "1.5" after Russian is set.
        const LocaleFormat::LocalePin pin;
        QCOMPARE(LocaleFormat::ratio(15, 10, 1), QStringLiteral("1.5"));
        // Not done while a pin lives; here it shows that the pin does not
        // look again.
        QLocale::setDefault(kRussian);
        QCOMPARE(LocaleFormat::ratio(15, 10, 1), QStringLiteral("1.5"));
        {
            // An inner pin does not read again either, and leaving it keeps the outer pin's
            // locale.
            const LocaleFormat::LocalePin inner;
            QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
        }
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
    }
    // With the last pin gone the next call sees Russian, so "1,5".
    QCOMPARE(LocaleFormat::ratio(15, 10, 1), QStringLiteral("1,5"));
    {
        // A new pin looks again, at the first call under it.
        const LocaleFormat::LocalePin pin;
        // The pin reads at its first call, not when it is made: C set after the pin was made is
        // what the first call sees, and the Russian set after that is not.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
        QLocale::setDefault(kRussian);
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
    }
    // Out of the pin, Russian is seen again.
    QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char(','));
}

void TestLocaleFormat::dateTextFollowsTheDate()
{
    // The dates run from the last day of a year to the next, a year on, back, the same day twice
    // over, an invalid date and back to the first: the last date's text may be reused only for
    // that same date, and an invalid date gives an empty text without spoiling what follows.
    QLocale::setDefault(kRussian);
    // The last second of a day, the first of the next, a year later, and
    // the same day again: each call gives its own date's text.
    struct Day
    {
        QDate date;
        const char *text;
    };
    const Day days[] = {{QDate(2026, 12, 31), "31.12.2026"}, {QDate(2027, 1, 1), "01.01.2027"},
                        {QDate(2028, 1, 1), "01.01.2028"},   {QDate(2027, 1, 1), "01.01.2027"},
                        {QDate(2027, 1, 1), "01.01.2027"},   {QDate(), ""},
                        {QDate(2026, 12, 31), "31.12.2026"}};
    for (const Day &day : days)
        QCOMPARE(LocaleFormat::shortDate(day.date), QString::fromLatin1(day.text));

    // The same day under another locale.
    QLocale::setDefault(QLocale::c());
    // The same date under C gives C's text, so what is kept from the last date follows the locale
    // as well.
    QCOMPARE(LocaleFormat::shortDate(QDate(2026, 12, 31)), QStringLiteral("31 Dec 2026"));
}

void TestLocaleFormat::singlePrecisionText_data()
{
    // Inputs are hexadecimal float literals, so each row holds the exact float meant. 0x1p-3 is
    // exactly 0.125 and goes away from zero to 0.13; 0x1.566666p+1 is the float nearest 2.675 but
    // just below it, so 2.67.
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // The quick way (finite, up to 10 places, below 10^(10 - places)) and the
    // general expansion (everything else), halves away from zero.
    QTest::newRow("1.5") << float(0x1.8p+0) << 2 << QStringLiteral("1.50");
    QTest::newRow("0") << float(0x0p+0) << 3 << QStringLiteral("0.000");
    // A result that rounds to zero prints no minus: -0 gives "0.0", and about -0.001 gives "0.00".
    QTest::newRow("-0") << float(-0x0p+0) << 1 << QStringLiteral("0.0");
    QTest::newRow("0.125 half up") << float(0x1p-3) << 2 << QStringLiteral("0.13");
    QTest::newRow("-0.125 half away") << float(-0x1p-3) << 2 << QStringLiteral("-0.13");
    QTest::newRow("2.675 below half") << float(0x1.566666p+1) << 2 << QStringLiteral("2.67");
    QTest::newRow("tiny negative to zero") << float(-0x1.0624dep-10) << 2 << QStringLiteral("0.00");
    // The float nearest 0.1 is 0.100000001490116..., so ten places give 0.1000000015; the nearest
    // to 1/3 is 0.3333333433..., six places 0.333333.
    QTest::newRow("0.1 ten places") << float(0x1.99999ap-4) << 10 << QStringLiteral("0.1000000015");
    QTest::newRow("1/3 six places") << float(0x1.555556p-2) << 6 << QStringLiteral("0.333333");
    // 2.5 to no places goes away from zero to 3, and -2.5 to -3.
    QTest::newRow("no places") << float(0x1.4p+1) << 0 << QStringLiteral("3");
    QTest::newRow("no places negative") << float(-0x1.4p+1) << 0 << QStringLiteral("-3");
    // 2^24 = 16777216 exactly. 2^33 = 8589934592 is past 10^9, the limit for one place, so it
    // takes the general expansion.
    QTest::newRow("large integer") << float(0x1p+24) << 0 << QStringLiteral("16777216");
    QTest::newRow("2^33") << float(0x1p+33) << 1 << QStringLiteral("8589934592.0");
    // 9999998976 still prints in full; 0x1.2a05f2p+33 is exactly 10^10, the first value shown with
    // an exponent. Exponent texts keep at most ten significant digits and drop trailing zeros:
    // 1E+10, and 3.402823466E+38 for the largest float.
    QTest::newRow("ten integer digits") << float(0x1.2a05fp+33) << 2 << QStringLiteral("9999998976.00");
    QTest::newRow("exponent") << float(0x1.2a05f2p+33) << 2 << QStringLiteral("1E+10");
    QTest::newRow("exponent large") << float(0x1.fffffep+127) << 2 << QStringLiteral("3.402823466E+38");
    QTest::newRow("exponent negative") << float(-0x1.1f71fap+40) << 3 << QStringLiteral("-1.234567823E+12");
    // 2^-149 is about 1.40129846e-45: two places give 0.00, fifty give 44 zeros and 140130, the
    // last digit rounded. 2^-126 (about 1.1754944e-38) gives 37 zeros and 118, and 2^-127 (about
    // 5.8774718e-39) gives 38 zeros and 5877472.
    QTest::newRow("smallest denormal") << float(0x1p-149) << 2 << QStringLiteral("0.00");
    QTest::newRow("smallest denormal all digits") << float(0x1p-149) << 50 << QStringLiteral("0.00000000000000000000000000000000000000000000140130");
    QTest::newRow("smallest normal") << float(0x1p-126) << 40 << QStringLiteral("0.0000000000000000000000000000000000000118");
    QTest::newRow("below 2^-127") << float(0x1p-127) << 45 << QStringLiteral("0.000000000000000000000000000000000000005877472");
    // Twelve places is past the quick way's ten, so 1.25 goes through the general expansion.
    QTest::newRow("more than ten places") << float(0x1.4p+0) << 12 << QStringLiteral("1.250000000000");
    // NaN and the infinities print as upper-case words, with a minus only for minus infinity.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 2 << QStringLiteral("NAN");
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 2 << QStringLiteral("INF");
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity() << 2 << QStringLiteral("-INF");
    QTest::newRow("gas reading") << float(0x1p+0) << 4 << QStringLiteral("1.0000");
    QTest::newRow("reefer") << float(0x1.4p+4) << 2 << QStringLiteral("20.00");
    // About 9.9999 rounds up into a new integer digit, giving 10.00.
    QTest::newRow("carry into new digit") << float(0x1.3fff2ep+3) << 2 << QStringLiteral("10.00");
    // The float is exactly 99999.9921875, so four places give 99999.9922.
    QTest::newRow("carry near limit") << float(0x1.869ffep+16) << 4 << QStringLiteral("99999.9922");
}

void TestLocaleFormat::singlePrecisionText()
{
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // Both paths must give the same text for every row, whichever one formatSingle takes for it.
    QCOMPARE(LocaleFormat::formatSingle(value, decimals), text);
    QCOMPARE(LocaleFormat::formatSingleByExpansion(value, decimals), text);
    // Appended after what the builder holds, nothing else changed.
    TextBuilder appended;
    appended << QLatin1String("T=");
    // appendSingle must add just the number after what the builder holds.
    LocaleFormat::appendSingle(appended, value, decimals);
    QCOMPARE(appended.toString(), QLatin1String("T=") + text);

    // The Russian separator, the same digits.
    QLocale::setDefault(kRussian);
    QString russian = text;
    russian.replace(QLatin1Char('.'), QLatin1Char(','));
    QCOMPARE(LocaleFormat::formatSingle(value, decimals), russian);
}

void TestLocaleFormat::longTimeInLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // Hand-written where the format allows it, QLocale's otherwise (AM/PM,
    // other digits, words); the zone's field and the blank before it left out.
    QTest::addRow("C 00:00:00") << QStringLiteral("C") << QTime(0, 0, 0) << QStringLiteral(u"00:00:00");
    QTest::addRow("C 00:05:09") << QStringLiteral("C") << QTime(0, 5, 9) << QStringLiteral(u"00:05:09");
    QTest::addRow("C 12:00:00") << QStringLiteral("C") << QTime(12, 0, 0) << QStringLiteral(u"12:00:00");
    QTest::addRow("C 13:04:05") << QStringLiteral("C") << QTime(13, 4, 5) << QStringLiteral(u"13:04:05");
    QTest::addRow("C 23:59:59") << QStringLiteral("C") << QTime(23, 59, 59) << QStringLiteral(u"23:59:59");
    QTest::addRow("ru_RU 00:00:00") << QStringLiteral("ru_RU") << QTime(0, 0, 0) << QStringLiteral(u"00:00:00");
    QTest::addRow("ru_RU 00:05:09") << QStringLiteral("ru_RU") << QTime(0, 5, 9) << QStringLiteral(u"00:05:09");
    QTest::addRow("ru_RU 12:00:00") << QStringLiteral("ru_RU") << QTime(12, 0, 0) << QStringLiteral(u"12:00:00");
    QTest::addRow("ru_RU 13:04:05") << QStringLiteral("ru_RU") << QTime(13, 4, 5) << QStringLiteral(u"13:04:05");
    QTest::addRow("ru_RU 23:59:59") << QStringLiteral("ru_RU") << QTime(23, 59, 59) << QStringLiteral(u"23:59:59");
    // In en_US, midnight is 12 AM, noon 12 PM, and hours after noon lose the leading zero, so
    // 13:04:05 is "1:04:05 PM".
    QTest::addRow("en_US 00:00:00") << QStringLiteral("en_US") << QTime(0, 0, 0) << QStringLiteral(u"12:00:00 AM");
    QTest::addRow("en_US 00:05:09") << QStringLiteral("en_US") << QTime(0, 5, 9) << QStringLiteral(u"12:05:09 AM");
    QTest::addRow("en_US 12:00:00") << QStringLiteral("en_US") << QTime(12, 0, 0) << QStringLiteral(u"12:00:00 PM");
    QTest::addRow("en_US 13:04:05") << QStringLiteral("en_US") << QTime(13, 4, 5) << QStringLiteral(u"1:04:05 PM");
    QTest::addRow("en_US 23:59:59") << QStringLiteral("en_US") << QTime(23, 59, 59) << QStringLiteral(u"11:59:59 PM");
    QTest::addRow("de_DE 00:00:00") << QStringLiteral("de_DE") << QTime(0, 0, 0) << QStringLiteral(u"00:00:00");
    QTest::addRow("de_DE 00:05:09") << QStringLiteral("de_DE") << QTime(0, 5, 9) << QStringLiteral(u"00:05:09");
    QTest::addRow("de_DE 12:00:00") << QStringLiteral("de_DE") << QTime(12, 0, 0) << QStringLiteral(u"12:00:00");
    QTest::addRow("de_DE 13:04:05") << QStringLiteral("de_DE") << QTime(13, 4, 5) << QStringLiteral(u"13:04:05");
    QTest::addRow("de_DE 23:59:59") << QStringLiteral("de_DE") << QTime(23, 59, 59) << QStringLiteral(u"23:59:59");
    QTest::addRow("ar_EG 00:00:00") << QStringLiteral("ar_EG") << QTime(0, 0, 0) << QStringLiteral(u"\u0661\u0662:\u0660\u0660:\u0660\u0660 \u0635");
    QTest::addRow("ar_EG 00:05:09") << QStringLiteral("ar_EG") << QTime(0, 5, 9) << QStringLiteral(u"\u0661\u0662:\u0660\u0665:\u0660\u0669 \u0635");
    QTest::addRow("ar_EG 12:00:00") << QStringLiteral("ar_EG") << QTime(12, 0, 0) << QStringLiteral(u"\u0661\u0662:\u0660\u0660:\u0660\u0660 \u0645");
    QTest::addRow("ar_EG 13:04:05") << QStringLiteral("ar_EG") << QTime(13, 4, 5) << QStringLiteral(u"\u0661:\u0660\u0664:\u0660\u0665 \u0645");
    QTest::addRow("ar_EG 23:59:59") << QStringLiteral("ar_EG") << QTime(23, 59, 59) << QStringLiteral(u"\u0661\u0661:\u0665\u0669:\u0665\u0669 \u0645");
    QTest::addRow("fa_IR 00:00:00") << QStringLiteral("fa_IR") << QTime(0, 0, 0) << QStringLiteral(u"\u06F0:\u06F0\u06F0:\u06F0\u06F0 ()");
    QTest::addRow("fa_IR 00:05:09") << QStringLiteral("fa_IR") << QTime(0, 5, 9) << QStringLiteral(u"\u06F0:\u06F0\u06F5:\u06F0\u06F9 ()");
    QTest::addRow("fa_IR 12:00:00") << QStringLiteral("fa_IR") << QTime(12, 0, 0) << QStringLiteral(u"\u06F1\u06F2:\u06F0\u06F0:\u06F0\u06F0 ()");
    QTest::addRow("fa_IR 13:04:05") << QStringLiteral("fa_IR") << QTime(13, 4, 5) << QStringLiteral(u"\u06F1\u06F3:\u06F0\u06F4:\u06F0\u06F5 ()");
    QTest::addRow("fa_IR 23:59:59") << QStringLiteral("fa_IR") << QTime(23, 59, 59) << QStringLiteral(u"\u06F2\u06F3:\u06F5\u06F9:\u06F5\u06F9 ()");
    QTest::addRow("zh_CN 00:00:00") << QStringLiteral("zh_CN") << QTime(0, 0, 0) << QStringLiteral(u"00:00:00");
    QTest::addRow("zh_CN 00:05:09") << QStringLiteral("zh_CN") << QTime(0, 5, 9) << QStringLiteral(u"00:05:09");
    QTest::addRow("zh_CN 12:00:00") << QStringLiteral("zh_CN") << QTime(12, 0, 0) << QStringLiteral(u"12:00:00");
    QTest::addRow("zh_CN 13:04:05") << QStringLiteral("zh_CN") << QTime(13, 4, 5) << QStringLiteral(u"13:04:05");
    QTest::addRow("zh_CN 23:59:59") << QStringLiteral("zh_CN") << QTime(23, 59, 59) << QStringLiteral(u"23:59:59");
    QTest::addRow("ko_KR 00:00:00") << QStringLiteral("ko_KR") << QTime(0, 0, 0) << QStringLiteral(u"\uC624\uC804 12\uC2DC 0\uBD84 0\uCD08");
    QTest::addRow("ko_KR 00:05:09") << QStringLiteral("ko_KR") << QTime(0, 5, 9) << QStringLiteral(u"\uC624\uC804 12\uC2DC 5\uBD84 9\uCD08");
    QTest::addRow("ko_KR 12:00:00") << QStringLiteral("ko_KR") << QTime(12, 0, 0) << QStringLiteral(u"\uC624\uD6C4 12\uC2DC 0\uBD84 0\uCD08");
    QTest::addRow("ko_KR 13:04:05") << QStringLiteral("ko_KR") << QTime(13, 4, 5) << QStringLiteral(u"\uC624\uD6C4 1\uC2DC 4\uBD84 5\uCD08");
    QTest::addRow("ko_KR 23:59:59") << QStringLiteral("ko_KR") << QTime(23, 59, 59) << QStringLiteral(u"\uC624\uD6C4 11\uC2DC 59\uBD84 59\uCD08");
    // In bg_BG the hour has no leading zero, so midnight is "0:00:00", with a suffix after a
    // blank.
    QTest::addRow("bg_BG 00:00:00") << QStringLiteral("bg_BG") << QTime(0, 0, 0) << QStringLiteral(u"0:00:00 \u0447.");
    QTest::addRow("bg_BG 00:05:09") << QStringLiteral("bg_BG") << QTime(0, 5, 9) << QStringLiteral(u"0:05:09 \u0447.");
    QTest::addRow("bg_BG 12:00:00") << QStringLiteral("bg_BG") << QTime(12, 0, 0) << QStringLiteral(u"12:00:00 \u0447.");
    QTest::addRow("bg_BG 13:04:05") << QStringLiteral("bg_BG") << QTime(13, 4, 5) << QStringLiteral(u"13:04:05 \u0447.");
    QTest::addRow("bg_BG 23:59:59") << QStringLiteral("bg_BG") << QTime(23, 59, 59) << QStringLiteral(u"23:59:59 \u0447.");
}

void TestLocaleFormat::longTimeInLocales()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(LocaleFormat::longTime(time), text);
    // An invalid time gives an empty text in every locale, checked right after a valid one.
    QCOMPARE(LocaleFormat::longTime(QTime()), QString());
}

void TestLocaleFormat::shortDateInLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // Pinned forms: C writes an unpadded day, a month abbreviation and a four-digit year; ru_RU
    // pads day and month with a four-digit year; en_US is unpadded with a two-digit year; de_DE
    // pads with a two-digit year; zh_CN puts the year first with unpadded month and day; ko_KR
    // puts a two-digit year first; bg_BG pads only the month and adds a suffix.
    QTest::addRow("C 2026-12-16") << QStringLiteral("C") << QDate(2026, 12, 16) << QStringLiteral(u"16 Dec 2026");
    QTest::addRow("C 2026-12-31") << QStringLiteral("C") << QDate(2026, 12, 31) << QStringLiteral(u"31 Dec 2026");
    QTest::addRow("C 2027-01-01") << QStringLiteral("C") << QDate(2027, 1, 1) << QStringLiteral(u"1 Jan 2027");
    QTest::addRow("C 2028-01-01") << QStringLiteral("C") << QDate(2028, 1, 1) << QStringLiteral(u"1 Jan 2028");
    QTest::addRow("ru_RU 2026-12-16") << QStringLiteral("ru_RU") << QDate(2026, 12, 16) << QStringLiteral(u"16.12.2026");
    QTest::addRow("ru_RU 2026-12-31") << QStringLiteral("ru_RU") << QDate(2026, 12, 31) << QStringLiteral(u"31.12.2026");
    QTest::addRow("ru_RU 2027-01-01") << QStringLiteral("ru_RU") << QDate(2027, 1, 1) << QStringLiteral(u"01.01.2027");
    QTest::addRow("ru_RU 2028-01-01") << QStringLiteral("ru_RU") << QDate(2028, 1, 1) << QStringLiteral(u"01.01.2028");
    QTest::addRow("en_US 2026-12-16") << QStringLiteral("en_US") << QDate(2026, 12, 16) << QStringLiteral(u"12/16/26");
    QTest::addRow("en_US 2026-12-31") << QStringLiteral("en_US") << QDate(2026, 12, 31) << QStringLiteral(u"12/31/26");
    QTest::addRow("en_US 2027-01-01") << QStringLiteral("en_US") << QDate(2027, 1, 1) << QStringLiteral(u"1/1/27");
    QTest::addRow("en_US 2028-01-01") << QStringLiteral("en_US") << QDate(2028, 1, 1) << QStringLiteral(u"1/1/28");
    QTest::addRow("de_DE 2026-12-16") << QStringLiteral("de_DE") << QDate(2026, 12, 16) << QStringLiteral(u"16.12.26");
    QTest::addRow("de_DE 2026-12-31") << QStringLiteral("de_DE") << QDate(2026, 12, 31) << QStringLiteral(u"31.12.26");
    QTest::addRow("de_DE 2027-01-01") << QStringLiteral("de_DE") << QDate(2027, 1, 1) << QStringLiteral(u"01.01.27");
    QTest::addRow("de_DE 2028-01-01") << QStringLiteral("de_DE") << QDate(2028, 1, 1) << QStringLiteral(u"01.01.28");
    QTest::addRow("ar_EG 2026-12-16") << QStringLiteral("ar_EG") << QDate(2026, 12, 16) << QStringLiteral(u"\u0661\u0666\u200F/\u0661\u0662\u200F/\u0662\u0660\u0662\u0666");
    QTest::addRow("ar_EG 2026-12-31") << QStringLiteral("ar_EG") << QDate(2026, 12, 31) << QStringLiteral(u"\u0663\u0661\u200F/\u0661\u0662\u200F/\u0662\u0660\u0662\u0666");
    QTest::addRow("ar_EG 2027-01-01") << QStringLiteral("ar_EG") << QDate(2027, 1, 1) << QStringLiteral(u"\u0661\u200F/\u0661\u200F/\u0662\u0660\u0662\u0667");
    QTest::addRow("ar_EG 2028-01-01") << QStringLiteral("ar_EG") << QDate(2028, 1, 1) << QStringLiteral(u"\u0661\u200F/\u0661\u200F/\u0662\u0660\u0662\u0668");
    QTest::addRow("fa_IR 2026-12-16") << QStringLiteral("fa_IR") << QDate(2026, 12, 16) << QStringLiteral(u"\u06F2\u06F0\u06F2\u06F6/\u06F1\u06F2/\u06F1\u06F6");
    QTest::addRow("fa_IR 2026-12-31") << QStringLiteral("fa_IR") << QDate(2026, 12, 31) << QStringLiteral(u"\u06F2\u06F0\u06F2\u06F6/\u06F1\u06F2/\u06F3\u06F1");
    QTest::addRow("fa_IR 2027-01-01") << QStringLiteral("fa_IR") << QDate(2027, 1, 1) << QStringLiteral(u"\u06F2\u06F0\u06F2\u06F7/\u06F1/\u06F1");
    QTest::addRow("fa_IR 2028-01-01") << QStringLiteral("fa_IR") << QDate(2028, 1, 1) << QStringLiteral(u"\u06F2\u06F0\u06F2\u06F8/\u06F1/\u06F1");
    QTest::addRow("zh_CN 2026-12-16") << QStringLiteral("zh_CN") << QDate(2026, 12, 16) << QStringLiteral(u"2026/12/16");
    QTest::addRow("zh_CN 2026-12-31") << QStringLiteral("zh_CN") << QDate(2026, 12, 31) << QStringLiteral(u"2026/12/31");
    QTest::addRow("zh_CN 2027-01-01") << QStringLiteral("zh_CN") << QDate(2027, 1, 1) << QStringLiteral(u"2027/1/1");
    QTest::addRow("zh_CN 2028-01-01") << QStringLiteral("zh_CN") << QDate(2028, 1, 1) << QStringLiteral(u"2028/1/1");
    QTest::addRow("ko_KR 2026-12-16") << QStringLiteral("ko_KR") << QDate(2026, 12, 16) << QStringLiteral(u"26. 12. 16.");
    QTest::addRow("ko_KR 2026-12-31") << QStringLiteral("ko_KR") << QDate(2026, 12, 31) << QStringLiteral(u"26. 12. 31.");
    QTest::addRow("ko_KR 2027-01-01") << QStringLiteral("ko_KR") << QDate(2027, 1, 1) << QStringLiteral(u"27. 1. 1.");
    QTest::addRow("ko_KR 2028-01-01") << QStringLiteral("ko_KR") << QDate(2028, 1, 1) << QStringLiteral(u"28. 1. 1.");
    QTest::addRow("bg_BG 2026-12-16") << QStringLiteral("bg_BG") << QDate(2026, 12, 16) << QStringLiteral(u"16.12.26 \u0433.");
    QTest::addRow("bg_BG 2026-12-31") << QStringLiteral("bg_BG") << QDate(2026, 12, 31) << QStringLiteral(u"31.12.26 \u0433.");
    QTest::addRow("bg_BG 2027-01-01") << QStringLiteral("bg_BG") << QDate(2027, 1, 1) << QStringLiteral(u"1.01.27 \u0433.");
    QTest::addRow("bg_BG 2028-01-01") << QStringLiteral("bg_BG") << QDate(2028, 1, 1) << QStringLiteral(u"1.01.28 \u0433.");
}

void TestLocaleFormat::shortDateInLocales()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(LocaleFormat::shortDate(date), text);
    // An invalid date gives an empty text in every locale.
    QCOMPARE(LocaleFormat::shortDate(QDate()), QString());
}

// Runs with a QCoreApplication only; none of the formatters here needs a window.
QTEST_GUILESS_MAIN(TestLocaleFormat)
#include "tst_localeformat.moc"
