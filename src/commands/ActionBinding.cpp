/*
 * Ties buttons to actions: a click triggers the action, and the button takes on the action's
 * enabled state, both now and on every later change.
 */
#include "commands/ActionBinding.h"

#include <QAbstractButton>
#include <QAction>

void bindButtonToAction(QAbstractButton *button, QAction *action)
{
    if (!button || !action)
        return;
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    // Set once by hand, because the enabledChanged connection only carries later changes.
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
}

void bindCommandButtons(const std::function<QAbstractButton *(CommandControl)> &button,
                        const std::function<QAction *(Command)> &action)
{
    for (const CommandRow &row : commandTable()) {
        for (CommandControl control : row.buttons)
            bindButtonToAction(button(control), action(row.command));
    }
}
