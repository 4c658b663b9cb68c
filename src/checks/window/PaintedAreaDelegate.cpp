#include "checks/window/PaintedAreaDelegate.h"

#include <QPaintEngine>
#include <QPainter>

bool PaintedAreaDelegate::inPaintedArea(const QPainter *painter, const QRect &rect)
{
    QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    // Where device pixels are not the painter's, every cell is painted.
    if (!engine || !painter->device() || painter->device()->devicePixelRatio() != 1.0)
        return true;
    // The widget's repaint area, in the device's pixels.
    const QRegion area = engine->systemClip();
    if (area.isEmpty())
        return true;
    return area.intersects(painter->deviceTransform().mapRect(rect));
}

void PaintedAreaDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (inPaintedArea(painter, option.rect))
        QStyledItemDelegate::paint(painter, option, index);
}
