#include "FieldScanner.h"

#include "core/LocaleFormat.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

ConversionError::ConversionError(const QString &field)
    : std::runtime_error("field is not an integer"), m_field(field)
{
}

namespace {

int digitValue(QChar ch, int base)
{
    const char16_t c = ch.unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9')
        digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
        digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        digit = c - u'A' + 10;
    return digit < base ? digit : -1;
}

template <typename T>
bool parseTerminalInt(QStringView text, T &value)
{
    using Magnitude = std::make_unsigned_t<T>;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < size && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < size && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i == size)
        return false;

    // The magnitude may reach |min|, one more than max.
    const Magnitude limit = Magnitude(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    Magnitude magnitude = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
        if (magnitude > (limit - Magnitude(digit)) / Magnitude(base))
            return false;
        magnitude = magnitude * Magnitude(base) + Magnitude(digit);
    }
    value = negative ? static_cast<T>(Magnitude(0) - magnitude) : static_cast<T>(magnitude);
    return true;
}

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
        text += LocaleFormat::decimalSeparator();
        text += QLatin1String(digits.mid(1));
    }
    text += QLatin1String(exponent10 < 0 ? "E-" : "E+");
    text += QString::number(std::abs(exponent10));
    return text;
}

} // namespace

bool parseTerminalInt32(QStringView text, qint32 &value)
{
    return parseTerminalInt(text, value);
}

bool parseTerminalInt64(QStringView text, qint64 &value)
{
    return parseTerminalInt(text, value);
}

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
        text += LocaleFormat::decimalSeparator();
        text += QLatin1String(scaled.right(kept));
        text += QString(decimals - kept, QLatin1Char('0'));
    }
    return text;
}

namespace {

// The locale's decimal separator, looked up again only when the default
// locale changes: asking QLocale for it builds a string each time.
QChar currentDecimalSeparator()
{
    thread_local QLocale cachedLocale;
    thread_local QChar cachedSeparator;
    const QLocale locale;
    if (cachedSeparator.isNull() || locale != cachedLocale) {
        cachedLocale = locale;
        cachedSeparator = LocaleFormat::decimalSeparator();
    }
    return cachedSeparator;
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
        buffer[length++] = currentDecimalSeparator().unicode();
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

QString FormatByteCount(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0");
    if (bytes < 10240)
        return QString::number(bytes) + QLatin1String(" B");
    if (bytes < 1048576)
        return LocaleFormat::ratio(bytes, 1024, 1) + QLatin1String(" KB");
    return LocaleFormat::ratio(bytes, 1048576, 1) + QLatin1String(" MB");
}

FieldScanner::FieldScanner(const QString &text) : m_text(text) {}

QChar FieldScanner::at(int position) const
{
    if (position < 1 || position > m_text.size())
        return QChar();
    return m_text.at(position - 1);
}

bool FieldScanner::foundAt(qsizetype index, qsizetype tagLength)
{
    if (index < 0)
        return false;
    m_cursor = int(index + tagLength) + 1;
    m_lastTag = m_text.mid(index, tagLength);
    return true;
}

bool FieldScanner::FindTag(QStringView tag)
{
    if (tag.isEmpty())
        return false;
    return foundAt(m_text.indexOf(tag), tag.size());
}

bool FieldScanner::FindTag(QLatin1String tag)
{
    if (tag.isEmpty())
        return false;
    return foundAt(m_text.indexOf(tag), tag.size());
}

void FieldScanner::takeTagAt(qsizetype index, const QString &tag)
{
    m_cursor = int(index + tag.size()) + 1;
    m_lastTag = tag;
}

QStringView FieldScanner::readFieldView(QChar delimiter)
{
    const int length = int(m_text.size());
    const int start = qMax(m_cursor, 1);
    if (start > length) {
        m_cursor = length + 1;
        return QStringView();
    }
    const qsizetype found = m_text.indexOf(delimiter, start - 1);
    if (found >= 0) {
        m_cursor = int(found) + 2;
        return QStringView(m_text).mid(start - 1, found - (start - 1));
    }
    // No delimiter: up to, not including, the text's last character (in a
    // frame, the line feed).
    m_cursor = length + 1;
    return QStringView(m_text).mid(start - 1, length - start);
}

QString FieldScanner::ReadField(QChar delimiter)
{
    return readFieldView(delimiter).toString();
}

qint32 FieldScanner::ReadIntField(QChar delimiter)
{
    qint32 value = 0;
    if (!parseTerminalInt32(readFieldView(delimiter), value))
        return 0;
    return value;
}

QString FieldScanner::ReadFixedField(QChar delimiter, int decimals)
{
    const QStringView field = readFieldView(delimiter);
    qint64 wide = 0;
    if (!parseTerminalInt64(field, wide))
        throw ConversionError(field.toString());
    // The low 32 bits are the number's bit pattern, not its value.
    const auto pattern = quint32(quint64(wide) & 0xFFFFFFFFu);
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    return formatSingle(value, decimals);
}
