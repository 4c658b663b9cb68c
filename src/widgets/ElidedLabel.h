#pragma once

#include <QLabel>

// A label of the dashboard: plain text always (terminal strings must never
// turn into rich text). A text wider than the label is shortened with "…"
// and shown whole in its tooltip instead of being cut mid-letter; it keeps
// the window's font. text() stays the full text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    bool isElided() const;
    // The width of text() in the label's font, measured once per text.
    int textAdvance() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Measuring shapes the text: a repaint of an unchanged text (its
    // neighbour changed) reuses the width.
    mutable QString m_measuredText;
    mutable int m_measuredAdvance = -1;
};
