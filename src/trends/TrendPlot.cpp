/*
 * Paints the trend view and turns wheel and drag input into a shown time range. shownSpan derives
 * that range from m_range (whole session, last minutes, or a fixed span set by zoom or pan) on
 * every call, so the following modes move with new data on each repaint. paintEvent draws the
 * frame and time axis, then either one lane per visible curve with its own value axis or all
 * curves stretched over one shared area. drawCurve maps each series through trendPolylines into
 * the given rectangle. Zooming or panning switches to Fixed and emits rangeChanged.
 */
#include "trends/TrendPlot.h"

#include "trends/model/TrendCsv.h"
#include "trends/TrendDrawing.h"
#include "trends/model/TrendRecorder.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAxisWidth = 72;
constexpr int kTimeAxisHeight = 22;
constexpr int kMargin = 8;
constexpr int kLaneGap = 6;
constexpr int kMinLaneHeight = 24;
// Least pixel distance between two time ticks, so their labels do not overlap.
constexpr int kMinTickSpacing = 90;
constexpr qint64 kSecond = 1000;
// No shown range is narrower than this, whether derived from the data or reached by zooming.
constexpr qint64 kMinimumSpan = 2 * kSecond;

// Steps of the time axis, the smallest that keeps labels apart wins.
constexpr qint64 kTimeSteps[] = {
    kSecond,           2 * kSecond,        5 * kSecond,        10 * kSecond,       15 * kSecond,
    30 * kSecond,      60 * kSecond,       120 * kSecond,      300 * kSecond,      600 * kSecond,
    900 * kSecond,     1800 * kSecond,     3600 * kSecond,     7200 * kSecond,     3 * 3600 * kSecond,
    6 * 3600 * kSecond, 12 * 3600 * kSecond, 24 * 3600 * kSecond};

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceStep(double span, int count)
{
    // For span 7 and count 3 the raw step is 2.33 with power 1; it exceeds 1 and 2, so 5 is
    // returned. Since raw is below ten times its power, the loop always returns, at the latest
    // with the factor 10.
    if (span <= 0 || count <= 0)
        return 1;
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

QString axisNumber(double value, double step)
{
    // Enough decimals to tell ticks apart: step 0.1 gives 1, step 0.02 gives ceil(1.70) = 2,
    // capped at 6; the default locale supplies the decimal separator.
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step))));
    return QLocale().toString(value, 'f', decimals);
}

// A value axis' label with the values' unit.
QString axisText(const QString &number, const QString &unit)
{
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

// Room above and below a curve so its extremes do not touch the lane's edges.
void padRange(double *low, double *high)
{
    // A flat range is widened by 5 % of its value each way, or by 1 when the value is zero: 20..20
    // becomes 19..21. Otherwise 6 % of the range is added on each side: 0..100 becomes -6..106.
    if (*high <= *low) {
        const double half = *low == 0 ? 1 : std::abs(*low) * 0.05;
        *low -= half;
        *high += half;
        return;
    }
    const double pad = (*high - *low) * 0.06;
    *low -= pad;
    *high += pad;
}

} // namespace

TrendPlot::TrendPlot(const TrendRecorder &recorder, QWidget *parent)
    : QWidget(parent), m_recorder(recorder), m_zone(QTimeZone::systemTimeZone())
{
    setObjectName(QStringLiteral("TrendPlot"));
    setMinimumSize(320, 200);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    // Without tracking, move events arrive only while a button is held, which is when
    // mouseMoveEvent pans.
    setMouseTracking(false);
}

void TrendPlot::setCurves(const std::vector<TrendCurve> &curves)
{
    m_curves = curves;
    update();
}

void TrendPlot::setNormalised(bool normalised)
{
    m_normalised = normalised;
    update();
}

void TrendPlot::showWholeSession()
{
    m_range = Range::WholeSession;
    update();
}

void TrendPlot::showLastMinutes(int minutes)
{
    m_range = Range::LastMinutes;
    // Five minutes becomes 300000 ms; the span itself is computed from the newest point at each
    // paint.
    m_lastMinutesMs = qint64(minutes) * 60 * kSecond;
    update();
}

void TrendPlot::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    update();
}

