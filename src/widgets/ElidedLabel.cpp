#include "widgets/ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

int ElidedLabel::textAdvance() const
{
    const QString &current = text();
    if (m_measuredAdvance < 0 || current != m_measuredText) {
        m_measuredText = current;
        m_measuredAdvance = fontMetrics().horizontalAdvance(current);
    }
    return m_measuredAdvance;
}

bool ElidedLabel::isElided() const
{
    return textAdvance() > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    const int available = contentsRect().width();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, available);
    QPainter painter(this);
    // A shortened text starts at the left edge whatever the alignment, so
    // that its beginning stays readable.
    const Qt::Alignment align = Qt::AlignLeft | (alignment() & Qt::AlignVertical_Mask);
    style()->drawItemText(&painter, contentsRect(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_measuredAdvance = -1;
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (isElided())
            // A tooltip renders rich text on its own: the terminal's text goes
            // in converted, so "<img src=...>" stays characters.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
