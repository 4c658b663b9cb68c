/*
 * Paints a calibration curve straight from a CalibrationCurve::Model and explains its points in
 * tooltips. range() takes the bounds of the model's points, plotRect() sets aside room for the
 * tick values and the axis names, ticks() chooses round steps, and toScreen() maps model points
 * into the plot, inset from its edges. paintEvent draws the frame, grid, labels and axes, then the
 * polyline, filled dots for points without warnings and red rings for points with warnings.
 * rowAt() finds the point nearest to a screen position, and event() uses it to show that row's
 * reading, level and warnings. Every call reads the points from the model again, so after the
 * model changes an update() is all the view needs.
 */
#include "calibration/CalibrationCurveView.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

// Padding in pixels between the widget's edges and the labels.
constexpr int kMargin = 6;
constexpr int kPointRadius = 2;
constexpr int kMarkRadius = 4;
// Hit radius in pixels for rowAt; rowAt compares it squared.
constexpr int kHitDistance = 6;

// The user's decimal separator without group separators: "2,468" would
// read as a fraction where the comma is the decimal point.
QString axisNumber(double value, int digits = 6)
{
    // The default locale, so the user's decimal separator is used.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'g' format with 6 significant digits by default: 2468.5 stays 2468.5 with the locale's
    // separator, and 1234567 becomes 1.23457e+06.
    return locale.toString(value, 'g', digits);
}

} // namespace

CalibrationCurveView::CalibrationCurveView(const CalibrationCurve::Model *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    // paintEvent fills the whole widget white itself, so Qt does not need to clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tooltips come from ToolTip events, which arrive without mouse tracking.
    setMouseTracking(false);
}

QRectF CalibrationCurveView::range() const
{
    // Taken by value, so this reads one consistent set of points.
    const QVector<QPointF> points = m_model->points();
    // With no points this returns a unit square, so plotRect and ticks still get a positive span.
    if (points.isEmpty())
        return QRectF(0, 0, 1, 1);
    double left = points.first().x();
    double right = left;
    double bottom = points.first().y();
    double top = bottom;
    for (const QPointF &p : points) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        bottom = qMin(bottom, p.y());
        top = qMax(top, p.y());
    }
    // A single point or a flat run still gets an axis of some length.
    if (right - left <= 0)
        right = left + 1;
    if (top - bottom <= 0)
        top = bottom + 1;
    // In QRectF terms top() is the smallest level and bottom() the largest. Points at (5, 10)
    // alone give a rectangle from reading 5 to 6 and from level 10 to 11.
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

namespace {

// Round steps for an axis from lo to hi: 1, 2 or 5 times a power of ten,
// about `count` of them.
QVector<double> ticks(double lo, double hi, int count)
{
    QVector<double> out;
    // Returns no ticks for an empty or inverted span or a count below 1, which also keeps log10
    // away from zero and negative values.
    if (!(hi > lo) || count < 1)
        return out;
    // Worked example: lo 0, hi 37, count 4 gives raw 9.25 and power 1; steps 1, 2 and 5 fall
    // short, 10 reaches 9.25, so the ticks are 0, 10, 20, 30.
    const double raw = (hi - lo) / count;
    // The largest power of ten at or below raw.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= raw)
            break;
    }
    // The 1e-9 fractions absorb rounding, so a bound that is a multiple of step up to floating
    // error is still a tick, not one step later. Values that should be zero but come out as tiny
    // residues are stored as exactly 0, so they print as 0.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step)
        out.append(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

} // namespace

QFont CalibrationCurveView::tickFont() const
{
    // Uses the same rule as the column's spread label: one point smaller, never below 6 points.
    QFont small = font();
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1));
    return small;
}

QRectF CalibrationCurveView::plotRect() const
{
    // Room for the tick values left and below, and for the axis names above
    // and at the right end, so that no point or line covers a label.
    const QFontMetrics metrics(tickFont());
    const QRectF span = range();
    int labelWidth = 0;
    // The widest y tick value sets the left margin. It uses the same ticks call as paintEvent, so
    // the values measured here are the ones that get drawn.
    for (double v : ticks(span.top(), span.bottom(), yTickCount()))
        labelWidth = qMax(labelWidth, metrics.horizontalAdvance(axisNumber(v)));
    const int text = metrics.height();
    // 4 more pixels keep the values off the axis.
    const double left = kMargin + labelWidth + 4;
    // One text line above the plot for the "уровень" caption.
    const double top = kMargin + text;
    // Two text lines below, one for the tick values and one for the "показание" caption; qMax
    // keeps the plot at least 1 pixel wide and high in a tiny widget.
    return QRectF(left, top, qMax(1.0, width() - left - kMargin - 2),
                  qMax(1.0, height() - top - kMargin - 2 * text));
}

int CalibrationCurveView::yTickCount() const
{
    // About one tick per 28 pixels once four text lines are set aside, kept between 2 and 8: a
    // height of 150 with 15-pixel text gives (150 − 60) / 28 = 3.
    return qBound(2, (height() - 4 * QFontMetrics(tickFont()).height()) / 28, 8);
}

QPointF CalibrationCurveView::toScreen(const QPointF &point, const QRectF &frame, const QRectF &range) const
{
    // Points keep clear of the axes, so a ring never covers a tick value.
    const double inset = kMarkRadius + 2;
    const QRectF plot = frame.adjusted(inset, inset, -inset, -inset);
    // range() never returns a zero width or height, so these divisions are defined.
    const double x = plot.left() + (point.x() - range.left()) / range.width() * plot.width();
    // Y is flipped, so the smallest level lands at the plot's bottom.
    const double y = plot.bottom() - (point.y() - range.top()) / range.height() * plot.height();
    return QPointF(x, y);
}

void CalibrationCurveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Together with the opaque-paint attribute, this fill covers the whole widget, then a light
    // one-pixel frame is drawn inside its edges.
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(229, 229, 229));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRectF plot = plotRect();
    // span: left/right the smallest and largest reading, top/bottom the
    // smallest and largest level (top is the smaller, as QRectF counts).
    const QRectF span = range();
    const QVector<QPointF> points = m_model->points();
    // The model row of each point, indexed in step with points and used for the warning lookups
    // below.
    const QVector<int> rows = m_model->pointRows();

    painter.setFont(tickFont());
    const QFontMetrics metrics(painter.font());
    const int text = metrics.height();
    // With no points, only the bare axes and the "Нет точек" note are drawn.
    if (points.isEmpty()) {
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        painter.drawLine(plot.bottomLeft(), plot.topLeft());
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет точек"));
        return;
    }

    // Grid and tick values: levels up the left, readings along the bottom.
    const QColor grid(232, 232, 232);
    const QColor label(96, 96, 96);
    for (double v : ticks(span.top(), span.bottom(), yTickCount())) {
        // Only y is needed here, so any reading serves as the x coordinate.
        const double y = toScreen(QPointF(span.left(), v), plot, span).y();
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(label);
        painter.drawText(QRectF(0, y - text / 2.0, plot.left() - 3, text), Qt::AlignRight | Qt::AlignVCenter,
                         axisNumber(v));
    }
    // About one x tick per 70 pixels of plot width, kept between 2 and 8.
    const QVector<double> xTicks = ticks(span.left(), span.right(), qBound(2, int(plot.width()) / 70, 8));
    // Starts far to the left, so the first value is always drawn.
    double lastRight = -1e9;
    for (double v : xTicks) {
        const double x = toScreen(QPointF(v, span.top()), plot, span).x();
        painter.setPen(grid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const QString t = axisNumber(v);
        const int w = metrics.horizontalAdvance(t);
        // Centred on its tick but kept inside the widget: a value 30 pixels wide at x = 5 starts
        // at 0.
        const double left = qBound(0.0, x - w / 2.0, width() - w - 1.0);
        if (left <= lastRight + 4)
            continue; // never one value over another
        painter.setPen(label);
        painter.drawText(QRectF(left, plot.bottom() + 1, w, text), Qt::AlignCenter, t);
        // A skipped value leaves lastRight unchanged, so the next value is tested against the last
        // one actually drawn.
        lastRight = left + w;
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(label);
    painter.drawText(QRectF(plot.left(), kMargin, plot.width(), text), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("уровень"));
    painter.drawText(QRectF(plot.left(), plot.bottom() + text, plot.width(), text),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("показание"));

    // The clip reaches one ring radius beyond the plot, so a ring at the edge of the plot is not
    // cut off.
    painter.setClipRect(plot.adjusted(-kMarkRadius - 1, -kMarkRadius - 1, kMarkRadius + 1, kMarkRadius + 1));
    painter.setRenderHint(QPainter::Antialiasing);
    QVector<QPointF> screen;
    screen.reserve(points.size());
    for (const QPointF &p : points)
        screen.append(toScreen(p, plot, span));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    // Joined in model order, not sorted by reading, so a reading that goes back shows as a fold in
    // the line.
    painter.drawPolyline(screen.constData(), int(screen.size()));

    painter.setBrush(Qt::black);
    for (int i = 0; i < screen.size(); ++i) {
        // Warnings are looked up by the point's model row, not by its index in points.
        if (!m_model->hasWarnings(rows.at(i)))
            painter.drawEllipse(screen.at(i), kPointRadius, kPointRadius);
    }
    // Marked points last, so a good neighbour never hides them.
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < screen.size(); ++i) {
        if (m_model->hasWarnings(rows.at(i)))
            painter.drawEllipse(screen.at(i), kMarkRadius, kMarkRadius);
    }
}

int CalibrationCurveView::rowAt(const QPoint &pos) const
{
    const QRectF plot = plotRect();
    const QRectF span = range();
    const QVector<QPointF> points = m_model->points();
    const QVector<int> rows = m_model->pointRows();
    int nearest = -1;
    // Starts just beyond the squared hit radius, so only points within kHitDistance pixels
    // qualify; because the test is strict, the earlier of two equally near points wins.
    double best = kHitDistance * kHitDistance + 1;
    for (int i = 0; i < points.size(); ++i) {
        // Measured in screen pixels, the same space the dots are drawn in.
        const QPointF d = toScreen(points.at(i), plot, span) - QPointF(pos);
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance < best) {
            best = distance;
            nearest = rows.at(i);
        }
    }
    return nearest;
}

bool CalibrationCurveView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A ToolTip event is delivered as a QHelpEvent.
    auto *help = static_cast<QHelpEvent *>(event);
    const int row = rowAt(help->pos());
    // Away from every point the tip is hidden and the event ignored, but returning true keeps
    // QWidget's own tooltip handling from running.
    if (row < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The point is read again for the row itself; row + 1 is the number the user sees in the
    // table.
    const QPointF p = m_model->check(row).point;
    // Ten significant digits, more than the axes use, so the values show in full.
    QString text = QStringLiteral("Строка %1: показание %2, уровень %3")
                       .arg(row + 1)
                       .arg(axisNumber(p.x(), 10), axisNumber(p.y(), 10));
    const QString warnings = m_model->warningText(row);
    if (!warnings.isEmpty())
        text += QLatin1Char('\n') + warnings;
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}
