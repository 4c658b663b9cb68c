/*
 * Sets widget colours through the palette: setForeground changes one colour role only when it
 * differs from the colour asked for, and fillBackground sets the Window colour and turns on
 * auto-fill so the widget paints that ground itself.
 */
#include "widgets/WidgetColours.h"

#include <QWidget>

void setForeground(QWidget *widget, QPalette::ColorRole role, Rgb colour)
{
    // SetV runs for every value; leave an unchanged palette alone.
    if (widget->palette().color(role).rgba() == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(role, QColor::fromRgba(colour));
    widget->setPalette(palette);
}

void fillBackground(QWidget *widget, Rgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
