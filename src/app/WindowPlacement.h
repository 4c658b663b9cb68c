#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window opens: at its designed place, moved up and left as
// far as needed for the whole window, frame included, to stay on the
// screen's available area (a panel takes its share). A screen smaller than
// the window gets it at its top left corner.
namespace WindowPlacement {

// The designed top left corner of the frame.
constexpr QPoint kDesigned(620, 291);
// Frame margins assumed before the window system has told them (a title
// bar and thin borders, somewhat larger than usual desktops draw them).
constexpr QMargins kAssumedFrame(8, 38, 8, 8);

// The frame's top left corner for a client area of this size.
QPoint framePosition(const QRect &available, const QSize &client, const QMargins &frame,
                     QPoint designed = kDesigned);

} // namespace WindowPlacement
