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
} // namespace LocaleFormat
