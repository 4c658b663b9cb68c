#include "widgets/TMyPanel.h"

#include <QPainter>

TMyPanel::TMyPanel(QWidget *parent) : TMyPanel(QString(), parent) {}

TMyPanel::TMyPanel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Captions come from terminal readings and typed levels: never rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setText(text);
}

QColor TMyPanel::surfaceColor() const
{
    // The panel's pixel at (1, 1) is its ground: its own background when it
    // fills one, else what shows through from the nearest widget that does.
    // (A widget cannot read back its own pixels while it paints.)
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return palette().color(backgroundRole());
}

void TMyPanel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (width() < 2 || height() < 2)
        return;
    const QColor topLeft = surfaceColor();

    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor::fromRgba(kRuleColor));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}
