// Port discovery and connection: the port entries and buttons, start, stop,
// line speed and the connection state on screen; the port list following
// devices as they come and go, and the reconnect to a device that went away.
#include "app/MainForm.h"

#include "app/StatusLine.h"
#include "app/WindowSink.h"
#include "commands/CommandGate.h"
#include "core/StatusColors.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardTables.h"
#include "serial/CommDrv.h"
#include "serial/DeviceReconnect.h"
#include "serial/LineSilence.h"
#include "serial/PortDirectory.h"
#include "serial/PortWatcher.h"
#include "sessionlog/SessionLog.h"
#include "telemetry/ReceivePath.h"
#include "widgets/WidgetColours.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr const char *kTag = "tag";
constexpr const char *kDevicePath = "devicePath";

int tagOf(const QObject *object)
{
    return object ? object->property(kTag).toInt() : 0;
}

// Only the port in use is black with green text; the others the reverse.
// The button's own ground follows the panel's, so that the raised face a
// flat button shows under the mouse keeps the colours of its state.
void colourPortPanel(QWidget *panel, bool inUse)
{
    const Rgb ground = inUse ? StatusColor::clBlack : StatusColor::clMoneyGreen;
    const Rgb text = inUse ? StatusColor::clMoneyGreen : StatusColor::clBlack;
    fillBackground(panel, ground);
    setForeground(panel, QPalette::Button, ground);
    setForeground(panel, QPalette::WindowText, text);
    setForeground(panel, QPalette::ButtonText, text);
}

QString waitText(int ms)
{
    if (ms >= 60000 && ms % 60000 == 0)
        return QStringLiteral("%1 мин").arg(ms / 60000);
    return QStringLiteral("%1 с").arg((ms + 999) / 1000);
}

QString speedText(TCommPortDriver::TPortBaudRate speed)
{
    return QStringLiteral("%1 бит/с").arg(TCommPortDriver::baudRateValue(speed));
}

} // namespace

void TForm1::FindActionExecute()
{
    // Entries and buttons of the previous listing go; everything else stays.
    const QList<QAction *> items = DeviceItem->actions();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (tagOf(*it) > 0) {
            DeviceItem->removeAction(*it);
            delete *it;
        }
    }
    if (QWidget *panelCom = m_dashboard->panelCom()) {
        const QList<QWidget *> children = panelCom->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if (tagOf(*it) > 0)
                delete *it;
        }
    }
    PortDirectory &directory = PortDirectory::instance();
    const QList<SystemPort> system = PortDirectory::systemPorts();
    // The port watch that starts with the window takes this listing as its
    // starting point: start-up lists the system's ports once.
    if (!m_portWatcher)
        m_systemListing = system;
    for (const PortEntry &port : directory.listPorts(system, PortDirectory::presentPaths(directory.extraPorts())))
        addPort(port);
    // The open port's new button shows it in use at once.
    UpdatePort();
}

void TForm1::addPort(const PortEntry &port)
{
    const int number = port.number;
    const QString &devicePath = port.devicePath;
    auto *entry = new QAction(port.caption, DeviceItem);
    entry->setProperty(kTag, number);
    entry->setProperty(kDevicePath, devicePath);
    entry->setCheckable(true);
    entry->setToolTip(devicePath);
    if (number >= 1 && number <= 9)
        entry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number)));
    m_portGroup->addAction(entry);
    // Entries stand in listing order between the two separators.
    DeviceItem->insertAction(m_portEntriesEnd, entry);
    connect(entry, &QAction::triggered, this, [this, entry] { StartExecute(entry); });

    QWidget *panelCom = m_dashboard->panelCom();
    if (!panelCom)
        return;
    auto *panel = new QWidget(panelCom);
    panel->setProperty(kTag, number);
    panel->setProperty(kDevicePath, devicePath);
    panel->setFixedWidth(28);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    colourPortPanel(panel, false);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *strip = new QWidget(panel);
    strip->setProperty(kTag, -1);
    strip->setFixedWidth(4);
    fillBackground(strip, StatusColor::clWhite);
    auto *button = new QToolButton(panel);
    button->setText(QString::number(number));
    button->setProperty(kTag, number);
    button->setProperty(kDevicePath, devicePath);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    // Named as the menu names the port: "Порт ttyUSB0", "Порт COM3".
    button->setToolTip(StatusLine::plainToolTip(QStringLiteral("Порт ") + port.caption));
    connect(button, &QToolButton::clicked, this, [this, button] { StartExecute(button); });
    row->addWidget(strip);
    row->addWidget(button);
    // Port buttons stand left of the stop button, in listing order.
    m_dashboard->insertPortButton(panel);
}

