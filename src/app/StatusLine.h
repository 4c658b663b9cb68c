#pragma once

#include <QLabel>

class QFontMetrics;

// The footer's message line. One line of plain text; a message wider than
// the line is shortened at a blank and ended with "…", never cut inside a
// word, and shown whole in the tooltip. text() stays the whole message, and
// the line never asks the window for more width than it has.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    // The details (advice, the whole story) go to the tooltip after the message.
    void setMessage(const QString &message, const QString &details = QString());
    void clearMessage();

    // What the line shows for its text at its present width.
    QString shownText() const;

    // The longest run of whole words of text that fits width with "…"
    // after it; text itself when it fits. A first word wider than the
    // line is the one thing shortened inside.
    static QString elideAtWord(const QString &text, const QFontMetrics &metrics, int width);

    // The text for a tooltip that shows it as it stands: Qt would take a
    // text that looks like markup for rich text, so such a text is escaped.
    static QString plainToolTip(const QString &text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
