// Port discovery and connection: the port entries and buttons, start, stop,
// line speed and the connection state on screen; the port list following
// devices as they come and go, and the reconnect to a device that went away.
#include "app/MainForm.h"

#include "app/PortList.h"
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
    const QList<SystemPort> system = PortDirectory::systemPorts();
    // The port watch that starts with the window takes this listing as its
    // starting point: start-up lists the system's ports once.
    if (!m_portWatcher)
        m_systemListing = system;
    m_portList->rebuild(m_directory.listPorts(system, PortDirectory::presentPaths(m_directory.extraPorts())));
    // The open port's new button shows it in use at once.
    UpdatePort();
}

void TForm1::StartExecute(int port)
{
    // Picking a port ends any wait for a device that went away; what the old
    // one sent is shown before the page may be cleared.
    cancelReconnect();
    m_awaitedPortPath.clear();
    m_sink->applyNow();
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
        for (const PortEntry &listed : m_directory.listPorts()) {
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
    const QString path = m_directory.pathFor(Q->port());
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
    const QStringList extraPaths = m_directory.extraPorts();
    m_portWatcher = m_systemListing ? new PortWatcher(extraPaths, *m_systemListing, this)
                                    : new PortWatcher(extraPaths, true, this);
    m_systemListing.reset();
    connect(m_portWatcher, &PortWatcher::portsChanged, this, &TForm1::onPortsChanged);
    m_reconnect = new DeviceReconnect([this] { return m_directory.listPorts(); },
                                      [this](const PortEntry &port) { return reopen(port); }, this);
    connect(m_reconnect, &DeviceReconnect::reconnected, this, &TForm1::onReconnected);
    connect(m_reconnect, &DeviceReconnect::gaveUp, this, &TForm1::onReconnectGaveUp);
}

void TForm1::onPortsChanged()
{
    syncPorts(m_directory.listPorts());
    if (!m_awaitedPortPath.isEmpty()) {
        const QString awaited = m_awaitedPortPath;
        if (const PortSlot *slot = m_portList->find(awaited, [](const QString &a, const QString &b) { return a == b; })) {
            // A pick as the user's own: StartExecute ends the wait.
            slot->entry->trigger();
            return;
        }
    }
    m_reconnect->portsChanged();
}

void TForm1::syncPorts(const QList<PortEntry> &ports)
{
    // Unlike a refresh, entries and buttons of ports still there stay as they
    // are (with the menu's check mark); only those that went or came change.
    m_portList->sync(ports);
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
    syncPorts(m_directory.listPorts());
    m_portList->check(port.number);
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
    m_portList->showInUse(Q->Connected() ? Q->port() : 0);
}

void TForm1::UpdateSpeed(bool enable)
{
    for (QAction *item : m_speedGroup->actions()) {
        if (!item->isChecked())
            item->setEnabled(enable);
    }
}

void TForm1::onSpeedItem(int baudRate)
{
    // The radio group has already checked the item; the driver re-applies the
    // line settings at once if the port is open.
    Q->setPortSpeed(static_cast<TCommPortDriver::TPortBaudRate>(baudRate));
}
