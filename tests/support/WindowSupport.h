#pragma once

// Building the real window around pseudo-terminals offered as extra ports.

#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "PtyPair.h"

#include <QAction>
#include <QMenu>
#include <QSize>
#include <QStringList>
#include <QTest>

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

    // Shows the window (at this size, if one is given) and waits until it is
    // on the screen.
    bool showExposed(QSize size = QSize())
    {
        if (size.isValid())
            form->resize(size);
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
};

// The window tests' preamble: a window connected to a fresh pseudo-terminal,
// shown (at size, if valid) and exposed; the test is skipped where the machine has no
// pseudo-terminals, and fails if the window did not connect or show.
#define PROBEX_OPEN_CONNECTED_WINDOW(window, size)                                                                  \
    do {                                                                                                           \
        if (!(window).open())                                                                                      \
            QSKIP(qPrintable((window).problem));                                                                   \
        QVERIFY((window).form->driver()->Connected());                                                            \
        QVERIFY((window).showExposed(size));                                                                \
    } while (false)
