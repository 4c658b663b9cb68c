#include "dashboard/MaskedEdit.h"

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent) {}

void MaskedEdit::setDigitMask(int positions)
{
    m_positions = positions;
    // "0" admits a digit without requiring one; the blank character follows ";".
    setInputMask(QString(positions, QLatin1Char('0')) + QStringLiteral(";*"));
}

QString MaskedEdit::value() const
{
    if (m_positions <= 0)
        return text();
    // QLineEdit drops unfilled positions from text(); they all trail the
    // digits, so padding restores them.
    return text().leftJustified(m_positions, QLatin1Char(' '), true);
}
