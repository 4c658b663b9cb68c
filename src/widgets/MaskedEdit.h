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

    // Restricts typing to `positions` digits. The edit then always shows
    // its positions: a typed digit as the style's password character when
    // the edit hides its text, an unfilled position as "*", so that two
    // typed digits of four read "●●**".
    void setDigitMask(int positions);

    // The text as the settings checks read it. With a digit mask every
    // unfilled position reads as a space, so a PIN of four blanks is "    ".
    QString value() const;
    // What the edit shows, with a digit mask its positions ("●●**").
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_positions = 0;
};
