/*
 * Turns a recorded series into what the plot draws. trendValueRange scans the points of a time
 * range for their extremes; trendPolylines feeds the points around a range, in time order, to
 * ColumnReducer, which maps time to x and value to y and keeps only the first, extreme and last y
 * of each pixel column. A NaN value is a gap: it closes the current polygon, and the next value
 * opens a new one.
 */
#include "trends/TrendDrawing.h"

#include "trends/model/TrendRecorder.h"

#include <algorithm>
#include <cmath>

bool trendValueRange(const TrendSeries &series, qint64 from, qint64 to, double *low, double *high)
{
    // Starting at the infinities lets the first value set both bounds. Comparisons with NaN are
    // false, so gap markers never move either bound; when the range holds only gaps or nothing,
    // lowest stays above highest and the result is false.
    double lowest = INFINITY;
    double highest = -INFINITY;
    const int begin = series.lowerBound(from);
    const int end = series.lowerBound(to + 1);
    series.forEach(begin, end, [&](qint64, double value) {
        if (value < lowest)
            lowest = value;
        if (value > highest)
            highest = value;
    });
    if (lowest > highest)
        return false;
    *low = lowest;
    *high = highest;
    return true;
}

namespace {

// Collects one pixel column's points and hands them to the polygon.
class ColumnReducer
{
public:
    ColumnReducer(const TrendMapping &mapping, bool steps, std::vector<QPolygonF> &lines)
        : m_steps(steps), m_lines(lines), m_from(mapping.from), m_left(mapping.area.left()),
          m_bottom(mapping.area.bottom())
    {
        // The span is at least 1 ms, so a range whose from equals its to cannot divide by zero. A
        // flat value range uses half the height as scale and low - 1 as offset, which puts the
        // value mid-area: with low = high = 5 and a height of 100, y = bottom - (5 - 4) * 50.
        const double span = double(std::max<qint64>(1, mapping.to - mapping.from));
        m_pixelsPerMs = mapping.area.width() / span;
        const double range = mapping.high - mapping.low;
        m_yScale = range > 0 ? mapping.area.height() / range : 0;
        m_yOffset = range > 0 ? mapping.low : mapping.low - 1;
        if (range <= 0)
            m_yScale = mapping.area.height() / 2;
    }

    void add(qint64 time, double value)
    {
        // A gap first flushes the pending column, then ends the stretch; clearing m_open makes the
        // next value start a new polygon.
        if (std::isnan(value)) {
            flush();
            // A step holds its text until the value went away.
            if (m_steps && m_open)
                holdTo(m_left + std::floor(double(time - m_from) * m_pixelsPerMs) + 0.5);
            m_open = false;
            return;
        }
        // Points share a column when their offsets floor to the same pixel: at 0.1 px per ms,
        // times from + 0 to from + 9 all land in column 0. A larger y is a lower value, so m_lowY
        // keeps the largest y and m_highY the smallest.
        const double column = std::floor((double(time - m_from)) * m_pixelsPerMs);
        const double y = m_bottom - (value - m_yOffset) * m_yScale;
        if (m_haveColumn && column == m_column) {
            m_lowY = std::max(m_lowY, y);
            m_highY = std::min(m_highY, y);
            m_lastY = y;
            return;
        }
        flush();
        m_haveColumn = true;
        m_column = column;
        m_firstY = m_lowY = m_highY = m_lastY = y;
    }

    void finish(qint64 holdUntil)
    {
        flush();
        if (m_steps && m_open)
            holdTo(m_left + double(holdUntil - m_from) * m_pixelsPerMs);
    }

private:
    void holdTo(double x)
    {
        if (m_lines.empty() || m_lines.back().isEmpty())
            return;
        QPolygonF &line = m_lines.back();
        if (x > line.last().x())
            line.append(QPointF(x, line.last().y()));
    }

    void push(QPolygonF &line, double x, double y)
    {
        if (line.isEmpty() || line.last() != QPointF(x, y))
            line.append(QPointF(x, y));
    }

    void flush()
    {
        if (!m_haveColumn)
            return;
        m_haveColumn = false;
        if (!m_open) {
            m_lines.emplace_back();
            m_open = true;
        }
        QPolygonF &line = m_lines.back();
        const double x = m_left + m_column + 0.5;
        // For steps the previous level first runs flat to this column, then drops or rises here,
        // instead of slanting.
        if (m_steps && !line.isEmpty())
            push(line, x, line.last().y());
        push(line, x, m_firstY);
        // The column's extent, drawn in the direction the values went.
        if (m_lastY <= m_firstY) {
            push(line, x, m_lowY);
            push(line, x, m_highY);
        } else {
            push(line, x, m_highY);
            push(line, x, m_lowY);
        }
        push(line, x, m_lastY);
    }

    bool m_steps;
    std::vector<QPolygonF> &m_lines;
    qint64 m_from;
    double m_left;
    double m_bottom;
    double m_pixelsPerMs = 0;
    double m_yScale = 0;
    double m_yOffset = 0;
    bool m_open = false;
    bool m_haveColumn = false;
    double m_column = 0;
    double m_firstY = 0;
    double m_lowY = 0;
    double m_highY = 0;
    double m_lastY = 0;
};

} // namespace

std::vector<QPolygonF> trendPolylines(const TrendSeries &series, const TrendMapping &mapping, bool steps,
                                      qint64 holdUntil)
{
    std::vector<QPolygonF> lines;
    const int begin = std::max(0, series.lowerBound(mapping.from) - 1);
    const int end = std::min(series.size(), series.lowerBound(mapping.to + 1) + 1);
    ColumnReducer reducer(mapping, steps, lines);
    series.forEach(begin, end, [&](qint64 time, double value) { reducer.add(time, value); });
    reducer.finish(holdUntil);
    return lines;
}
