#include "LocaleFormat.h"

#include <QLocale>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// One piece of a long time format that can be written by hand.
struct TimePart
{
    enum Kind { Literal, Hour, Minute, Second } kind;
    int width; // 1 or 2 digits; Literal: unused
    QString literal;
};

// What the formatters take from the default locale, gathered once for each
// locale they see.
struct LocaleFacts
{
    QLocale locale;
    quint64 generation = 0; // 0: no locale seen yet
    QChar separator;
    QString timeFormat; // the long time format without its zone fields
    // The time format holds only hours, minutes, seconds and literals, and
    // the locale writes ASCII digits: it is written by hand, not by QLocale.
    bool timeByHand = false;
    std::vector<TimePart> timeParts;
    // The last short date asked for: a clock's date changes once a day.
    qint64 dateJulianDay = std::numeric_limits<qint64>::min();
    QString dateText;
};

struct ThreadLocale
{
    LocaleFacts facts;
    int pins = 0;
    bool lookedUnderPin = false; // since the outermost pin was made
};

ThreadLocale &threadLocale()
{
    thread_local ThreadLocale state;
    return state;
}

// Every locale seen, on any thread, gets a number of its own.
std::atomic<quint64> g_lastGeneration{0};

// The locale's long time format without its time-zone fields ("t" runs);
// literals in single quotes are kept as they are.
QString longTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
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

bool isAsciiLetter(QChar ch)
{
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
}

// Splits a time format the way QLocale reads one: a run of a field letter
// is one field of at most two digits (a longer run starts another field),
// and any other character stands for itself. False for what only QLocale
// should write: quotes, AM/PM, milliseconds, any other letter.
bool splitTimeFormat(const QString &format, std::vector<TimePart> &parts)
{
    parts.clear();
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('\''))
            return false;
        if (!isAsciiLetter(ch)) {
            if (parts.empty() || parts.back().kind != TimePart::Literal)
                parts.push_back({TimePart::Literal, 0, QString()});
            parts.back().literal += ch;
            ++i;
            continue;
        }
        TimePart::Kind kind;
        switch (ch.unicode()) {
        case u'h':
        case u'H':
            kind = TimePart::Hour;
            break;
        case u'm':
            kind = TimePart::Minute;
            break;
        case u's':
            kind = TimePart::Second;
            break;
        default:
            return false;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == ch)
            ++run;
        const int width = int(qMin<qsizetype>(run, 2));
        parts.push_back({kind, width, QString()});
        i += width;
    }
    return true;
}

void look(LocaleFacts &facts)
{
    const QLocale locale;
    if (facts.generation != 0 && locale == facts.locale)
        return;
    facts = LocaleFacts();
    facts.locale = locale;
    facts.generation = ++g_lastGeneration;
    const QString point = locale.decimalPoint();
    facts.separator = point.isEmpty() ? QLatin1Char('.') : point.front();
    facts.timeFormat = longTimeFormatWithoutZone(locale);
    facts.timeByHand = locale.zeroDigit() == QLatin1String("0") && splitTimeFormat(facts.timeFormat, facts.timeParts);
}

// The default locale's facts: looked at again on every call, or under a
// LocalePin on the first call only.
LocaleFacts &facts()
{
    ThreadLocale &state = threadLocale();
    if (state.pins == 0 || !state.lookedUnderPin) {
        look(state.facts);
        state.lookedUnderPin = state.pins > 0;
    }
    return state.facts;
}

} // namespace

namespace LocaleFormat {

LocalePin::LocalePin()
{
    // The look waits for the first formatter that needs the locale: a frame
    // without a number to format costs none.
    ThreadLocale &state = threadLocale();
    if (state.pins++ == 0)
        state.lookedUnderPin = false;
}

LocalePin::~LocalePin()
{
    --threadLocale().pins;
}

quint64 localeGeneration()
{
    return facts().generation;
}

QChar decimalSeparator()
{
    return facts().separator;
}

namespace {

// The fraction digits of rest / divisor, one at a time, for any divisor: the
// next digit is 10 * rest / divisor; adding rest ten times modulo the divisor
// keeps every step below it, so a divisor near 2^63 cannot overflow. Leaves
// the remainder in rest.
void longFraction(quint64 &rest, quint64 divisor, int decimals, char16_t *digits)
{
    for (int i = 0; i < decimals; ++i) {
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
        digits[i] = char16_t(u'0' + digit);
        rest = next;
    }
}

constexpr quint64 kTenToThe[] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,
    100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
};

} // namespace

void appendRatio(TextBuilder &out, qint64 num, qint64 den, int decimals)
{
    if (den == 0) {
        out << u'0';
        return;
    }
    decimals = qBound(0, decimals, 18);
    // Magnitudes in unsigned arithmetic, so that the most negative value works
    // as numerator and as divisor.
    const bool negative = (num < 0) != (den < 0);
    const quint64 magnitude = num < 0 ? quint64(0) - quint64(num) : quint64(num);
    const quint64 divisor = den < 0 ? quint64(0) - quint64(den) : quint64(den);

    quint64 whole = magnitude / divisor;
    quint64 rest = magnitude % divisor;
    char16_t fraction[18];
    if (divisor <= (quint64(1) << 32) && decimals <= 9) {
        // The usual divisors (10, 1000, 1024, 2^20): rest * 10^decimals fits
        // 64 bits, so all places come from one division.
        const quint64 scaled = rest * kTenToThe[decimals];
        quint64 places = scaled / divisor;
        rest = scaled % divisor;
        for (int i = decimals - 1; i >= 0; --i) {
            fraction[i] = char16_t(u'0' + places % 10);
            places /= 10;
        }
    } else {
        longFraction(rest, divisor, decimals, fraction);
    }
    // A half or more of the last place rounds away from zero.
    if (rest >= divisor - rest) {
        int i = decimals - 1;
        for (; i >= 0; --i) {
            if (fraction[i] != u'9') {
                ++fraction[i];
                break;
            }
            fraction[i] = u'0';
        }
        if (i < 0)
            ++whole;
    }

    // A value that rounds to zero carries no minus sign.
    bool isZero = whole == 0;
    for (int i = 0; i < decimals && isZero; ++i)
        isZero = fraction[i] == u'0';
    if (negative && !isZero)
        out << u'-';
    out.appendPadded(whole, 1);
    if (decimals > 0) {
        out << decimalSeparator();
        out << QStringView(fraction, decimals);
    }
}

