#include "dashboard/MaskedEdit.h"

#include <QRegularExpressionValidator>

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent) {}

void MaskedEdit::setDigitMask(int positions)
{
    m_positions = positions;
    // Not an input mask: a masked display would bullet the blank positions
    // too, so an empty PIN would look like a full one.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(positions)), this));
    setMaxLength(positions);
    setPlaceholderText(QString(positions, QLatin1Char('*')));
}

QString MaskedEdit::value() const
{
    if (m_positions <= 0)
        return text();
    // Unfilled positions trail the digits.
    return text().leftJustified(m_positions, QLatin1Char(' '), true);
}
