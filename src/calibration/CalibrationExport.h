#pragma once

#include "calibration/CalibrationModel.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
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

} // namespace CalibrationExport