QString ratio(qint64 num, qint64 den, int decimals)
{
    TextBuilder text;
    appendRatio(text, num, den, decimals);
    return text.toString();
}

namespace {

// The date's text as the last call left it, made again for another day.
const QString &cachedShortDate(LocaleFacts &seen, const QDate &date)
{
    if (date.toJulianDay() != seen.dateJulianDay) {
        seen.dateText = seen.locale.toString(date, QLocale::ShortFormat);
        seen.dateJulianDay = date.toJulianDay();
    }
    return seen.dateText;
}

} // namespace

QString shortDate(const QDate &date)
{
    LocaleFacts &seen = facts();
    return date.isValid() ? cachedShortDate(seen, date) : seen.locale.toString(date, QLocale::ShortFormat);
}

void appendShortDate(TextBuilder &out, const QDate &date)
{
    // The kept text is shared, not copied.
    out << QStringView(shortDate(date));
}

void appendLongTime(TextBuilder &out, const QTime &time)
{
    const LocaleFacts &seen = facts();
    if (!seen.timeByHand || !time.isValid()) {
        out << QStringView(seen.locale.toString(time, seen.timeFormat));
        return;
    }
    for (const TimePart &part : seen.timeParts) {
        switch (part.kind) {
        case TimePart::Literal:
            out << QStringView(part.literal);
            break;
        case TimePart::Hour:
            out.appendPadded(quint64(time.hour()), part.width);
            break;
        case TimePart::Minute:
            out.appendPadded(quint64(time.minute()), part.width);
            break;
        case TimePart::Second:
            out.appendPadded(quint64(time.second()), part.width);
            break;
        }
    }
}

QString longTime(const QTime &time)
{
    TextBuilder text;
    appendLongTime(text, time);
    return text.toString();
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

// A single-precision number's fields, unpacked once for both ways of
// writing it: the value is mantissa × 2^exponent2.
struct SingleParts
{
    bool negative = false;
    quint32 mantissa = 0;
    int exponent2 = -149;
};

SingleParts unpackSingle(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SingleParts parts;
    parts.negative = bits >> 31;
    const int biasedExponent = int((bits >> 23) & 0xFF);
    parts.mantissa = bits & 0x7FFFFF;
    if (biasedExponent != 0) {
        parts.mantissa |= 0x800000;
        parts.exponent2 = biasedExponent - 150;
    }
    return parts;
}

QString expansionText(float value, const SingleParts &parts, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = qBound(0, decimals, 60);
    const bool negative = parts.negative;
    const quint32 mantissa = parts.mantissa;
    const int exponent2 = parts.exponent2;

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

constexpr quint64 kPowersOf10[] = {
    1ull,         10ull,         100ull,         1000ull,         10000ull,         100000ull,
    1000000ull,   10000000ull,   100000000ull,   1000000000ull,   10000000000ull,
};

// formatSingle for the values a terminal sends: finite, with at most 10
// places, and small enough that all of them are kept (below
// 10^(10 - decimals)). The value times 10^decimals, rounded half away from
// zero, is mantissa * 10^decimals / 2^shift in 128-bit integers. False when
// the value needs the general expansion.
bool appendSingleQuickly(TextBuilder &out, float value, const SingleParts &parts, int decimals)
{
#ifndef __SIZEOF_INT128__
    // Compilers without a 128-bit integer (MSVC) take the general expansion.
    Q_UNUSED(value)
    Q_UNUSED(decimals)
    Q_UNUSED(out)
    Q_UNUSED(parts)
    return false;
#else
    if (decimals < 0 || decimals > 10 || !std::isfinite(value))
        return false;
    if (std::fabs(double(value)) >= double(kPowersOf10[10 - decimals]))
        return false;
    const bool negative = parts.negative;
    const quint64 mantissa = parts.mantissa;
    // Zero (a common reading) has no exponent worth shifting by.
    const int exponent2 = mantissa == 0 ? 0 : parts.exponent2;
    // Below 10^10, a non-negative exponent leaves the value an integer of at
    // most 34 bits; a negative one down to -127 fits the shift below.
    if (exponent2 < -127)
        return false;

    __extension__ typedef unsigned __int128 Wide;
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
    out << QStringView(buffer, length);
    return true;
#endif
}

} // namespace

QString formatSingleByExpansion(float value, int decimals)
{
    return expansionText(value, unpackSingle(value), decimals);
}

void appendSingle(TextBuilder &out, float value, int decimals)
{
    const SingleParts parts = unpackSingle(value);
    if (!appendSingleQuickly(out, value, parts, decimals))
        out << QStringView(expansionText(value, parts, decimals));
}

QString formatSingle(float value, int decimals)
{
    TextBuilder text;
    appendSingle(text, value, decimals);
    return text.toString();
}

} // namespace LocaleFormat