std::vector<const TrendCurve *> TrendPlot::visibleCurves() const
{
    std::vector<const TrendCurve *> shown;
    for (const TrendCurve &curve : m_curves) {
        if (curve.visible)
            shown.push_back(&curve);
    }
    return shown;
}

qint64 TrendPlot::newestTime() const
{
    // Scans every curve, hidden ones included, and stays 0 when none has a point.
    qint64 newest = 0;
    for (const TrendCurve &curve : m_curves) {
        const TrendSeries *series = m_recorder.series(curve.name);
        if (series && !series->isEmpty())
            newest = std::max(newest, series->timeAt(series->size() - 1));
    }
    return newest;
}

TrendPlot::Span TrendPlot::sessionSpan() const
{
    // The first curve with points sets both ends, later ones only widen them; with no points the
    // span is {0, 0}.
    qint64 first = 0;
    qint64 last = 0;
    bool any = false;
    for (const TrendCurve &curve : m_curves) {
        const TrendSeries *series = m_recorder.series(curve.name);
        if (!series || series->isEmpty())
            continue;
        const qint64 begin = series->timeAt(0);
        const qint64 end = series->timeAt(series->size() - 1);
        first = any ? std::min(first, begin) : begin;
        last = any ? std::max(last, end) : end;
        any = true;
    }
    return {first, last};
}

TrendPlot::Span TrendPlot::shownSpan() const
{
    Span span;
    switch (m_range) {
    case Range::Fixed:
        span = m_fixed;
        break;
    case Range::LastMinutes: {
        const qint64 newest = newestTime();
        span = {newest - m_lastMinutesMs, newest};
        break;
    }
    case Range::WholeSession:
        span = sessionSpan();
        break;
    }
    // Expands a short range around its middle: {0, 0} becomes {-1000, 1000}, so the axes still
    // have a width to divide by.
    if (span.to - span.from < kMinimumSpan) {
        // One point, or none yet: a short stretch around it.
        const qint64 middle = span.from + (span.to - span.from) / 2;
        span = {middle - kMinimumSpan / 2, middle + kMinimumSpan / 2};
    }
    return span;
}

qint64 TrendPlot::shownFrom() const
{
    return shownSpan().from;
}

qint64 TrendPlot::shownTo() const
{
    return shownSpan().to;
}

QRect TrendPlot::plotArea() const
{
    return QRect(kMargin + kAxisWidth, kMargin, std::max(10, width() - 2 * kMargin - kAxisWidth),
                 std::max(10, height() - 2 * kMargin - kTimeAxisHeight));
}

qint64 TrendPlot::timeAtX(int x) const
{
    const Span span = shownSpan();
    const QRect area = plotArea();
    // Linear in x: with an area 1000 px wide and a 60 s span, x = left + 500 gives from + 30000.
    const double fraction = double(x - area.left()) / std::max(1, area.width());
    return span.from + qint64(std::llround(fraction * double(span.to - span.from)));
}

void TrendPlot::fixRange(const Span &span)
{
    // Any zoom or pan leaves the following modes; the signal lets the owner show that the view no
    // longer follows new values.
    m_fixed = span;
    m_range = Range::Fixed;
    update();
    emit rangeChanged();
}

void TrendPlot::zoomAt(qint64 centre, double factor)
{
    const Span span = shownSpan();
    // Both ends scale towards the centre, which keeps its place on the axis: span 0..10000, centre
    // 5000 and factor 0.8 give 1000..9000. A result below kMinimumSpan is dropped and the range
    // stays.
    const qint64 from = centre - qint64(double(centre - span.from) * factor);
    const qint64 to = centre + qint64(double(span.to - centre) * factor);
    if (to - from < kMinimumSpan)
        return;
    fixRange({from, to});
}

void TrendPlot::panBy(qint64 msecs)
{
    const Span span = shownSpan();
    fixRange({span.from + msecs, span.to + msecs});
}

void TrendPlot::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units; forward notches give 0.8^steps below 1, zooming in. Smaller
    // deltas round to 0 and are ignored, which leaves the event to the parent.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    zoomAt(timeAtX(int(event->position().x())), std::pow(0.8, steps));
    event->accept();
}

void TrendPlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragX = int(event->position().x());
    setCursor(Qt::ClosedHandCursor);
}

void TrendPlot::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const int x = int(event->position().x());
    // Both x values are mapped through the same span, so dragging right gives a negative
    // difference and shows earlier times: the curve follows the pointer. Updating m_dragX makes
    // each move count only once.
    const qint64 moved = timeAtX(m_dragX) - timeAtX(x);
    m_dragX = x;
    if (moved != 0)
        panBy(moved);
}

void TrendPlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    unsetCursor();
}

void TrendPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = plotArea();
    const Span span = shownSpan();
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    drawTimeAxis(painter, area, span);
    // The time axis is drawn first, so it is there even when the hint replaces the curves.
    if (visibleCurves().empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(area, Qt::AlignCenter,
                         QStringLiteral("Нет рядов. Щёлкните правой кнопкой по значению на странице логгера\n"
                                        "и выберите «Добавить на график»."));
        return;
    }
    if (m_normalised)
        drawNormalised(painter, area, span);
    else
        drawLanes(painter, area, span);
}

void TrendPlot::drawTimeAxis(QPainter &painter, const QRect &area, const Span &span)
{
    // The first step whose tick distance reaches kMinTickSpacing pixels wins, else 24 h: a 10 min
    // span over 600 px is 1000 ms per pixel, 1 s and 2 s steps fall short, and 5 s gives 5000 /
    // 1000 = 5 px, still short, so the search goes on up to 2 min (120 px).
    const double msPerPixel = double(span.to - span.from) / std::max(1, area.width());
    qint64 step = kTimeSteps[std::size(kTimeSteps) - 1];
    for (qint64 candidate : kTimeSteps) {
        if (double(candidate) / msPerPixel >= kMinTickSpacing) {
            step = candidate;
            break;
        }
    }
    const QString format = step >= 24 * 3600 * kSecond ? QStringLiteral("dd.MM")
        : step >= 60 * kSecond                          ? QStringLiteral("HH:mm")
                                                        : QStringLiteral("HH:mm:ss");
    // Ticks fall on round local times.
    const qint64 offset = qint64(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(span.from, m_zone))) * kSecond;
    // Rounds up to the next multiple of step in local time, then returns to UTC: with a UTC offset
    // of 3 h and a 1 h step, ticks fall on local full hours, and a 24 h step on local midnight.
    // The offset is the one at span.from.
    qint64 tick = ((span.from + offset + step - 1) / step) * step - offset;
    // For a negative local time integer division truncates towards zero rather than rounding up,
    // so ticks start at span.from instead.
    if (span.from + offset < 0)
        tick = span.from;
    const QFontMetrics metrics = painter.fontMetrics();
    for (; tick <= span.to; tick += step) {
        const int x = area.left() + int(std::lround(double(tick - span.from) / msPerPixel));
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(x, area.top() + 1, x, area.bottom() - 1);
        painter.setPen(Qt::black);
        painter.drawLine(x, area.bottom(), x, area.bottom() + 4);
        const QString label = QDateTime::fromMSecsSinceEpoch(tick, m_zone).toString(format);
        const int width = metrics.horizontalAdvance(label);
        painter.drawText(x - width / 2, area.bottom() + 6 + metrics.ascent(), label);
    }
}

void TrendPlot::drawCurve(QPainter &painter, const TrendCurve &curve, const TrendSeries &series, const QRect &area,
                          const Span &span, double low, double high)
{
    TrendMapping mapping;
    mapping.from = span.from;
    mapping.to = span.to;
    mapping.area = QRectF(area);
    mapping.low = low;
    mapping.high = high;
    const bool steps = series.kind() == TrendSeries::Kind::Texts;
    // A text level is held to the newest recorded time, not to the right edge, when the range
    // reaches beyond the data.
    const qint64 holdUntil = std::min(span.to, newestTime());
    const std::vector<QPolygonF> lines = trendPolylines(series, mapping, steps, holdUntil);
    painter.save();
    // The one-pixel inset keeps lines off the frame; points outside the range, which
    // trendPolylines includes, are cut at the edge.
    painter.setClipRect(area.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(curve.color, 1));
    for (const QPolygonF &line : lines) {
        // A polygon with a single point is one isolated column with a single value, which a
        // polyline would not show, so it is drawn as a dot.
        if (line.size() == 1) {
            painter.setBrush(curve.color);
            painter.drawEllipse(line.first(), 2.0, 2.0);
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.drawPolyline(line);
        }
    }
    painter.restore();
}

