#include "widgets/MaskedEdit.h"

#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

const QChar kUnfilled = QLatin1Char('*');
// QLineEdit's own gap between its contents rectangle and the text.
constexpr int kTextMargin = 2;

} // namespace

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent) {}

void MaskedEdit::setDigitMask(int positions)
{
    m_positions = positions;
    // Not an input mask: a masked display would bullet the blank positions
    // too, so an empty PIN would look like a full one.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(positions)), this));
    setMaxLength(positions);
    update();
}

QString MaskedEdit::value() const
{
    if (m_positions <= 0)
        return text();
    // Unfilled positions trail the digits.
    return text().leftJustified(m_positions, QLatin1Char(' '), true);
}

QString MaskedEdit::shownText() const
{
    if (m_positions <= 0)
        return QLineEdit::displayText();
    QString shown = text().left(m_positions);
    if (echoMode() != QLineEdit::Normal) {
        const QChar hidden(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, this));
        shown.fill(hidden);
    }
    return shown + QString(m_positions - shown.size(), kUnfilled);
}

void MaskedEdit::paintEvent(QPaintEvent *event)
{
    if (m_positions <= 0) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Four short positions: drawn here whole, with the cursor after the
    // typed digits, rather than QLineEdit's text that omits the unfilled ones.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins()).adjusted(kTextMargin, 0, -kTextMargin, 0);

    const QString shown = shownText();
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    if (hasFocus() && !isReadOnly()) {
        const int x = area.left() + fontMetrics().horizontalAdvance(shown.left(cursorPosition()));
        const int top = area.center().y() - fontMetrics().height() / 2;
        painter.drawLine(x, top, x, top + fontMetrics().height() - 1);
    }
}
