#include "LocaleFormat.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <vector>

namespace LocaleFormat {

QChar decimalSeparator()
{
    // Looked up again only when the default locale changes: asking QLocale
    // for it builds a string each time, and every formatted number needs it.
    thread_local QLocale cachedLocale;
    thread_local QChar cachedSeparator;
    const QLocale locale;
    if (cachedSeparator.isNull() || locale != cachedLocale) {
        cachedLocale = locale;
        const QString point = locale.decimalPoint();
        cachedSeparator = point.isEmpty() ? QLatin1Char('.') : point.front();
    }
    return cachedSeparator;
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

// ---- single-precision numbers ----------------------------------------------

namespace {

// An unsigned integer in base 10^9 limbs, least significant first: just
// enough to write a single-precision number's exact decimal expansion.
class DecimalBig
{
public:
    explicit DecimalBig(quint32 value)
    {
        m_limbs.push_back(value % kBase);
        if (value >= kBase)
            m_limbs.push_back(value / kBase);
    }

    void multiply(quint64 factor)
    {
        quint64 carry = 0;
        for (quint32 &limb : m_limbs) {
            const quint64 product = quint64(limb) * factor + carry;
            limb = quint32(product % kBase);
            carry = product / kBase;
        }
        while (carry) {
            m_limbs.push_back(quint32(carry % kBase));
            carry /= kBase;
        }
    }

    QByteArray digits() const
    {
        QByteArray text = QByteArray::number(m_limbs.back());
        for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it)
            text += QByteArray::number(*it).rightJustified(9, '0');
        return text;
    }

private:
    static constexpr quint32 kBase = 1000000000u;
    std::vector<quint32> m_limbs;
};

// Adds one to the last digit, carrying left; true when the carry ran out of
// digits (all nines), so a leading "1" is needed.
bool incrementDigits(QByteArray &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

constexpr int kSignificantDigits = 10;

// Mantissa of up to 10 significant digits, halves away from zero, trailing
// zeros dropped, then "E" and the power of ten.
QString exponentText(bool negative, QByteArray digits, int exponent10)
{
    if (digits.size() > kSignificantDigits) {
        const bool roundUp = digits[kSignificantDigits] >= '5';
        digits.truncate(kSignificantDigits);
        if (roundUp && incrementDigits(digits)) {
            digits.prepend('1');
            digits.truncate(kSignificantDigits);
            ++exponent10;
        }
    }
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QString text;
    if (negative)
        text += QLatin1Char('-');
    text += QLatin1Char(digits[0]);
    if (digits.size() > 1) {
        text += decimalSeparator();
        text += QLatin1String(digits.mid(1));
    }
    text += QLatin1String(exponent10 < 0 ? "E-" : "E+");
    text += QString::number(std::abs(exponent10));
    return text;
}

} // namespace

QString formatSingleByExpansion(float value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = qBound(0, decimals, 60);

    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 31;
    const int biasedExponent = int((bits >> 23) & 0xFF);
    quint32 mantissa = bits & 0x7FFFFF;
    int exponent2 = -149;
    if (biasedExponent != 0) {
        mantissa |= 0x800000;
        exponent2 = biasedExponent - 150;
    }

    // The exact value is digits × 10^-fractionDigits: mantissa × 2^e, and for
    // a negative e, mantissa × 5^-e / 10^-e.
    QByteArray digits("0");
    int fractionDigits = 0;
    if (mantissa != 0) {
        DecimalBig big(mantissa);
        if (exponent2 >= 0) {
            for (int e = exponent2; e > 0; e -= 30)
                big.multiply(quint64(1) << qMin(e, 30));
        } else {
            fractionDigits = -exponent2;
            for (int e = fractionDigits; e > 0; e -= 13) {
                quint64 factor = 1;
                for (int i = qMin(e, 13); i > 0; --i)
                    factor *= 5;
                big.multiply(factor);
            }
        }
        digits = big.digits();
    }

    const int integerLength = int(digits.size()) - fractionDigits;
    const int exponent10 = integerLength - 1; // place of the leading digit
    if (mantissa != 0 && exponent10 >= kSignificantDigits)
        return exponentText(negative, digits, exponent10);

    // Places kept: the decimals asked for, fewer when the 10 significant
    // digits run out first; the rest is padded with zeros.
    const int kept = mantissa == 0 ? decimals : qMin(decimals, kSignificantDigits - 1 - exponent10);
    QByteArray scaled; // the value × 10^kept, rounded to an integer
    if (fractionDigits <= kept) {
        scaled = digits + QByteArray(kept - fractionDigits, '0');
    } else {
        const int cut = integerLength + kept; // digits that stay
        if (cut < 0) {
            scaled = "0";
        } else {
            const bool roundUp = digits[cut] >= '5';
            scaled = digits.left(cut);
            if (scaled.isEmpty())
                scaled = "0";
            if (roundUp && incrementDigits(scaled))
                scaled.prepend('1');
        }
    }
    if (scaled.size() < kept + 1)
        scaled = QByteArray(kept + 1 - scaled.size(), '0') + scaled;

    QString text;
    // A value that rounds to zero is written without a minus sign.
    if (negative && scaled.count('0') != scaled.size())
        text += QLatin1Char('-');
    text += QLatin1String(scaled.left(scaled.size() - kept));
    if (decimals > 0) {
        text += decimalSeparator();
        text += QLatin1String(scaled.right(kept));
        text += QString(decimals - kept, QLatin1Char('0'));
    }
    return text;
}

namespace {

constexpr quint64 kPowersOf10[] = {
    1ull,         10ull,         100ull,         1000ull,         10000ull,         100000ull,
    1000000ull,   10000000ull,   100000000ull,   1000000000ull,   10000000000ull,
};

// formatSingle for the values a terminal sends: finite, with at most 10
// places, and small enough that all of them are kept (below
// 10^(10 - decimals)). The value times 10^decimals, rounded half away from
// zero, is mantissa * 10^decimals / 2^shift in 128-bit integers. False when
// the value needs the general expansion.
bool formatSingleQuickly(float value, int decimals, QString &text)
{
    if (decimals < 0 || decimals > 10 || !std::isfinite(value))
        return false;
    if (std::fabs(double(value)) >= double(kPowersOf10[10 - decimals]))
        return false;
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 31;
    const int biasedExponent = int((bits >> 23) & 0xFF);
    quint64 mantissa = bits & 0x7FFFFF;
    int exponent2 = -149;
    if (biasedExponent != 0) {
        mantissa |= 0x800000;
        exponent2 = biasedExponent - 150;
    }
    // Below 10^10, a non-negative exponent leaves the value an integer of at
    // most 34 bits; a negative one down to -127 fits the shift below.
    if (exponent2 < -127)
        return false;

    using Wide = unsigned __int128;
    const Wide product = Wide(mantissa) * kPowersOf10[decimals];
    Wide scaled = 0;
    if (exponent2 >= 0) {
        scaled = product << exponent2;
    } else {
        const int shift = -exponent2;
        scaled = product >> shift;
        const Wide rest = product - (scaled << shift);
        if (rest >= Wide(1) << (shift - 1))
            ++scaled;
    }
    // At most 11 digits: the rounding may carry into an eleventh.
    const auto rounded = quint64(scaled);
    const quint64 whole = rounded / kPowersOf10[decimals];
    quint64 fraction = rounded % kPowersOf10[decimals];

    char16_t buffer[32];
    int length = 0;
    if (negative && rounded != 0)
        buffer[length++] = u'-';
    char16_t wholeDigits[20];
    int wholeLength = 0;
    quint64 rest = whole;
    do {
        wholeDigits[wholeLength++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (wholeLength > 0)
        buffer[length++] = wholeDigits[--wholeLength];
    if (decimals > 0) {
        buffer[length++] = decimalSeparator().unicode();
        for (int place = decimals - 1; place >= 0; --place) {
            buffer[length + place] = char16_t(u'0' + fraction % 10);
            fraction /= 10;
        }
        length += decimals;
    }
    text = QString(reinterpret_cast<const QChar *>(buffer), length);
    return true;
}

} // namespace

QString formatSingle(float value, int decimals)
{
    QString text;
    if (formatSingleQuickly(value, decimals, text))
        return text;
    return formatSingleByExpansion(value, decimals);
}

} // namespace LocaleFormat
