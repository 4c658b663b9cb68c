#pragma once

class QAbstractButton;
class QAction;

// A push button that carries an action, as a menu item does: its click runs
// the action and it follows the action's enabled state.
void bindButtonToAction(QAbstractButton *button, QAction *action);
