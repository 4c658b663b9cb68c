/*
 * Gives the console edit a recall of the lines it sent. ConsoleKeys filters the edit's key
 * presses: Enter triggers the send action, while Up and Down fetch a line from CommandHistory into
 * the box. Each trigger of the send action records the box text, which ends browsing.
 */
#include "commands/CommandHistory.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

void CommandHistory::record(const QString &line)
{
    if (m_lines.isEmpty() || m_lines.constLast() != line)
        m_lines.append(line);
    while (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
    // A position equal to the list size means not browsing; e.g. with three lines it is 3, and the
    // next Up shows index 2.
    m_position = int(m_lines.size());
    m_draft.clear();
}

std::optional<QString> CommandHistory::older(const QString &current)
{
    if (m_position <= 0)
        return std::nullopt;
    const bool starting = m_position == m_lines.size();
    if (starting)
        m_draft = current;
    --m_position;
    // The box still holds the line just sent: the first step shows the one
    // before it, not the same text again.
    if (starting && m_position > 0 && m_lines.at(m_position) == current)
        --m_position;
    return m_lines.at(m_position);
}

std::optional<QString> CommandHistory::newer()
{
    if (m_position >= m_lines.size())
        return std::nullopt;
    ++m_position;
    // Stepping past the newest line, up to the list size, gives back the draft that older kept.
    return m_position == m_lines.size() ? m_draft : m_lines.at(m_position);
}

ConsoleKeys::ConsoleKeys(QLineEdit *box, QAction *send) : QObject(box), m_box(box), m_send(send)
{
    box->installEventFilter(this);
    // Whatever sent the line (Enter, the button, the menu), it is recalled.
    connect(send, &QAction::triggered, this, [this] { m_history.record(m_box->text()); });
}

bool ConsoleKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // A key with any modifier other than the keypad flag is left to the edit, so combinations like
    // Shift+Up keep their usual behaviour.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    std::optional<QString> recalled;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is consumed even while the action is disabled, so a blocked send does nothing.
        if (m_send->isEnabled())
            m_send->trigger();
        return true;
    case Qt::Key_Up:
        recalled = m_history.older(m_box->text());
        break;
    case Qt::Key_Down:
        recalled = m_history.newer();
        break;
    default:
        return false;
    }
    if (recalled)
        m_box->setText(*recalled);
    return true;
}
