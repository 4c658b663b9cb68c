#pragma once

#include <QChar>
#include <QObject>

class QMenuBar;

// Alt and a letter open a menu of the bar whatever the keyboard layout: the
// bar's own mnemonics (Alt+Ф for "&Файл") match only the letter the layout
// types, so in a Latin layout the same key (Alt+A) is taken for the letter
// of that key in the Russian layout, and the other way round. A menu with
// no mnemonic answers to its first letter. Only key presses nothing else
// took reach this filter, so the bar's own mnemonics and the window's
// shortcuts keep their meaning.
class MenuAltKeys : public QObject
{
    Q_OBJECT
public:
    // Watches the key presses of the bar's window; lives as long as the bar.
    explicit MenuAltKeys(QMenuBar *bar);

    // The letter the same key types in the other of the two usual layouts
    // (Russian ЙЦУКЕН and Latin QWERTY), lower case; the letter itself when
    // it has none.
    static QChar otherLayoutLetter(QChar letter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenuBar *m_bar;
};
