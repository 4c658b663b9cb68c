#pragma once

// The page's controls by object name, as the outside checks find them. The
// program wires its controls through the handles the page kept while it
// built them; the tests reach the same widgets the way a user's tools do,
// so a handle that points at the wrong widget shows as a difference.

#include "core/Controls.h"
#include "dashboard/Dashboard.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace DashboardNames {

inline QWidget *control(const Dashboard &dashboard, const QString &name)
{
    QWidget *panel = dashboard.panel0();
    return panel->objectName() == name ? panel : panel->findChild<QWidget *>(name);
}

// Writes a named control: a decoders' control through its handle, any other
// (L_PSTAT, L_PNUM) through SetV on the widget; an unknown name writes nothing.
inline void setValue(Dashboard &dashboard, const QString &name, const QString &text, QRgb color)
{
    if (const std::optional<Control> identity = controlByName(name))
        dashboard.setValue(*identity, text, color);
    else if (QWidget *widget = control(dashboard, name))
        dashboard.SetV(widget, text, color);
}

inline void setBar(Dashboard &dashboard, const QString &name, int position)
{
    if (const std::optional<Control> identity = controlByName(name))
        dashboard.setBar(*identity, position);
}

inline void setCaption(Dashboard &dashboard, const QString &name, const QString &text)
{
    if (const std::optional<Control> identity = controlByName(name))
        dashboard.setCaption(*identity, text);
}

// What a named label shows (through the widget, not the handle).
inline QString caption(const Dashboard &dashboard, const QString &name)
{
    auto *label = qobject_cast<QLabel *>(control(dashboard, name));
    return label ? label->text() : QString();
}

} // namespace DashboardNames
