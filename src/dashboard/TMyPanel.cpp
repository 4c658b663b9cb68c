#include "dashboard/TMyPanel.h"

#include <QImage>
#include <QPainter>

TMyPanel::TMyPanel(QWidget *parent) : TMyPanel(QString(), parent) {}

TMyPanel::TMyPanel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Captions come from terminal readings and typed levels: never rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setText(text);
}

QColor TMyPanel::surfaceColorAt(const QPoint &pos)
{
    // Render the panel as a standard one into a tiny image and read the
    // pixel; m_sampling keeps that nested paint from drawing the frame.
    QImage sample(pos.x() + 1, pos.y() + 1, QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    m_sampling = true;
    render(&sample, QPoint(), QRegion(0, 0, pos.x() + 1, pos.y() + 1),
           QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_sampling = false;
    return QColor::fromRgba(sample.pixel(pos));
}

void TMyPanel::paintEvent(QPaintEvent *event)
{
    if (m_sampling || width() < 2 || height() < 2) {
        QLabel::paintEvent(event);
        return;
    }
    const QColor topLeft = surfaceColorAt(QPoint(1, 1));
    QLabel::paintEvent(event);

    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor::fromRgba(kRuleColor));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
