/*
 * A plain-text label that, when its text is wider than its contents rect, first retries the font
 * at semi-condensed and then condensed stretch, and only if neither fits paints the condensed text
 * elided at the right. paintEvent and isElided both go through fittingFont, so what is painted and
 * whether the tooltip appears always agree. The hover tooltip shows the full text only while it is
 * shortened, and an explicitly set tooltip takes precedence.
 */
#include "dashboard/ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Plain text keeps the label from interpreting terminal-supplied text as rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QFont ElidedLabel::fittingFont(QString *shown) const
{
    const int available = contentsRect().width();
    QFont narrow = font();
    // If neither stretch fits, `narrow` is left at Condensed, so the elided text is measured and
    // painted in the narrowest font.
    for (int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        narrow.setStretch(stretch);
        if (QFontMetrics(narrow).horizontalAdvance(text()) <= available) {
            *shown = text();
            return narrow;
        }
    }
    *shown = QFontMetrics(narrow).elidedText(text(), Qt::ElideRight, available);
    return narrow;
}

bool ElidedLabel::isElided() const
{
    // Same fast path as paintEvent: text that fits at the normal font is never elided.
    if (fontMetrics().horizontalAdvance(text()) <= contentsRect().width())
        return false;
    QString shown;
    fittingFont(&shown);
    return shown != text();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    QString shown;
    const QFont narrow = fittingFont(&shown);
    QPainter painter(this);
    painter.setFont(narrow);
    Qt::Alignment align = alignment();
    // A shortened text starts at the left edge whatever the alignment, so
    // that its beginning stays readable.
    if (shown != text())
        align = Qt::AlignLeft | (align & Qt::AlignVertical_Mask);
    style()->drawItemText(&painter, contentsRect(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isElided())
            // A tooltip renders rich text on its own: the terminal's text goes
            // in converted, so "<img src=...>" stays characters.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text()), this);
        else
            QToolTip::hideText();
        // Returning true consumes the event so the base label does no tooltip handling of its own.
        return true;
    }
    return QLabel::event(event);
}