void TForm1::StartExecute(QObject *Sender)
{
    // Picking a port ends any wait for a device that went away; what the old
    // one sent is shown before the page may be cleared.
    cancelReconnect();
    m_awaitedPortPath.clear();
    m_sink->applyNow();
    const int port = tagOf(Sender);
    if (Q->port() != port) {
        m_receive->resetTotal();
        StatClearExecute();
    }
    Q->Disconnect();
    m_silence->stop();
    Q->setPort(port);
    UpdateSpeed(false);
    const bool open = Q->Connect();
    m_connectionProblem = open ? QString() : Q->lastError();
    if (open) {
        // Who is on the other end, for a reconnect: the serial number comes
        // with the listing.
        m_connectedDevice = {Q->port(), QFileInfo(Q->devicePath()).fileName(), Q->devicePath(), QString()};
        for (const PortEntry &listed : PortDirectory::instance().listPorts()) {
            if (listed.number == Q->port())
                m_connectedDevice = listed;
        }
        if (m_footerShowsConnection)
            showFooterMessage(QString(), false);
    } else {
        // The reason fits the footer; what to do about it is in its tooltip.
        const QString advice = Q->lastAdvice();
        showFooterMessage(advice.isEmpty() ? m_connectionProblem : m_connectionProblem.chopped(advice.size() + 1), true,
                          advice);
    }
    UpdatePort();
    showPortName();
    // Straight onto the page: the sink's next picture is not held back by it.
    m_dashboard->setValue(Control::LL_PIN, m_receive->totalText(), StatusColor::clGray);
    UpdateStatus();
}

void TForm1::showPortName()
{
    // The port's system name stands where the terminal's tools show "COM<n>".
    const QString path = PortDirectory::instance().pathFor(Q->port());
    m_dashboard->setValue(DashboardTables::kPortNumberLabel, path.isEmpty() ? QStringLiteral("COM%1").arg(Q->port())
                                                                    : QFileInfo(path).fileName(),
                          StatusColor::clBlack);
}

void TForm1::StopActionExecute()
{
    cancelReconnect();
    m_awaitedPortPath.clear();
    if (Q->Connected())
        showStaleValues(true);
    Q->Disconnect();
    m_connectionProblem.clear();
    m_dashboard->setValue(DashboardTables::kPortNumberLabel, QStringLiteral("-"), StatusColor::clBlack);
    UpdateSpeed(true);
    UpdateStatus();
    UpdatePort();
}

void TForm1::onConnectionLost(const QString &reason)
{
    // The driver has closed the port; everything received so far stays (and
    // is shown now), and the speed can be chosen again as after a stop.
    m_sink->applyNow();
    m_connectionProblem = reason;
    showStaleValues(true);
    UpdateSpeed(true);
    const bool wait = !m_connectedDevice.devicePath.isEmpty() && m_connectedDevice.number == Q->port();
    if (wait)
        m_reconnect->begin(m_connectedDevice);
    UpdateStatus();
    UpdatePort();
    const QString unplugged = QStringLiteral("Устройство отключено или перестало отвечать");
    const QString waiting = wait ? QStringLiteral("; ожидание его возвращения (до %1)").arg(waitText(m_reconnect->limitMs()))
                                 : QString();
    showFooterMessage(unplugged + waiting + QStringLiteral(". Подробности: ") + reason, true);
    m_log->WriteNote(unplugged + QStringLiteral(" (") + m_connectedDevice.caption + QStringLiteral(")") + waiting
                     + QStringLiteral(". ") + reason);
}

