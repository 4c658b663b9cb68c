#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QLocale;
class QTimeZone;
class TrendSeries;

// A series as the export names it.
struct TrendCsvSeries
{
    const TrendSeries *series = nullptr;
    QString caption;
};

// The series' points from `from` to `to` (milliseconds since the epoch, both
// included) as CSV: a header line, then one point a line, "time;caption;value",
// in time order (series in the given order at equal times). The time is the
// local time of `zone` with milliseconds; a number has the decimal separator
// of `locale` and no group separators; a text series writes its text; a gap
// leaves the value empty. UTF-8 with a byte-order mark (for spreadsheets
// in a Russian locale), CR LF after every line. Fields with ";" or quotes are quoted, and a text that a spreadsheet
// would take for a formula gets a leading apostrophe.
QByteArray trendCsvBytes(const std::vector<TrendCsvSeries> &series, qint64 from, qint64 to, const QLocale &locale,
                         const QTimeZone &zone);

// A number as the export and the axes write it: up to 15 significant digits,
// no exponent below 10^15, with the given decimal separator.
QString trendNumberText(double value, QChar decimalPoint);
