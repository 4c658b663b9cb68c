#include "app/WindowPlacement.h"

#include <QtGlobal>

namespace WindowPlacement {

QPoint framePosition(const QRect &available, const QSize &client, const QMargins &frame, QPoint designed)
{
    const QSize whole = client.grownBy(frame);
    QRect placed(designed, whole);
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    // Too large for the screen: its top left corner, so the menus stay in reach.
    placed.moveTopLeft(QPoint(qMax(placed.left(), available.left()), qMax(placed.top(), available.top())));
    return placed.topLeft();
}

} // namespace WindowPlacement