void TForm1::onUnfinishedFrameDropped(int bytes)
{
    // In a line of its own: the bytes were never a frame, and the next
    // device's first line must not read as their continuation.
    const int tens = bytes % 100;
    const int ones = bytes % 10;
    const QString unit = (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) ? QStringLiteral("байта")
                                                                              : QStringLiteral("байт");
    m_log->WriteNote(QStringLiteral("Незаконченная строка отброшена (%1 %2): её конец не придёт после закрытия "
                                    "порта или потери связи")
                         .arg(bytes)
                         .arg(unit));
}

void TForm1::watchPorts()
{
    const QStringList extraPaths = PortDirectory::instance().extraPorts();
    m_portWatcher = m_systemListing ? new PortWatcher(extraPaths, *m_systemListing, this)
                                    : new PortWatcher(extraPaths, true, this);
    m_systemListing.reset();
    connect(m_portWatcher, &PortWatcher::portsChanged, this, &TForm1::onPortsChanged);
    m_reconnect = new DeviceReconnect([] { return PortDirectory::instance().listPorts(); },
                                      [this](const PortEntry &port) { return reopen(port); }, this);
    connect(m_reconnect, &DeviceReconnect::reconnected, this, &TForm1::onReconnected);
    connect(m_reconnect, &DeviceReconnect::gaveUp, this, &TForm1::onReconnectGaveUp);
}

void TForm1::onPortsChanged()
{
    syncPorts(PortDirectory::instance().listPorts());
    if (!m_awaitedPortPath.isEmpty()) {
        for (QAction *item : DeviceItem->actions()) {
            if (tagOf(item) > 0 && item->property(kDevicePath).toString() == m_awaitedPortPath) {
                // A pick as the user's own: StartExecute ends the wait.
                item->trigger();
                return;
            }
        }
    }
    m_reconnect->portsChanged();
}

void TForm1::syncPorts(const QList<PortEntry> &ports)
{
    // Unlike a refresh, entries and buttons of ports still there stay as they
    // are (with the menu's check mark); only those that went or came change.
    auto listed = [&ports](const QObject *object) {
        const int number = tagOf(object);
        const QString path = object->property(kDevicePath).toString();
        return std::any_of(ports.cbegin(), ports.cend(), [&](const PortEntry &port) {
            return port.number == number && port.devicePath == path;
        });
    };
    QWidget *panelCom = m_dashboard->panelCom();
    QList<QWidget *> panels;
    if (panelCom) {
        for (QWidget *panel : panelCom->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (tagOf(panel) > 0)
                panels << panel;
        }
    }
    QHash<int, QAction *> entryOf;
    for (QAction *item : DeviceItem->actions()) {
        if (tagOf(item) <= 0)
            continue;
        if (listed(item)) {
            entryOf.insert(tagOf(item), item);
        } else {
            DeviceItem->removeAction(item);
            delete item;
        }
    }
    QHash<int, QWidget *> panelOf;
    for (QWidget *panel : panels) {
        if (listed(panel))
            panelOf.insert(tagOf(panel), panel);
        else
            delete panel;
    }
    for (const PortEntry &port : ports) {
        if (!entryOf.contains(port.number)) {
            addPort(port);
            continue;
        }
        // Kept ones move to their place in listing order.
        DeviceItem->insertAction(m_portEntriesEnd, entryOf.value(port.number));
        if (QWidget *panel = panelOf.value(port.number)) {
            panelCom->layout()->removeWidget(panel);
            m_dashboard->insertPortButton(panel);
        }
    }
    UpdatePort();
}

bool TForm1::reopen(const PortEntry &port)
{
    // The same speed and line settings: the driver kept them.
    Q->Disconnect();
    Q->setPort(port.number);
    return Q->Connect();
}

