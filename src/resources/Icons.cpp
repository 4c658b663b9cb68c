/*
 * Draws the program's small pictures at run time onto transparent pixmaps. Canvas owns a pixmap
 * together with a painter already begun on it, and finish ends that painter and hands back the
 * picture. Badged icons go through composed: a base function draws a 16-pixel picture, then
 * drawBadge lays a status mark over its lower right corner. The fold triangles, the stop square,
 * the record ring and dot, and the plain refresh arrows are drawn straight onto a canvas, while
 * home and appIcon use 32-pixel canvases.
 */
#include "resources/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Side of the default canvas; drawings made without a size argument use coordinates from 0 to 16.
constexpr int kButtonPicture = 16;

const QColor kOutline(96, 96, 96);
const QColor kGreen(0, 140, 0);
const QColor kRed(200, 0, 0);
const QColor kBlue(30, 90, 170);

// A transparent square canvas with antialiased drawing.
class Canvas
{
public:
    // The fill comes before begin, because Qt refuses to fill a pixmap while a painter is active
    // on it.
    explicit Canvas(int size = kButtonPicture) : m_pixmap(size, size)
    {
        m_pixmap.fill(Qt::transparent);
        m_painter.begin(&m_pixmap);
        m_painter.setRenderHint(QPainter::Antialiasing);
    }
    QPainter &painter() { return m_painter; }
    // Must be the last call on a canvas: once the painter has ended, nothing further drawn through
    // painter() reaches the pixmap.
    QPixmap finish()
    {
        m_painter.end();
        return m_pixmap;
    }

private:
    QPixmap m_pixmap;
    QPainter m_painter;
};

QPixmap triangle(bool pointingDown)
{
    Canvas canvas;
    QPainter &p = canvas.painter();
    // The two triangles mirror each other about y = 8. The white fill has alpha 160, so part of
    // the background shows through.
    const QPolygonF down{QPointF(3.5, 5.5), QPointF(12.5, 5.5), QPointF(8, 11)};
    const QPolygonF up{QPointF(3.5, 10.5), QPointF(12.5, 10.5), QPointF(8, 5)};
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawPolygon(pointingDown ? down : up);
    return canvas.finish();
}

// A page of text lines, the log output the terminal prints.
void drawPage(QPainter &p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 9, 12));
    p.setPen(QPen(QColor(140, 140, 140), 1));
    for (int y = 4; y <= 10; y += 2)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(9.5, y + 0.5));
}

// A radio mast, the GSM modem.
void drawMast(QPainter &p)
{
    p.setPen(QPen(kOutline, 1.2));
    p.drawLine(QPointF(6, 4), QPointF(6, 14));
    p.drawLine(QPointF(3, 14), QPointF(9, 14));
    p.drawLine(QPointF(6, 6), QPointF(3.5, 14));
    p.drawLine(QPointF(6, 6), QPointF(8.5, 14));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so this draws the arc from 30 to 150 degrees across
    // the top of the mast.
    p.drawArc(QRectF(2, 1, 8, 6), 30 * 16, 120 * 16);
}

// The small status badge in the lower right corner: a green "on" dot, a red
// "off" bar or blue refresh arrows.
enum class Badge { On, Off, Refresh };

void drawRefreshArrows(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(box, 60 * 16, 270 * 16);
    // The arrow head at the arc's open end.
    const QPointF tip(box.center().x() + box.width() / 2 * 0.5, box.top() + box.height() * 0.07);
    QPolygonF head{tip + QPointF(-2.5, -2), tip + QPointF(1.5, 0.5), tip + QPointF(-2, 2.5)};
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

void drawBadge(QPainter &p, Badge badge)
{
    // Every badge kind sits in or around this 7 x 7 square, which covers the canvas's lower right
    // corner.
    const QRectF box(9, 8, 7, 7);
    switch (badge) {
    case Badge::On:
        // The white pen gives the badge a rim that separates it from the base picture beneath.
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{QPointF(9.5, 7.5), QPointF(15.5, 11.5), QPointF(9.5, 15.5)});
        break;
    case Badge::Off:
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(kRed);
        p.drawRect(box.adjusted(0, 0.5, 0, -0.5));
        break;
    case Badge::Refresh:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // This disc is one pixel larger on each side than the arrows' box. It blanks out the base
        // picture behind the arrows.
        p.drawEllipse(box.adjusted(-1, -1, 1, 1));
        drawRefreshArrows(p, box, kBlue, 1.5);
        break;
    }
}

QIcon composed(void (*base)(QPainter &), Badge badge)
{
    Canvas canvas;
    base(canvas.painter());
    // The badge is drawn after the base, so it always lies on top.
    drawBadge(canvas.painter(), badge);
    return QIcon(canvas.finish());
}

} // namespace

namespace Icons {

QPixmap foldedSection()
{
    return triangle(true);
}

QPixmap openSection()
{
    return triangle(false);
}

QIcon logOn()
{
    return composed(drawPage, Badge::On);
}

QIcon logOff()
{
    return composed(drawPage, Badge::Off);
}

QIcon refresh()
{
    Canvas canvas;
    drawRefreshArrows(canvas.painter(), QRectF(2.5, 2.5, 11, 11), kBlue, 2);
    return QIcon(canvas.finish());
}

QIcon gsmLogOn()
{
    return composed(drawMast, Badge::On);
}

QIcon gsmLogOff()
{
    return composed(drawMast, Badge::Off);
}

QIcon gsmRefresh()
{
    return composed(drawMast, Badge::Refresh);
}

QIcon stop()
{
    Canvas canvas;
    QPainter &p = canvas.painter();
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
    return QIcon(canvas.finish());
}

// The session recording: a hollow ring while it is off, a red dot while a
// file takes the session. Drawn, as the ring and the dot of a text would
// need a second font: the window's own has neither.
QIcon recordOff()
{
    Canvas canvas;
    QPainter &p = canvas.painter();
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 4, 4);
    return QIcon(canvas.finish());
}

QIcon recordOn()
{
    Canvas canvas;
    QPainter &p = canvas.painter();
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
    return QIcon(canvas.finish());
}

QIcon home()
{
    Canvas canvas(32);
    QPainter &p = canvas.painter();
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{QPointF(4, 16), QPointF(16, 5), QPointF(28, 16)});
    p.drawRect(QRectF(8, 16, 16, 12));
    p.setBrush(kGreen);
    p.drawRect(QRectF(14, 20, 5, 8));
    return QIcon(canvas.finish());
}

QIcon appIcon()
{
    Canvas canvas(32);
    QPainter &p = canvas.painter();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 220, 192));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // A location pin over a signal wave.
    QPainterPath pin;
    pin.moveTo(16, 27);
    pin.cubicTo(8, 17, 8, 13, 8, 12);
    // From the left side at (8, 12), this sweeps clockwise over the top of the head to (24, 12).
    // The second cubic then closes the outline back to the point at (16, 27).
    pin.arcTo(QRectF(8, 4, 16, 16), 180, -180);
    pin.cubicTo(24, 13, 24, 17, 16, 27);
    p.setBrush(kGreen);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 12), 3.5, 3.5);
    return QIcon(canvas.finish());
}

} // namespace Icons
