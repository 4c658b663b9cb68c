#pragma once

#include <QStyledItemDelegate>

// An item delegate that paints only the cells within the area being
// repainted. A tree view paints every cell of a row whenever any part of
// the row is repainted, and laying out a long text (a check's reason) is
// the costliest part of painting it: a changed stamp cell then costs its
// row's reason too. Cells outside the area would be clipped away anyway,
// so skipping them changes no pixel.
class PaintedAreaDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Whether `rect` (in the painter's coordinates) reaches into the area
    // the painter may paint; true when that area is not known.
    static bool inPaintedArea(const QPainter *painter, const QRect &rect);
};
