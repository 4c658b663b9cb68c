#pragma once

#include "calibration/model/CalibrationModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVector>

// One calibration table in every layout a fleet platform imports, read and
// written without widgets. A table is what a column holds: the unit ID, the
// source, the comment and the rows as they show (number, time, reading,
// level). Its points are (reading, level) of the rows in table order; the
// readings and levels are kept as the decimal texts they were typed or read
// as, so that writing a layout and reading it back gives the same points
// exactly, digit for digit, never through a rounded float.
namespace CalibrationTable {

enum class Layout {
    Txt,      // the fixed-width table of the export button (Windows-1251)
    Csv,      // header and "X;Y" lines, the locale's decimal separator
    Xml,      // <calibration><point x= y=/></calibration>
    Xy,       // "X Y" a line, decimal point, CR LF
    Json,     // [{"in":X,"out":Y}]
    Segments, // [{"x":X,"a":A,"b":B}]: Y = a*X + b from each x to the next
};

struct LayoutInfo
{
    Layout layout;
    const char *name;      // as the command line takes it: "txt", "json" ...
    const char *extension; // of a proposed file name
    const char *filter;    // the save dialog's file type
};
// Every layout, in the order the dialogs offer them.
const QVector<LayoutInfo> &layouts();
const LayoutInfo &info(Layout layout);
bool layoutFromName(const QString &name, Layout *layout);

struct Table
{
    QString unitId;
    QString source;
    QString comment;
    QVector<CalibrationModel::TableRow> rows;
};

// A decimal number as plain text: optional "-", digits, optional "." and
// digits; either decimal separator and blanks around are taken, a "+" and
// leading zeros are dropped, as are trailing zeros of the fraction. Empty
// for anything else (words, exponents, an empty cell), which is no point.
QString canonicalNumber(const QString &text);

// One (reading, level) pair in canonical decimal text.
struct Point
{
    QString x;
    QString y;
    int row = 0; // the row's number in the table (1, 2, 3 ...)
    bool operator==(const Point &other) const { return x == other.x && y == other.y; }
};

// A finding about a row: what a reader could not take, or what a check
// warns of. Rows count from 1 (the table's row number, or the line of the
// file where the row could not be read).
struct Finding
{
    int row = 0;
    QString kind;
    QString text;
};

// The points of the rows whose reading and level are numbers; every other
// row is reported in `skipped` (kind "no_number").
QVector<Point> points(const QVector<CalibrationModel::TableRow> &rows, QVector<Finding> *skipped = nullptr);

struct WriteContext
{
    QDateTime now;                 // line 2 of the fixed-width table
    QLocale locale = QLocale::c(); // the CSV's separators
};

// The file's bytes. The fixed-width table carries every row as it shows;
// the other layouts carry the points (rows without numbers are left out
// and named by points()).
QByteArray write(const Table &table, Layout layout, const WriteContext &context);

struct ReadResult
{
    bool ok = false;
    QString error; // why the bytes are not a table, in Russian
    Layout layout = Layout::Txt;
    Table table;
    QVector<Finding> problems; // rows kept without a point, lines not read
};

// Tells the layout from the content and reads it. Not a table: empty,
// binary, or without a single row whose reading and level are numbers.
ReadResult read(const QByteArray &bytes);
ReadResult read(const QByteArray &bytes, Layout layout);

// The warnings a platform or the technician cares about, per row: a reading
// that falls or repeats, a level that does not rise, a row without numbers,
// and, with a portion volume above 0, portions off (see portionFindings).
QVector<Finding> check(const QVector<CalibrationModel::TableRow> &rows, double portionLitres = 0);

// Rows whose reading does not rise above the row before it: what platforms
// refuse. Empty for a table they take.
QVector<Finding> readingOrder(const QVector<Point> &points);

// Levels poured by portions: each row should add one portion (within
// +-20 %) to the row before; the first level should be at most 10 % of the
// last expected level (first + (n - 1) portions). Rows are (row number,
// level) of the points.
struct LevelRow
{
    int row = 0;
    double level = 0;
};
enum class PortionKind { Off, FirstTooHigh };
struct PortionFinding
{
    int row = 0;
    PortionKind kind = PortionKind::Off;
    double added = 0;    // litres the row added (Off), or the first level
    double expected = 0; // one portion (Off), or the 10 % limit
    QString text;
};
QVector<PortionFinding> portionFindings(const QVector<LevelRow> &levels, double portionLitres);

// Litres as the texts show them: the locale's decimal separator, at most
// three decimals, no trailing zeros.
QString litres(double value);

} // namespace CalibrationTable
