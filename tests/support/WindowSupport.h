#pragma once

// Building the real window around pseudo-terminals offered as extra ports.

#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "PtyPair.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <memory>

// The menu entry of a port offered through PROBEX_EXTRA_PORTS.
inline QAction *portEntry(const TForm1 &form, const QString &path)
{
    for (QAction *item : form.findChild<QMenu *>(QStringLiteral("DeviceItem"))->actions()) {
        if (item->property("devicePath").toString() == path)
            return item;
    }
    return nullptr;
}

// A window whose port list offers these device paths; they stay offered for
// the window's later refreshes.
inline std::unique_ptr<TForm1> formOffering(const QStringList &paths)
{
    qputenv("PROBEX_EXTRA_PORTS", paths.join(QLatin1Char(':')).toLocal8Bit());
    return std::make_unique<TForm1>();
}

// The window with a fresh pseudo-terminal picked in its port menu.
struct ConnectedWindow
{
    PtyPair pty;
    std::unique_ptr<TForm1> form;
    QString problem; // why this machine cannot make the pair

    // False only when there are no pseudo-terminals; whether the window
    // connected is for the test to check.
    bool open()
    {
        if (!pty.open(&problem))
            return false;
        form = formOffering({pty.slavePath()});
        if (QAction *entry = portEntry(*form, pty.slavePath()))
            entry->trigger();
        return true;
    }
};
