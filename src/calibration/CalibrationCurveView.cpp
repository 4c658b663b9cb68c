#include "calibration/CalibrationCurveView.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr int kMargin = 6;
constexpr int kPointRadius = 2;
constexpr int kMarkRadius = 4;
constexpr int kHitDistance = 6;

// The user's decimal separator without group separators: "2,468" would
// read as a fraction where the comma is the decimal point.
QString axisNumber(double value, int digits = 6)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', digits);
}

} // namespace

CalibrationCurveView::CalibrationCurveView(const CalibrationCurve::Model *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

QRectF CalibrationCurveView::range() const
{
    const QVector<QPointF> points = m_model->points();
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
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

QRectF CalibrationCurveView::plotRect() const
{
    const int text = fontMetrics().height();
    return QRectF(kMargin + 1, kMargin + text, width() - 2 * kMargin - 2,
                  height() - 2 * kMargin - 2 * text);
}

QPointF CalibrationCurveView::toScreen(const QPointF &point, const QRectF &plot, const QRectF &range) const
{
    const double x = plot.left() + (point.x() - range.left()) / range.width() * plot.width();
    const double y = plot.bottom() - (point.y() - range.top()) / range.height() * plot.height();
    return QPointF(x, y);
}

void CalibrationCurveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(229, 229, 229));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRectF plot = plotRect();
    // span: left/right the smallest and largest reading, top/bottom the
    // smallest and largest level (top is the smaller, as QRectF counts).
    const QRectF span = range();
    const QVector<QPointF> points = m_model->points();
    const QVector<int> rows = m_model->pointRows();

    QFont small = font();
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1));
    painter.setFont(small);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    const int text = fontMetrics().height();
    if (points.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет точек"));
        return;
    }
    // Level up the left side, reading along the bottom: the extremes only.
    painter.drawText(QRectF(plot.left() + 3, plot.top() - text, plot.width(), text),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("уровень %1").arg(axisNumber(span.bottom())));
    painter.drawText(QRectF(plot.left() + 3, plot.bottom() - text, plot.width(), text),
                     Qt::AlignLeft | Qt::AlignVCenter, axisNumber(span.top()));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1, plot.width(), text),
                     Qt::AlignLeft | Qt::AlignVCenter, axisNumber(span.left()));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 1, plot.width(), text),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("показание %1").arg(axisNumber(span.right())));

    painter.setRenderHint(QPainter::Antialiasing);
    QVector<QPointF> screen;
    screen.reserve(points.size());
    for (const QPointF &p : points)
        screen.append(toScreen(p, plot, span));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawPolyline(screen.constData(), int(screen.size()));

    painter.setBrush(Qt::black);
    for (int i = 0; i < screen.size(); ++i) {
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
    double best = kHitDistance * kHitDistance + 1;
    for (int i = 0; i < points.size(); ++i) {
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
    auto *help = static_cast<QHelpEvent *>(event);
    const int row = rowAt(help->pos());
    if (row < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QPointF p = m_model->check(row).point;
    QString text = QStringLiteral("Строка %1: показание %2, уровень %3")
                       .arg(row + 1)
                       .arg(axisNumber(p.x(), 10), axisNumber(p.y(), 10));
    const QString warnings = m_model->warningText(row);
    if (!warnings.isEmpty())
        text += QLatin1Char('\n') + warnings;
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}
