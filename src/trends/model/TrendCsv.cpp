/*
 * Builds the CSV export of recorded series. It first gathers, for each series, the indexes of its
 * points inside the closed range from..to, then puts all of them in time order. It then writes one
 * line per point: the time in the given zone, the quoted caption and the value. A number value
 * goes through trendNumberText with the locale's decimal point. A text series maps its stored
 * level back to the text. A gap leaves the value empty.
 */
#include "trends/model/TrendCsv.h"

#include "trends/model/TrendRecorder.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// A cell a spreadsheet takes as it is: quoted where the separator, a quote
// or a line break would split it, and never read as a formula.
QString csvField(const QString &text)
{
    QString field = text;
    if (!field.isEmpty()) {
        const QChar first = field.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
            field.prepend(QLatin1Char('\''));
    }
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))
        || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1Char('"'), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

// A point waiting to be written: its time for sorting, the series' position in the input vector
// and its index within that series.
struct Row
{
    qint64 time;
    std::size_t series;
    int index;
};

} // namespace

QString trendNumberText(double value, QChar decimalPoint)
{
    QString text = QString::number(value, 'g', 15);
    if (decimalPoint != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

QByteArray trendCsvBytes(const std::vector<TrendCsvSeries> &series, qint64 from, qint64 to, const QLocale &locale,
                         const QTimeZone &zone)
{
    std::vector<Row> rows;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const TrendSeries *points = series[s].series;
        if (!points)
            continue;
        // lowerBound finds the first point at or after from. The loop stops at the first point
        // after to, which relies on each series being in time order.
        for (int i = points->lowerBound(from); i < points->size() && points->timeAt(i) <= to; ++i)
            rows.push_back({points->timeAt(i), s, i});
    }
    // A stable sort keeps equal times in the order they were pushed, so the series order comes
    // first and then the index order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.time < b.time; });

    // A locale whose decimal point is ',' writes 13.74 as "13,74". The ';' separator keeps such a
    // value in one field.
    const QChar decimal = locale.decimalPoint().at(0);
    const QString separator = QStringLiteral(";");
    QString text = QStringLiteral("Время;Параметр;Значение\r\n");
    for (const Row &row : rows) {
        const TrendSeries &points = *series[row.series].series;
        const double value = points.valueAt(row.index);
        QString shown;
        if (!std::isnan(value)) {
            // A value that is not a gap holds the text's index in texts() for a text series; a
            // number series writes the value itself.
            shown = points.kind() == TrendSeries::Kind::Texts ? csvField(points.texts().value(int(value)))
                                                              : trendNumberText(value, decimal);
        }
        text += QDateTime::fromMSecsSinceEpoch(row.time, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + separator + csvField(series[row.series].caption) + separator + shown + QLatin1String("\r\n");
    }
    // The byte-order mark tells a spreadsheet in a Russian locale (which
    // would take Windows-1251 otherwise) that the file is UTF-8.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
