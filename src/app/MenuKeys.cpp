/*
 * Turns Alt plus a letter into opening the bar's menu with that letter, in either keyboard layout.
 * The pressed key's text, or its Qt key code for A–Z when the text is unusable, gives a lower-case
 * letter. otherLayoutLetter finds the same key's letter in the other layout, and the first
 * visible, enabled menu whose menuLetter equals either one becomes the bar's active action.
 */
#include "app/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// The keys of a PC keyboard, Latin QWERTY over Russian ЙЦУКЕН.
const char16_t kLatin[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
// Paired by index with kLatin: one position is one physical key, so both arrays must keep the same
// length and order.
const char16_t kRussian[] = u"йцукенгшщзхъфывапролджэячсмитьбюё";

// The letter a menu answers to: its mnemonic, else its first letter.
QChar menuLetter(const QMenu *menu)
{
    const QString title = menu->title();
    const qsizetype amp = title.indexOf(QLatin1Char('&'));
    // A trailing '&' has nothing after it and falls through to the title's first letter.
    if (amp >= 0 && amp + 1 < title.size())
        return title.at(amp + 1).toLower();
    return title.isEmpty() ? QChar() : title.at(0).toLower();
}

} // namespace

MenuAltKeys::MenuAltKeys(QMenuBar *bar) : QObject(bar), m_bar(bar)
{
    // Installed on the whole application, so the filter sees every object's key presses;
    // eventFilter drops those outside the bar's window.
    qApp->installEventFilter(this);
}

QChar MenuAltKeys::otherLayoutLetter(QChar letter)
{
    const QChar lower = letter.toLower();
    // The loop ends at kLatin's terminating null; e.g. 'q' at index 0 gives 'й', and 'й' gives
    // 'q'.
    for (int i = 0; kLatin[i]; ++i) {
        if (QChar(kLatin[i]) == lower)
            return QChar(kRussian[i]);
        if (QChar(kRussian[i]) == lower)
            return QChar(kLatin[i]);
    }
    return lower;
}

bool MenuAltKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only Alt alone, keypad flag aside, qualifies: Ctrl+Alt or Shift+Alt pass through untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // An open QMenu is skipped so it keeps its own keys.
    if (!widget || widget->window() != m_bar->window() || qobject_cast<QMenu *>(widget))
        return false;
    QChar typed = key->text().isEmpty() ? QChar() : key->text().at(0);
    if (typed.isNull() || !typed.isPrint())
        typed = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z ? QChar(char16_t(key->key())) : QChar();
    if (typed.isNull())
        return false;
    const QChar letter = typed.toLower();
    const QChar other = otherLayoutLetter(letter);
    for (QAction *entry : m_bar->actions()) {
        QMenu *menu = entry->menu();
        if (!menu || !entry->isVisible() || !entry->isEnabled())
            continue;
        const QChar wanted = menuLetter(menu);
        if (wanted == letter || wanted == other) {
            m_bar->setActiveAction(entry);
            return true;
        }
    }
    return false;
}
