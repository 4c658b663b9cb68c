/*
 * Range and value changes arriving after the first paint, while the bar is visible, skip
 * QScrollBar's own repaint. One queued call per event-loop turn compares currentLook with the look
 * recorded at the last paint and updates only if they differ.
 */
#include "widgets/QuietScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
}

QuietScrollBar::Look QuietScrollBar::currentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = value() <= minimum();
    look.atMaximum = value() >= maximum();
    return look;
}

void QuietScrollBar::sliderChange(SliderChange change)
{
    // Orientation and step changes, and anything before the first paint,
    // take the usual way.
    if ((change != SliderRangeChange && change != SliderValueChange) || !m_hasPainted || !isVisible()) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Further changes before the queued check runs fold into that one check.
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(this, &QuietScrollBar::repaintIfChanged, Qt::QueuedConnection);
}

void QuietScrollBar::repaintIfChanged()
{
    m_checkQueued = false;
    if (currentLook() != m_painted)
        update();
}

void QuietScrollBar::paintEvent(QPaintEvent *event)
{
    // Recorded here, so the next check compares against what was actually drawn.
    m_painted = currentLook();
    m_hasPainted = true;
    QScrollBar::paintEvent(event);
}
