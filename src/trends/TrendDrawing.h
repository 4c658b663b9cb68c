#pragma once

#include <QPolygonF>
#include <QRectF>

#include <vector>

class TrendSeries;

// Where a series is drawn: the time range across the area's width and the
// value range up its height.
struct TrendMapping
{
    qint64 from = 0;
    qint64 to = 1;
    QRectF area;
    double low = 0;
    double high = 1;
};

// The lowest and highest value of the points from `from` to `to`; false
// when there is none (gaps aside).
bool trendValueRange(const TrendSeries &series, qint64 from, qint64 to, double *low, double *high);

// The lines that draw a series: its points reduced to the pixel columns of
// the area (per column the first, lowest, highest and last value, so a
// million points become at most four a column), one polygon per stretch
// without a gap. One point on each side of the range is included so the
// lines run to the edges. Steps hold each value until the next one, and the
// last one until holdUntil.
std::vector<QPolygonF> trendPolylines(const TrendSeries &series, const TrendMapping &mapping, bool steps,
                                      qint64 holdUntil);
