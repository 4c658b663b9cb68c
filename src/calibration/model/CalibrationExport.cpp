/*
 * Writes the files a calibration column is saved to: a fixed-width text table in CP1251 with CRLF
 * line ends, and a reading/level pair file as CSV or XML. fileLines lays out a header, the table
 * and the comment as lines of DatToStr cells, and fileBytes encodes them. The pair formats keep
 * only rows whose value and level are both plain decimals. File names are built from the unit id,
 * the source and the date.
 */
#include "calibration/model/CalibrationExport.h"

#include "calibration/model/CalibrationCurve.h"
#include "calibration/model/CalibrationTable.h"
#include "core/Cp1251.h"
#include "core/FileNameParts.h"
#include "core/LocaleFormat.h"

#include <QXmlStreamWriter>

namespace CalibrationExport {

// Centres text in a cell of width characters, the last of which is '|'; an odd leftover space goes
// to the right. Width 10 with "abc" gives left 3 and right 3: three spaces, abc, three spaces,
// '|'. Text of width characters or more is cut to width−1 characters. A width below 1 gives an
// empty string.
QString DatToStr(const QString &text, int width)
{
    if (width < 1)
        return QString();
    const int length = int(text.size());
    if (length >= width)
        return text.left(width - 1) + QLatin1Char('|');
    const int left = (width - length) / 2;
    const int right = width - length - left - 1;
    return QString(left, QLatin1Char(' ')) + text + QString(right, QLatin1Char(' '))
        + QLatin1Char('|');
}

// A time of exactly midnight is taken as a date with no time.
QString dateTimeText(const QDateTime &when)
{
    const QString date = LocaleFormat::shortDate(when.date());
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') + LocaleFormat::longTime(time);
}

QStringList fileLines(const QString &unitId, const QString &source,
                      const QVector<CalibrationModel::TableRow> &rows, const QString &comment,
                      const QDateTime &now)
{
    const QString separator(kLineWidth, QLatin1Char('-'));
    // Every table line uses the same four cell widths, so the title line and the rows line up
    // column by column.
    const auto tableLine = [](const QString &number, const QString &time, const QString &value,
                              const QString &level) {
        return DatToStr(number, kNumberWidth) + DatToStr(time, kCellWidth)
            + DatToStr(value, kCellWidth) + DatToStr(level, kCellWidth);
    };

    QStringList lines;
    lines << QStringLiteral("ID устройства: ") + unitId
          << QStringLiteral("Дата и время: ") + dateTimeText(now)
          << QString()
          << separator
          << DatToStr(QStringLiteral("Датчик: ") + source, kLineWidth)
          << separator
          << tableLine(QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("Значение"),
                       QStringLiteral("Уровень"))
          << separator;
    for (const CalibrationModel::TableRow &row : rows)
        lines << tableLine(row.number, row.time, row.value, row.level);
    lines << separator << QString() << QStringLiteral("Комментарии: ") + comment;
    return lines;
}

// Each line is encoded to CP1251 and ends in CRLF, the last line included.
QByteArray fileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += Cp1251::fromUnicode(line);
        bytes += "\r\n";
    }
    return bytes;
}

// The tail is measured in UTF-8 bytes plus one for the '_' between the two parts, and that length
// goes to fitParts along with both parts, with spaces removed from each.
QString proposedFileName(const QString &unitId, const QString &source, const QDate &date)
{
    const QString tail = QLatin1Char('_') + date.toString(QStringLiteral("dd-MM-yy")) + QLatin1String(".txt");
    const QStringList parts = FileNameParts::fitParts(
        {FileNameParts::safePart(unitId).remove(QLatin1Char(' ')),
         FileNameParts::safePart(source).remove(QLatin1Char(' '))},
        int(tail.toUtf8().size()) + 1);
    return parts.at(0) + QLatin1Char('_') + parts.at(1) + tail;
}

namespace {

bool isPair(const CalibrationModel::TableRow &row)
{
    // The same rule as every other layout: plain decimals only.
    return !CalibrationTable::canonicalNumber(row.value).isEmpty()
        && !CalibrationTable::canonicalNumber(row.level).isEmpty();
}

} // namespace

// The field separator follows the locale's decimal mark: ';' where the decimal mark is a comma and
// ',' otherwise, so a number never contains the separator. Rows that are not plain pairs are
// skipped.
QByteArray xyCsvBytes(const QVector<CalibrationModel::TableRow> &rows, const QLocale &locale)
{
    const QChar decimal = locale.decimalPoint().at(0);
    const QChar separator = decimal == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    QString text = QStringLiteral("Показание") + separator + QStringLiteral("Уровень") + QLatin1String("\r\n");
    for (const CalibrationModel::TableRow &row : rows) {
        if (!isPair(row))
            continue;
        text += CalibrationCurve::numberText(row.value, decimal) + separator
            + CalibrationCurve::numberText(row.level, decimal) + QLatin1String("\r\n");
    }
    // A spreadsheet in a Russian locale reads a CSV file as UTF-8 only after
    // a byte-order mark; without one the captions come out garbled.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Always uses a point as the decimal separator whatever the locale. The unit id, sensor and
// comment go on the root element as attributes.
QByteArray xyXmlBytes(const QString &unitId, const QString &source,
                      const QVector<CalibrationModel::TableRow> &rows, const QString &comment)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("calibration"));
    xml.writeAttribute(QStringLiteral("unitId"), unitId);
    xml.writeAttribute(QStringLiteral("sensor"), source);
    xml.writeAttribute(QStringLiteral("comment"), comment);
    for (const CalibrationModel::TableRow &row : rows) {
        if (!isPair(row))
            continue;
        xml.writeEmptyElement(QStringLiteral("point"));
        xml.writeAttribute(QStringLiteral("x"), CalibrationCurve::numberText(row.value, QLatin1Char('.')));
        xml.writeAttribute(QStringLiteral("y"), CalibrationCurve::numberText(row.level, QLatin1Char('.')));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QString xyExtension(XyFormat format)
{
    return format == XyFormat::Xml ? QStringLiteral("xml") : QStringLiteral("csv");
}

// chop(3) drops "txt" but keeps the dot, so this name differs from the text file's only in its
// extension.
QString xyProposedFileName(const QString &unitId, const QString &source, const QDate &date,
                           XyFormat format)
{
    QString name = proposedFileName(unitId, source, date);
    name.chop(3);
    return name + xyExtension(format);
}

} // namespace CalibrationExport
