#include "trends/model/TrendNumber.h"

#include <QLatin1String>

#include <array>
#include <charconv>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Called on trimmed, non-empty text, so only runs of dashes such as "-" or "---" count as blank.
bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// Powers of 1024 for the byte units FormatByteCount writes.
double byteUnitScale(QStringView rest)
{
    struct Unit
    {
        const char *name;
        double scale;
    };
    // A unit matches only when no letter follows it, so "KBps" keeps scale 1. For example, "1.5
    // MB" reads as 1.5 × 1048576 = 1572864.
    static constexpr Unit kUnits[] = {{"KB", 1024.0}, {"MB", 1048576.0}, {"GB", 1073741824.0}};
    rest = rest.trimmed();
    for (const Unit &unit : kUnits) {
        const QLatin1String name(unit.name);
        if (rest.startsWith(name) && (rest.size() == name.size() || !rest.at(name.size()).isLetter()))
            return unit.scale;
    }
    return 1.0;
}

} // namespace

TrendReading readTrendText(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.isEmpty() || isBlank(s))
        return {};
    // Returned whenever the text starts out like a number but fails a later check.
    TrendReading textReading{TrendReading::Kind::Text, 0};

    // The number's characters in the C form for from_chars; a longer run of
    // digits than any decoder writes is not read as a number.
    std::array<char, 48> digits{};
    std::size_t length = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const bool bracketed = s.at(0) == QLatin1Char('[');
    if (bracketed)
        ++i;
    // A '+' is skipped rather than copied because std::from_chars does not accept a leading '+'.
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        if (s.at(i) == QLatin1Char('-'))
            digits[length++] = '-';
        ++i;
    }
    const qsizetype firstDigit = i;
    // One byte of the buffer stays free for the '.' added below.
    while (i < n && isDigit(s.at(i)) && length < digits.size() - 1)
        digits[length++] = char(s.at(i++).unicode());
    // No digits at all, or more digits than the buffer holds, makes the whole text a text.
    if (i == firstDigit || (i < n && isDigit(s.at(i))))
        return textReading;
    // A decimal comma is written as '.' for from_chars, so "13,74" is parsed as 13.74. A separator
    // without a digit after it stays unread.
    if (i + 1 < n && (s.at(i) == QLatin1Char('.') || s.at(i) == QLatin1Char(',')) && isDigit(s.at(i + 1))) {
        digits[length++] = '.';
        ++i;
        while (i < n && isDigit(s.at(i)) && length < digits.size() - 1)
            digits[length++] = char(s.at(i++).unicode());
        if (i < n && isDigit(s.at(i)))
            return textReading;
    }
    if (bracketed) {
        if (i >= n || s.at(i) != QLatin1Char(']'))
            return textReading;
        ++i;
    }
    // "12:30" and "17.12.2026" stop here: after "12" or "17.12" comes a separator and then another
    // digit.
    if (i + 1 < n && isDigit(s.at(i + 1))) {
        const QChar next = s.at(i);
        if (next == QLatin1Char(':') || next == QLatin1Char('.') || next == QLatin1Char(',')
            || next == QLatin1Char('-'))
            return textReading;
    }

    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + length, value);
    // A number must use the whole buffer; a partial parse reads as a text.
    if (result.ec != std::errc() || result.ptr != digits.data() + length)
        return textReading;
    if (!bracketed)
        value *= byteUnitScale(s.mid(i));
    // unitAt counts from the untrimmed text, so the leading blanks are added back. For " 5 KB", i
    // is 1 in the trimmed view and unitAt is 2.
    return {TrendReading::Kind::Number, value, (s.data() - text.data()) + i};
}

QString trendUnit(QStringView rest)
{
    QStringView unit = rest.trimmed();
    // "0 [0] B": the bracketed second number is not part of the unit.
    while (unit.startsWith(QLatin1Char('['))) {
        const qsizetype close = unit.indexOf(QLatin1Char(']'));
        if (close < 0)
            return QString();
        unit = unit.mid(close + 1).trimmed();
    }
    if (byteUnitScale(unit) != 1.0 || unit == QLatin1String("B"))
        return QStringLiteral("B");
    // A remainder longer than this, or one holding digits or spaces, is taken to be text rather
    // than a unit.
    constexpr qsizetype kLongestUnit = 8;
    if (unit.isEmpty() || unit.size() > kLongestUnit)
        return QString();
    for (const QChar c : unit) {
        if (c.isDigit() || c.isSpace())
            return QString();
    }
    return unit.toString();
}
