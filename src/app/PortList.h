#pragma once

#include "serial/PortDirectory.h"

#include <QObject>

#include <functional>
#include <vector>

class Dashboard;
class QAction;
class QActionGroup;
class QMenu;
class QToolButton;
class QWidget;

// One port as the window offers it: the device, its entry in the device
// menu and its button in the connection section (inside the panel that
// shows by its colours whether the port is in use).
struct PortSlot
{
    PortEntry port;
    QAction *entry = nullptr;
    QWidget *panel = nullptr;       // null when the page has no connection section
    QToolButton *button = nullptr;  // inside panel
};

// The ports the window offers, in listing order, each kept as one record.
// The widgets also carry the number in "tag" and the path in "devicePath",
// which outside checks read; the window itself reads the records.
class PortList : public QObject
{
    Q_OBJECT
public:
    using Pick = std::function<void(int number)>;

    // Entries go into menu before entriesEnd, in group; buttons into the
    // dashboard's connection section. pick runs when either is used.
    PortList(QMenu *menu, QAction *entriesEnd, QActionGroup *group, Dashboard &dashboard, Pick pick,
             QObject *parent = nullptr);
    ~PortList() override;

    // A refresh: every entry and button goes, the listed ports come anew.
    void rebuild(const QList<PortEntry> &ports);
    // A change of devices: the ports still there keep their entries (and
    // the menu's check mark) and move to their place in listing order;
    // those that went go, new ones come.
    void sync(const QList<PortEntry> &ports);

    const std::vector<PortSlot> &listed() const { return m_slots; }
    const PortSlot *find(int number) const;
    // The port whose device is path, as `same` compares two device paths.
    const PortSlot *find(const QString &path, const std::function<bool(const QString &, const QString &)> &same) const;

    // Only the port in use (0: none) is black with green text.
    void showInUse(int number);
    // The port's menu entry takes the check mark.
    void check(int number);

private:
    PortSlot make(const PortEntry &port);
    void drop(PortSlot &slot);
    void place(const PortSlot &slot);

    QMenu *m_menu;
    QAction *m_entriesEnd;
    QActionGroup *m_group;
    Dashboard &m_dashboard;
    Pick m_pick;
    std::vector<PortSlot> m_slots;
};
