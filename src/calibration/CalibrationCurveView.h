#pragma once

#include "calibration/model/CalibrationCurve.h"

#include <QWidget>

// Draws a column's curve: the points of the model, reading across and level
// up, joined in table order, over a grid with round tick values; a point
// with a warning is a red ring. It paints
// straight from the model, so hundreds of rows cost one polyline.
class CalibrationCurveView : public QWidget
{
    Q_OBJECT
public:
    explicit CalibrationCurveView(const CalibrationCurve::Model *model, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(300, 150); }

    // The row whose point is nearest to pos, within a few pixels; -1 if none.
    int rowAt(const QPoint &pos) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF plotRect() const;
    QFont tickFont() const;
    int yTickCount() const;
    QPointF toScreen(const QPointF &point, const QRectF &plot, const QRectF &range) const;
    QRectF range() const;

    const CalibrationCurve::Model *m_model;
};