void TForm1::onReconnected(const PortEntry &port)
{
    m_connectedDevice = port;
    m_connectionProblem.clear();
    // The device may be back before the watcher has said so: list it now.
    syncPorts(PortDirectory::instance().listPorts());
    for (QAction *item : DeviceItem->actions()) {
        if (tagOf(item) == port.number)
            item->setChecked(true);
    }
    UpdateSpeed(false);
    UpdatePort();
    showPortName();
    UpdateStatus();
    if (m_footerShowsConnection)
        showFooterMessage(QString(), false);
    m_log->WriteNote(QStringLiteral("Устройство снова на связи (%1), соединение восстановлено на скорости %2")
                         .arg(port.caption, speedText(Q->portSpeed())));
}

void TForm1::onReconnectGaveUp(const PortEntry &device)
{
    const QString message = QStringLiteral("Устройство %1 не вернулось за %2; ожидание прекращено")
                                .arg(device.caption, waitText(m_reconnect->limitMs()));
    UpdateStatus();
    showFooterMessage(message + QStringLiteral(". Когда оно будет подключено, выберите его порт."), true);
    m_log->WriteNote(message);
}

void TForm1::cancelReconnect()
{
    if (!m_reconnect || !m_reconnect->isWaiting())
        return;
    m_reconnect->cancel();
    m_log->WriteNote(QStringLiteral("Ожидание устройства %1 отменено").arg(m_reconnect->device().caption));
}

void TForm1::UpdateStatus()
{
    const bool open = Q->Connected();
    if (open)
        m_dashboard->setValue(DashboardTables::kPortStatusLabel, QStringLiteral("Ok"), StatusColor::clBlack);
    else
        m_dashboard->setValue(DashboardTables::kPortStatusLabel, QStringLiteral("Нет подключения"), StatusColor::clRed);
    // The label keeps its two states; a pending reconnect is said in its
    // tooltip and in the footer.
    QString problem = m_connectionProblem;
    if (!open && m_reconnect && m_reconnect->isWaiting())
        problem = QStringLiteral("Ожидание устройства %1 (до %2). ")
                      .arg(m_reconnect->device().caption, waitText(m_reconnect->limitMs()))
                  + problem;
    if (open)
        showStaleValues(false);
    // An open port that goes quiet is watched; the watch says so in the
    // same tooltip (onSilenceChanged).
    if (open && !m_silence->isRunning())
        m_silence->start();
    else if (!open)
        m_silence->stop();
    if (auto *status = m_dashboard->control(DashboardTables::kPortStatusLabel))
        status->setToolTip(StatusLine::plainToolTip(open ? m_silence->message() : problem));
    // The command buttons follow their actions.
    m_gate->setPortOpen(open);
}

void TForm1::onSilenceChanged(const QString &message)
{
    if (Q->Connected()) {
        if (auto *status = m_dashboard->control(DashboardTables::kPortStatusLabel))
            status->setToolTip(StatusLine::plainToolTip(message));
    }
    if (!message.isEmpty()) {
        // The seconds count on in place; another message in the footer is
        // replaced, the quiet port being the news.
        showFooterMessage(QStringLiteral("Порт ") + QFileInfo(Q->devicePath()).fileName() + QStringLiteral(": ")
                              + message,
                          false);
        m_footerShowsSilence = true;
    } else if (m_footerShowsSilence) {
        showFooterMessage(QString(), false);
    }
}

void TForm1::UpdatePort()
{
    const int inUse = Q->Connected() ? Q->port() : 0;
    QWidget *panelCom = m_dashboard->panelCom();
    if (!panelCom)
        return;
    for (QWidget *panel : panelCom->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tagOf(panel) > 0)
            colourPortPanel(panel, tagOf(panel) == inUse);
    }
}

void TForm1::UpdateSpeed(bool enable)
{
    for (QAction *item : m_speedGroup->actions()) {
        if (!item->isChecked())
            item->setEnabled(enable);
    }
}

void TForm1::onSpeedItem(QAction *item)
{
    // The radio group has already checked the item; the driver re-applies the
    // line settings at once if the port is open.
    Q->setPortSpeed(static_cast<TCommPortDriver::TPortBaudRate>(item->property("baudRate").toInt()));
}
