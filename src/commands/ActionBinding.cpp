#include "commands/ActionBinding.h"

#include <QAbstractButton>
#include <QAction>

void bindButtonToAction(QAbstractButton *button, QAction *action)
{
    if (!button || !action)
        return;
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
}
