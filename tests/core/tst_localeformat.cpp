// The locale formatters keep what they take from the default locale (its
// separator, its time format, the last date's text) from one call to the
// next: they must notice when the default locale changes, hold it still
// under a LocalePin, give a new day its own date, and write the time by hand
// exactly as QLocale writes it.
#include "core/LocaleFormat.h"

#include <QLocale>
#include <QTest>

namespace {

// The reference: the long time format without its zone fields, written by
// QLocale itself.
QString timeByQLocale(const QLocale &locale, const QTime &time)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        withoutZone += ch;
    }
    return locale.toString(time, withoutZone.simplified());
}

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kAmerican(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestLocaleFormat : public QObject
{
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void everyFormatterFollowsTheDefaultLocale();
    void generationChangesWithTheLocaleOnly();
    void pinHoldsTheLocaleUntilItEnds();
    void dateTextFollowsTheDate();
    void timeMatchesQLocaleInEveryLocale();
};

void TestLocaleFormat::everyFormatterFollowsTheDefaultLocale()
{
    const QDate date(2026, 12, 16);
    const QTime time(13, 4, 5);
    // Each formatter first under one locale, then under the other, and back:
    // nothing of the first may stay in what the second gives.
    for (int round = 0; round < 2; ++round) {
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
        QCOMPARE(LocaleFormat::ratio(14950, 1024, 1), QStringLiteral("14.6"));
        QCOMPARE(LocaleFormat::formatSingle(1.5f, 2), QStringLiteral("1.50"));
        QCOMPARE(LocaleFormat::shortDate(date), QLocale::c().toString(date, QLocale::ShortFormat));
        QCOMPARE(LocaleFormat::longTime(time), QStringLiteral("13:04:05"));

        QLocale::setDefault(kRussian);
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char(','));
        QCOMPARE(LocaleFormat::ratio(14950, 1024, 1), QStringLiteral("14,6"));
        QCOMPARE(LocaleFormat::formatSingle(1.5f, 2), QStringLiteral("1,50"));
        QCOMPARE(LocaleFormat::shortDate(date), QStringLiteral("16.12.2026"));
        QCOMPARE(LocaleFormat::longTime(time), QStringLiteral("13:04:05"));

        QLocale::setDefault(kAmerican);
        QCOMPARE(LocaleFormat::shortDate(date), kAmerican.toString(date, QLocale::ShortFormat));
        QCOMPARE(LocaleFormat::longTime(time), QStringLiteral("1:04:05 PM"));
    }
}

void TestLocaleFormat::generationChangesWithTheLocaleOnly()
{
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
        const LocaleFormat::LocalePin pin;
        QCOMPARE(LocaleFormat::ratio(15, 10, 1), QStringLiteral("1.5"));
        // Not done while a pin lives; here it shows that the pin does not
        // look again.
        QLocale::setDefault(kRussian);
        QCOMPARE(LocaleFormat::ratio(15, 10, 1), QStringLiteral("1.5"));
        {
            const LocaleFormat::LocalePin inner;
            QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
        }
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
    }
    QCOMPARE(LocaleFormat::ratio(15, 10, 1), QStringLiteral("1,5"));
    {
        // A new pin looks again, at the first call under it.
        const LocaleFormat::LocalePin pin;
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
        QLocale::setDefault(kRussian);
        QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char('.'));
    }
    QCOMPARE(LocaleFormat::decimalSeparator(), QLatin1Char(','));
}

void TestLocaleFormat::dateTextFollowsTheDate()
{
    QLocale::setDefault(kRussian);
    // The last second of a day, the first of the next, a year later, and
    // the same day again: each call gives its own date's text.
    const QDate days[] = {QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2028, 1, 1), QDate(2027, 1, 1),
                          QDate(2027, 1, 1)};
    for (const QDate &day : days)
        QCOMPARE(LocaleFormat::shortDate(day), kRussian.toString(day, QLocale::ShortFormat));
    QCOMPARE(LocaleFormat::shortDate(QDate(2026, 12, 31)), QStringLiteral("31.12.2026"));
    QCOMPARE(LocaleFormat::shortDate(QDate()), kRussian.toString(QDate(), QLocale::ShortFormat));
    QCOMPARE(LocaleFormat::shortDate(QDate(2026, 12, 31)), QStringLiteral("31.12.2026"));

    // The same day under another locale.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(LocaleFormat::shortDate(QDate(2026, 12, 31)), QLocale::c().toString(QDate(2026, 12, 31), QLocale::ShortFormat));
}

void TestLocaleFormat::timeMatchesQLocaleInEveryLocale()
{
    // Hand-written where the format allows it, QLocale's otherwise (AM/PM,
    // other digits, quoted text): the same text either way.
    const QTime times[] = {QTime(0, 0, 0), QTime(0, 5, 9), QTime(9, 59, 59), QTime(12, 0, 0), QTime(13, 4, 5),
                           QTime(23, 59, 59), QTime()};
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    QVERIFY(locales.size() > 100);
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        for (const QTime &time : times) {
            const QString expected = timeByQLocale(locale, time);
            if (LocaleFormat::longTime(time) != expected)
                QFAIL(qPrintable(locale.name() + QLatin1String(": ") + LocaleFormat::longTime(time)
                                 + QLatin1String(" instead of ") + expected));
        }
    }
}

QTEST_GUILESS_MAIN(TestLocaleFormat)
#include "tst_localeformat.moc"
