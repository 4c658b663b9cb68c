#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Decimal separator, short date and long time of the user's locale, taken
// from a default-constructed QLocale so a test can pin it with
// QLocale::setDefault.
namespace LocaleFormat {
QChar decimalSeparator();
// num / den rounded to `decimals` places, halves away from zero, computed
// exactly in integers ("%1.1f" of n / 1024, "%2.2f" of mV / 1000, ...).
QString ratio(qint64 num, qint64 den, int decimals);
QString shortDate(const QDate &date);
// Hours, minutes and seconds in the locale's long time format, without a
// time zone.
QString longTime(const QTime &time);

// A single-precision number in fixed point with `decimals` places, at most
// 10 significant digits, halves away from zero, the locale's separator;
// exponent notation beyond 10 integer digits; "INF", "-INF", "NAN".
QString formatSingle(float value, int decimals);
// The same from the value's exact decimal expansion, for every value and
// number of places. formatSingle takes a shorter way for the usual values;
// this one is the reference it is checked against.
QString formatSingleByExpansion(float value, int decimals);
} // namespace LocaleFormat
