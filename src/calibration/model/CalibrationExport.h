#pragma once

#include "calibration/model/CalibrationModel.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// The calibration table file: a fixed-width text table of 39-character
// lines, Windows-1251, CR LF after every line. Built here without widgets;
// the time is always passed in.
namespace CalibrationExport {

constexpr int kLineWidth = 39;
constexpr int kNumberWidth = 6;
constexpr int kCellWidth = 11;

// A cell of exactly `width` characters ending in "|": the text centred in
// width - 1 (one blank more on the left when the room is odd), or cut to
// width - 1 characters when it does not fit. Empty for a width below 1.
QString DatToStr(const QString &text, int width);

// "Дата и время: " line's value: the short date, and, unless the time is
// 00:00:00, a blank and the long time.
QString dateTimeText(const QDateTime &when);

// Every line of the file, without line ends.
QStringList fileLines(const QString &unitId, const QString &source,
                      const QVector<CalibrationModel::TableRow> &rows, const QString &comment,
                      const QDateTime &now);

// The lines as the file's bytes.
QByteArray fileBytes(const QStringList &lines);

// unitId_source_dd-mm-yy.txt without blanks; the unit ID and the source are
// made safe first (FileNameParts::safePart) and cut so that the whole name
// stays within 255 bytes of UTF-8.
QString proposedFileName(const QString &unitId, const QString &source, const QDate &date);

// The X/Y pairs (reading; level) that tracking platforms import. Rows whose
// reading or level is not a number are left out: they are no pair.
enum class XyFormat { Csv, Xml };

// CSV for a spreadsheet of `locale`: a header line, then one pair a line;
// the decimal separator is the locale's, the field separator ";" where that
// is a comma and "," otherwise; UTF-8 without a byte-order mark, CR LF
// after every line.
QByteArray xyCsvBytes(const QVector<CalibrationModel::TableRow> &rows, const QLocale &locale);

// XML, UTF-8: a root element carrying the unit ID, the source and the
// comment, and one element per pair with the reading and the level as
// attributes written with a decimal point.
QByteArray xyXmlBytes(const QString &unitId, const QString &source,
                      const QVector<CalibrationModel::TableRow> &rows, const QString &comment);

// The fixed-width file's proposed name with the format's extension.
QString xyProposedFileName(const QString &unitId, const QString &source, const QDate &date,
                           XyFormat format);
QString xyExtension(XyFormat format);

} // namespace CalibrationExport
