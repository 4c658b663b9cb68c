#pragma once

#include "commands/CommandTable.h"

#include <functional>

class QAbstractButton;
class QAction;

// A push button that carries an action, as a menu item does: its click runs
// the action and it follows the action's enabled state.
void bindButtonToAction(QAbstractButton *button, QAction *action);

// Binds every button of the command table to its row's action. `button`
// resolves a control once, from the index of the page that built it.
void bindCommandButtons(const std::function<QAbstractButton *(CommandControl)> &button,
                        const std::function<QAction *(Command)> &action);
