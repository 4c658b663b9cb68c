#include "LocaleFormat.h"

#include <QLocale>

namespace LocaleFormat {

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString ratio(qint64 num, qint64 den, int decimals)
{
    if (den == 0)
        return QStringLiteral("0");
    decimals = qBound(0, decimals, 18);
    // Magnitudes in unsigned arithmetic, so that the most negative value works
    // as numerator and as divisor.
    const bool negative = (num < 0) != (den < 0);
    const quint64 magnitude = num < 0 ? quint64(0) - quint64(num) : quint64(num);
    const quint64 divisor = den < 0 ? quint64(0) - quint64(den) : quint64(den);

    quint64 whole = magnitude / divisor;
    quint64 rest = magnitude % divisor;
    QByteArray fraction(decimals, '0');
    for (int i = 0; i < decimals; ++i) {
        // The next digit is 10 * rest / divisor; adding rest ten times modulo
        // the divisor keeps every step below the divisor, so a divisor near
        // 2^63 cannot overflow.
        int digit = 0;
        quint64 next = 0;
        for (int k = 0; k < 10; ++k) {
            if (next >= divisor - rest) {
                next -= divisor - rest;
                ++digit;
            } else {
                next += rest;
            }
        }
        fraction[i] = char('0' + digit);
        rest = next;
    }
    // A half or more of the last place rounds away from zero.
    if (rest >= divisor - rest) {
        int i = decimals - 1;
        for (; i >= 0; --i) {
            if (fraction[i] != '9') {
                ++fraction[i];
                break;
            }
            fraction[i] = '0';
        }
        if (i < 0)
            ++whole;
    }

    // A value that rounds to zero carries no minus sign.
    const bool isZero = whole == 0 && fraction.count('0') == fraction.size();
    QString text;
    if (negative && !isZero)
        text += QLatin1Char('-');
    text += QString::number(whole);
    if (decimals > 0) {
        text += decimalSeparator();
        text += QLatin1String(fraction);
    }
    return text;
}

QString shortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

namespace {

// The locale's long time format without its time-zone fields ("t" runs);
// literals in single quotes are kept as they are.
QString longTimeFormatWithoutZone()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        result += ch;
    }
    return result.simplified();
}

} // namespace

QString longTime(const QTime &time)
{
    return QLocale().toString(time, longTimeFormatWithoutZone());
}

} // namespace LocaleFormat
