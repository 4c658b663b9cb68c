#pragma once

#include <QLabel>

// A cell panel whose text() is its caption. Around the inside of its edge
// it draws a frame whose top and left sides take the colour of its own
// ground (its pixel at (1, 1)), so they vanish into the background, and whose bottom and
// right sides are light gray: stacked cells read as a ruled table.
class TMyPanel : public QLabel
{
    Q_OBJECT
public:
    explicit TMyPanel(QWidget *parent = nullptr);
    explicit TMyPanel(const QString &text, QWidget *parent = nullptr);

    static constexpr QRgb kRuleColor = 0xFFE5E5E5u; // RGB 229,229,229

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor surfaceColor() const;
};
