#pragma once

#include "core/TextBuilder.h"

#include <QDate>
#include <QString>
#include <QTime>

// Decimal separator, short date and long time of the user's locale, taken
// from a default-constructed QLocale so a test can pin it with
// QLocale::setDefault.
//
// What the formatters need of a locale (separator, time format, the last
// date's text) is kept per thread and gathered again when they see another
// default locale. Seeing it means building a QLocale and comparing it with
// the last one, on every call.
namespace LocaleFormat {

// While one lives, the formatters on its thread look at the default locale
// once, at the first call under the outermost pin, and keep what they saw:
// a received frame is formatted under one look instead of one per number.
// The default locale must not change on that thread while a pin lives.
class LocalePin
{
public:
    LocalePin();
    ~LocalePin();
    LocalePin(const LocalePin &) = delete;
    LocalePin &operator=(const LocalePin &) = delete;
};

// A number of the default locale as the formatters see it now; it differs
// from every earlier one when they see another locale. Text cached by a
// caller stays valid while it stays the same.
quint64 localeGeneration();

QChar decimalSeparator();
// num / den rounded to `decimals` places, halves away from zero, computed
// exactly in integers ("%1.1f" of n / 1024, "%2.2f" of mV / 1000, ...).
QString ratio(qint64 num, qint64 den, int decimals);
void appendRatio(TextBuilder &out, qint64 num, qint64 den, int decimals);
QString shortDate(const QDate &date);
void appendShortDate(TextBuilder &out, const QDate &date);
// Hours, minutes and seconds in the locale's long time format, without a
// time zone.
QString longTime(const QTime &time);
void appendLongTime(TextBuilder &out, const QTime &time);

// A single-precision number in fixed point with `decimals` places, at most
// 10 significant digits, halves away from zero, the locale's separator;
// exponent notation beyond 10 integer digits; "INF", "-INF", "NAN".
QString formatSingle(float value, int decimals);
void appendSingle(TextBuilder &out, float value, int decimals);
// The same from the value's exact decimal expansion, for every value and
// number of places. formatSingle takes a shorter way for the usual values;
// this one is the reference it is checked against.
QString formatSingleByExpansion(float value, int decimals);
} // namespace LocaleFormat
