#pragma once

#include <QLineEdit>

// An edit of the settings editors (SIM PINs, GPRS access texts). It is a
// kind of its own so that SetV can tell it from a read-only value edit: SetV
// writes its text only, and the change signal runs the editor's check as if
// the user had typed.
class MaskedEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskedEdit(QWidget *parent = nullptr);

    // Restricts typing to `positions` digits; an empty edit shows one "*"
    // per position.
    void setDigitMask(int positions);
    int digitPositions() const { return m_positions; }

    // The text as the settings checks read it. With a digit mask every
    // unfilled position reads as a space, so a PIN of four blanks is "    ".
    QString value() const;

private:
    int m_positions = 0;
};
