/*
 * Keeps, for each listed port, a menu entry in the radio group and, when the dashboard has a
 * connection section, a panel holding a white strip and a numbered tool button; the entry and the
 * button both call the pick function with the port's number. rebuild throws every record away and
 * makes all of them again, while sync keeps the records whose number and path are both still
 * listed and puts them back in listing order. Lookups go through the records in listing order and
 * return the first match. A returned pointer points into the vector, so it lasts only until the
 * next rebuild or sync.
 */
#include "app/PortList.h"

#include "app/StatusLine.h"
#include "core/StatusColors.h"
#include "dashboard/Dashboard.h"
#include "widgets/WidgetColours.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

// Set for outside checks only (see the class comment).
constexpr const char *kTag = "tag";
constexpr const char *kDevicePath = "devicePath";

// Only the port in use is black with green text; the others the reverse.
// The button's own ground follows the panel's, so that the raised face a
// flat button shows under the mouse keeps the colours of its state.
void colourPortPanel(QWidget *panel, bool inUse)
{
    // The two colours only swap places: ground and text for a port in use are text and ground for
    // any other.
    const Rgb ground = inUse ? StatusColor::clBlack : StatusColor::clMoneyGreen;
    const Rgb text = inUse ? StatusColor::clMoneyGreen : StatusColor::clBlack;
    fillBackground(panel, ground);
    setForeground(panel, QPalette::Button, ground);
    setForeground(panel, QPalette::WindowText, text);
    setForeground(panel, QPalette::ButtonText, text);
}

} // namespace

PortList::PortList(QMenu *menu, QAction *entriesEnd, QActionGroup *group, Dashboard &dashboard, Pick pick,
                   QObject *parent)
    : QObject(parent), m_menu(menu), m_entriesEnd(entriesEnd), m_group(group), m_dashboard(dashboard),
      m_pick(std::move(pick))
{
}

PortList::~PortList() = default; // the menu and the page own the widgets

void PortList::rebuild(const QList<PortEntry> &ports)
{
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it)
        drop(*it);
    // After drop each record is empty, so clearing removes them before the new records are made in
    // listing order.
    m_slots.clear();
    for (const PortEntry &port : ports)
        m_slots.push_back(make(port));
}

void PortList::sync(const QList<PortEntry> &ports)
{
    std::vector<PortSlot> kept;
    for (PortSlot &slot : m_slots) {
        // A record is kept only when both its number and its device path are listed. If number 2
        // moves from /dev/ttyUSB0 to /dev/ttyUSB1, the old record is dropped and a new one is made
        // below.
        const bool listed = std::any_of(ports.cbegin(), ports.cend(), [&slot](const PortEntry &port) {
            return port.number == slot.port.number && port.devicePath == slot.port.devicePath;
        });
        if (listed)
            kept.push_back(slot);
        else
            drop(slot);
    }
    // The dropped records were reset in place and the kept ones were copied out, so m_slots can be
    // emptied and filled again in listing order.
    m_slots.clear();
    for (const PortEntry &port : ports) {
        // kept holds only records whose number and path are both listed, so matching on the number
        // alone finds the record to reuse.
        auto same = std::find_if(kept.begin(), kept.end(),
                                 [&port](const PortSlot &slot) { return slot.port.number == port.number; });
        if (same == kept.end()) {
            m_slots.push_back(make(port));
            continue;
        }
        // Kept ones move to their place in listing order.
        same->port = port;
        // Inserting an entry or panel that is already present moves it. Because every entry, kept
        // or new, goes in before the same separator one after another, the menu ends in listing
        // order.
        place(*same);
        m_slots.push_back(*same);
    }
}

// Returns the first record with this number, or null.
const PortSlot *PortList::find(int number) const
{
    for (const PortSlot &slot : m_slots) {
        if (slot.port.number == number)
            return &slot;
    }
    return nullptr;
}

// same is called with the listed path first and the asked-for path second; the first match wins.
const PortSlot *PortList::find(const QString &path,
                               const std::function<bool(const QString &, const QString &)> &same) const
{
    for (const PortSlot &slot : m_slots) {
        if (same(slot.port.devicePath, path))
            return &slot;
    }
    return nullptr;
}

// A number that no record has, such as 0, leaves every panel in the not-in-use colours. Records
// without a panel are skipped.
void PortList::showInUse(int number)
{
    for (const PortSlot &slot : m_slots) {
        if (slot.panel)
            colourPortPanel(slot.panel, slot.port.number == number);
    }
}

void PortList::check(int number)
{
    // A number that is not listed changes nothing.
    if (const PortSlot *slot = find(number))
        slot->entry->setChecked(true);
}

PortSlot PortList::make(const PortEntry &port)
{
    PortSlot slot;
    slot.port = port;
    const int number = port.number;
    auto *entry = new QAction(port.caption, m_menu);
    entry->setProperty(kTag, number);
    entry->setProperty(kDevicePath, port.devicePath);
    entry->setCheckable(true);
    entry->setToolTip(port.devicePath);
    // Only ports 1 to 9 get a key: port 3 gives Qt::Key_0 + 3, which is Key_3, so the shortcut is
    // Ctrl+3.
    if (number >= 1 && number <= 9)
        entry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number)));
    m_group->addAction(entry);
    // Entries stand in listing order between the two separators.
    m_menu->insertAction(m_entriesEnd, entry);
    // The lambda captures the number and not the record, because sync copies records around.
    connect(entry, &QAction::triggered, this, [this, number] { m_pick(number); });
    slot.entry = entry;

    QWidget *panelCom = m_dashboard.panelCom();
    // Without a connection section the record has only its entry; panel and button stay null.
    if (!panelCom)
        return slot;
    auto *panel = new QWidget(panelCom);
    panel->setProperty(kTag, number);
    panel->setProperty(kDevicePath, port.devicePath);
    // 28 is the 4-pixel strip plus the 24-pixel button, since the row has no margins and no
    // spacing.
    panel->setFixedWidth(28);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    colourPortPanel(panel, false);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *strip = new QWidget(panel);
    // A tag of -1 keeps outside checks that read tags from taking the strip for a port.
    strip->setProperty(kTag, -1);
    strip->setFixedWidth(4);
    fillBackground(strip, StatusColor::clWhite);
    auto *button = new QToolButton(panel);
    button->setText(QString::number(number));
    button->setProperty(kTag, number);
    button->setProperty(kDevicePath, port.devicePath);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    // Named as the menu names the port: "Порт ttyUSB0", "Порт COM3".
    button->setToolTip(StatusLine::plainToolTip(QStringLiteral("Порт ") + port.caption));
    connect(button, &QToolButton::clicked, this, [this, number] { m_pick(number); });
    row->addWidget(strip);
    row->addWidget(button);
    // Port buttons stand left of the stop button, in listing order.
    m_dashboard.insertPortButton(panel);
    slot.panel = panel;
    slot.button = button;
    return slot;
}

void PortList::drop(PortSlot &slot)
{
    m_menu->removeAction(slot.entry);
    delete slot.entry;
    delete slot.panel;
    // Reset so that the record no longer points at the deleted widgets.
    slot = PortSlot();
}

void PortList::place(const PortSlot &slot)
{
    m_menu->insertAction(m_entriesEnd, slot.entry);
    if (slot.panel) {
        // The panel is taken out of its layout first, so that the dashboard inserts it anew at its
        // place in listing order.
        slot.panel->parentWidget()->layout()->removeWidget(slot.panel);
        m_dashboard.insertPortButton(slot.panel);
    }
}
