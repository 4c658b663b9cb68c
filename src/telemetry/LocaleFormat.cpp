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
    if (den < 0) {
        // Keep the divisor positive; the sign travels with the numerator.
        den = -den;
        num = -num;
    }
    decimals = qBound(0, decimals, 18);
    const bool negative = num < 0;
    // Magnitude in unsigned arithmetic, so that the most negative value works too.
    const quint64 magnitude = negative ? quint64(0) - quint64(num) : quint64(num);
    const quint64 divisor = quint64(den);

    quint64 whole = magnitude / divisor;
    quint64 rest = magnitude % divisor;
    QByteArray fraction(decimals, '0');
    for (int i = 0; i < decimals; ++i) {
        // rest < divisor, and the callers divide by small powers of 10 and 2.
        rest *= 10;
        fraction[i] = char('0' + rest / divisor);
        rest %= divisor;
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
