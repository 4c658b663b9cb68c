#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that repaints only when what it shows changes. A log that
// grows at every display tick changes its scroll bar's range and value each
// time, yet once it holds a few hundred lines the handle sits at the bottom
// with its smallest length and looks the same after every change: a plain
// scroll bar would still repaint its whole length (with the style's
// gradients) at every tick. A change is compared with the painted picture
// once the event loop turns, so the steps in between (the range grows, then
// the value follows to the new end) do not count.
class QuietScrollBar : public QScrollBar
{
public:
    explicit QuietScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the style draws from the range and value: the handle's place and
    // whether either end is reached (the arrows are drawn disabled there).
    struct Look
    {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &other) const
        {
            return handle == other.handle && atMinimum == other.atMinimum && atMaximum == other.atMaximum;
        }
        bool operator!=(const Look &other) const { return !(*this == other); }
    };
    Look currentLook() const;
    void repaintIfChanged();

    Look m_painted;
    bool m_hasPainted = false;
    bool m_checkQueued = false;
};
