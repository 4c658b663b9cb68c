#pragma once

// The text form of the terminal's records, shared by the simulated world (its
// few answers) and the record writers (SimRecords.cpp), and the tables of the
// gas analyser and the operators that both the world and the writers walk.

#include "SimTerminal.h"

#include <QByteArray>
#include <QtMath>

#include <initializer_list>
#include <iterator>

namespace SimRecordText {

// ">TAG=f1;f2;...;fn\r\n": the last field ends with CR, the line with LF.
inline QByteArray record(const char *tag, std::initializer_list<QByteArray> fields)
{
    QByteArray line;
    line.reserve(64);
    line += '>';
    line += tag;
    line += '=';
    bool first = true;
    for (const QByteArray &field : fields) {
        if (!first)
            line += ';';
        line += field;
        first = false;
    }
    line += "\r\n";
    return line;
}

inline QByteArray num(qint64 value) { return QByteArray::number(value); }
inline QByteArray fixed(double value, int decimals) { return QByteArray::number(value, 'f', decimals); }
inline QByteArray singleBits(double value) { return num(floatBits(float(value))); }

// The terminal reports a temperature as one byte; negatives wrap (253 is -3).
inline QByteArray byteTemperature(double celsius) { return num(qint64(qRound(celsius)) & 0xFF); }

// Gas codes of the analyser, in the order the tool decodes them, with a
// typical urban concentration in mg/m3.
struct Gas
{
    const char *code;
    double typical;
};
inline constexpr Gas kGases[] = {
    {"1480", 2.1}, {"10", 0.042}, {"20", 0.11}, {"70", 0.018},
    {"1520", 0.009}, {"340", 0.45}, {"960", 4.8}, {"1460", 1.25},
};
inline constexpr int kGasCount = int(std::size(kGases));


// Operators the modem may register with; the third is the Windows-1251 bytes
// of a Cyrillic name, as a modem with a Russian operator table reports it.
inline constexpr const char *kOperators[][2] = {
    {"MTS RUS", "25001"},
    {"MegaFon", "25002"},
    {"\xCC\xD2\xD1", "25001"},
};

} // namespace SimRecordText
