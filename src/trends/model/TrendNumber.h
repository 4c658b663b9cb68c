#pragma once

#include <QString>
#include <QStringView>

// What a value control's shown text means on a plot. The decoders show
// numbers with units, brackets and either decimal separator ("13,74 В",
// "[17]", "0 [0] B", "+20.5"); a dash or nothing means "no value"; anything
// else is a text ("Ok", "Пройдена", a date, a clock time).
struct TrendReading
{
    enum class Kind { Blank, Number, Text };
    Kind kind = Kind::Blank;
    double value = 0; // the number, when kind is Number
    qsizetype unitAt = -1; // where the text after the number begins, when kind is Number
};

// Reads the number a shown text begins with, without allocating. The number
// may stand in square brackets and carry a sign, a decimal point or comma
// and a unit after it; the byte units KB, MB and GB scale it to bytes, so a
// traffic counter stays one curve when its unit changes. A number followed
// by ':', '.', ',' or '-' and another digit is a clock time, a date or an
// address, not a number: it reads as a text.
TrendReading readTrendText(QStringView text);

// The unit a number's text carries after it, as an axis names it: "В",
// "км/ч", "%"; the byte units give "B", the unit the byte counts are scaled
// to. Empty for none (or for what is no unit: a bracketed second number,
// a long text).
QString trendUnit(QStringView rest);