void TrendPlot::drawLanes(QPainter &painter, const QRect &area, const Span &span)
{
    const std::vector<const TrendCurve *> shown = visibleCurves();
    const int count = int(shown.size());
    const QFontMetrics metrics = painter.fontMetrics();
    for (int lane = 0; lane < count; ++lane) {
        const TrendCurve &curve = *shown[std::size_t(lane)];
        const QRect laneArea = laneRect(area, lane, count);
        if (lane > 0) {
            painter.setPen(QColor(160, 160, 160));
            // The separator runs through the middle of the gap between this lane and the previous
            // one.
            const int between = (laneRect(area, lane - 1, count).bottom() + laneArea.top() + 1) / 2;
            painter.drawLine(area.left(), between, area.right(), between);
        }
        // Everything of the lane, its axis labels and legend too, stays in its band.
        painter.save();
        // The clip spans the widget's whole width so the axis labels left of the area are kept,
        // but not the lane's height.
        painter.setClipRect(QRect(0, laneArea.top(), width(), laneArea.height()));
        const TrendSeries *series = m_recorder.series(curve.name);
        const bool texts = series && series->kind() == TrendSeries::Kind::Texts;
        double low = 0;
        double high = 1;
        bool any = series && trendValueRange(*series, span.from, span.to, &low, &high);
        // Text levels 0 to n - 1 get half a level above and below: three texts give -0.5..2.5.
        // This range and padRange both leave high above low, which yOf divides by; without values
        // it stays 0..1.
        if (texts) {
            low = -0.5;
            high = std::max<double>(0, series->texts().size() - 1) + 0.5;
            any = true;
        } else if (any) {
            padRange(&low, &high);
        }
        // The lane's value axis: texts at their levels, numbers at round steps.
        painter.setPen(Qt::black);
        auto yOf = [&](double value) {
            return laneArea.bottom() - (value - low) / (high - low) * laneArea.height();
        };
        if (texts) {
            for (int level = 0; level < series->texts().size(); ++level) {
                const int y = int(yOf(level));
                const QString label =
                    metrics.elidedText(series->texts().at(level), Qt::ElideRight, kAxisWidth - 6);
                painter.drawText(QRect(kMargin, y - 8, kAxisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter, label);
            }
        } else if (any) {
            // About one tick per 30 px, at least 2. For -6..106 in 300 px: ticks 10, raw step
            // 11.2, so step 20, and first = ceil(-0.3) * 20 = 0, giving 0, 20 … 100.
            const int ticks = std::max(2, laneArea.height() / 30);
            const double step = niceStep(high - low, ticks);
            // Counted, so a step below the values' precision cannot stall the loop.
            const double first = std::ceil(low / step) * step;
            for (int tick = 0; tick <= 2 * ticks + 2; ++tick) {
                const double value = first + tick * step;
                if (value > high)
                    break;
                const int y = int(yOf(value));
                painter.setPen(QColor(235, 235, 235));
                painter.drawLine(area.left() + 1, y, area.right() - 1, y);
                painter.setPen(Qt::black);
                painter.drawText(QRect(kMargin, y - 8, kAxisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                                 axisText(axisNumber(value, step), series->unit()));
            }
        }
        if (series && (any || texts))
            drawCurve(painter, curve, *series, laneArea, span, low, high);
        // The legend: the lane's caption in its colour, with its unit.
        QString legend = curve.caption;
        if (series && !series->unit().isEmpty())
            legend += QStringLiteral(", ") + series->unit();
        // A series kept as TooManyTexts gets a note instead of a curve; a missing or empty series
        // says it has no values.
        if (series && series->kind() == TrendSeries::Kind::TooManyTexts)
            legend += QStringLiteral(" — не число: не записывается");
        else if (!series || series->isEmpty())
            legend += QStringLiteral(" — нет значений");
        const QRect legendBox(laneArea.left() + 6, laneArea.top() + 3, metrics.horizontalAdvance(legend) + 20,
                              metrics.height() + 2);
        painter.fillRect(legendBox, QColor(255, 255, 255, 220));
        painter.fillRect(QRect(legendBox.left() + 3, legendBox.center().y() - 1, 10, 3), curve.color);
        painter.setPen(curve.color.darker(130));
        painter.drawText(legendBox.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, legend);
        painter.restore();
    }
}

QRect TrendPlot::laneRect(const QRect &area, int lane, int count)
{
    // The lanes share the area: many lanes in a low window get thin (and
    // their gaps thinner), never over one another or past the area.
    count = std::max(1, count);
    // The 6 px gap is kept only while each lane would still be at least kMinLaneHeight tall. For
    // height 100 and 5 lanes, (100 - 24) / 5 = 15 is too low, so the gap is 1 and each lane is
    // (100 - 4) / 5 = 19 px.
    const int gap = (area.height() - kLaneGap * (count - 1)) / count >= kMinLaneHeight ? kLaneGap : 1;
    const int laneHeight = std::max(1, (area.height() - gap * (count - 1)) / count);
    return QRect(area.left(), area.top() + lane * (laneHeight + gap), area.width(), laneHeight);
}

QRect TrendPlot::laneRect(int lane) const
{
    // Uses the same area and visible count as drawLanes, so the band matches the one painted.
    return laneRect(plotArea(), lane, int(visibleCurves().size()));
}

void TrendPlot::drawNormalised(QPainter &painter, const QRect &area, const Span &span)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // Grid lines at 0, 25, 50, 75 and 100 % of the shared area.
    for (int percent = 0; percent <= 100; percent += 25) {
        const int y = area.bottom() - area.height() * percent / 100;
        painter.setPen(QColor(235, 235, 235));
        painter.drawLine(area.left() + 1, y, area.right() - 1, y);
        painter.setPen(Qt::black);
        painter.drawText(QRect(kMargin, y - 8, kAxisWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(percent) + QStringLiteral(" %"));
    }
    int legendY = area.top() + 3;
    const QChar decimal = QLocale().decimalPoint().at(0);
    for (const TrendCurve *curve : visibleCurves()) {
        const TrendSeries *series = m_recorder.series(curve->name);
        double low = 0;
        double high = 1;
        QString legend = curve->caption;
        // A text series spans its levels over the whole height, as in the lanes view, and its
        // legend lists the levels from bottom to top, cut to the area's width.
        if (series && series->kind() == TrendSeries::Kind::Texts) {
            low = -0.5;
            high = std::max<double>(0, series->texts().size() - 1) + 0.5;
            drawCurve(painter, *curve, *series, area, span, low, high);
            legend += QStringLiteral(" (") + series->texts().join(QStringLiteral(" / ")) + QLatin1Char(')');
            legend = metrics.elidedText(legend, Qt::ElideRight, area.width() - 40);
        } else if (series && trendValueRange(*series, span.from, span.to, &low, &high)) {
            // 0 % and 100 % are the curve's own lowest and highest shown value.
            legend += QStringLiteral(" (%1 … %2)").arg(axisText(trendNumberText(low, decimal), series->unit()),
                                                       axisText(trendNumberText(high, decimal), series->unit()));
            // Only a flat series is padded, which puts it mid-height; otherwise its lowest and
            // highest shown values touch the bottom and top, matching the bounds printed in the
            // legend.
            if (high <= low)
                padRange(&low, &high);
            drawCurve(painter, *curve, *series, area, span, low, high);
        } else {
            legend += QStringLiteral(" — нет значений");
        }
        const QRect legendBox(area.left() + 6, legendY, metrics.horizontalAdvance(legend) + 20, metrics.height() + 2);
        painter.fillRect(legendBox, QColor(255, 255, 255, 220));
        painter.fillRect(QRect(legendBox.left() + 3, legendBox.center().y() - 1, 10, 3), curve->color);
        painter.setPen(curve->color.darker(130));
        painter.drawText(legendBox.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, legend);
        // Legends are stacked downwards, one per curve, since all curves share a single area.
        legendY += legendBox.height() + 2;
    }
}
