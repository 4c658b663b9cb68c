#include "app/PortConnection.h"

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

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Well after the window's first picture.
constexpr int kLookAgainAfterStartMs = 1000;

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

void PortConnection::refresh()
{
    // Entries and buttons of the previous listing go; everything else stays.
    // The first listing may have been read while the window was built.
    const std::optional<QList<SystemPort>> early = m_watcher ? std::nullopt : PortDirectory::takeEarlySystemPorts();
    const QList<SystemPort> system = early ? *early : PortDirectory::systemPorts();
    m_ports->rebuild(m_directory.listPorts(system, PortDirectory::presentPaths(m_directory.extraPorts())));
    // The port watch starts from the first listing: start-up lists the
    // system's ports once.
    if (!m_watcher) {
        m_watcher = new PortWatcher(m_directory.extraPorts(), system, this);
        connect(m_watcher, &PortWatcher::portsChanged, this, &PortConnection::onPortsChanged);
        // A device that came or went between the early read and the
        // watch's start is caught by one more look, once the window is up.
        if (early)
            QTimer::singleShot(kLookAgainAfterStartMs, m_watcher, &PortWatcher::checkNow);
    }
    // The open port's new button shows it in use at once.
    showPortInUse();
}

void PortConnection::start(int port)
{
    // Picking a port ends any wait for a device that went away; what the old
    // one sent is shown before the page may be cleared.
    cancelReconnect();
    m_awaitedPath.clear();
    m_sink.applyNow();
    if (m_driver.port() != port) {
        m_receive.resetTotal();
        m_sink.fullReset();
    }
    m_driver.Disconnect();
    m_silence->stop();
    m_driver.setPort(port);
    enableSpeeds(false);
    const bool open = m_driver.Connect();
    m_problem = open ? QString() : m_driver.lastError();
    if (open) {
        // Who is on the other end, for a reconnect: the serial number comes
        // with the listing. The menu's own listing has it (a port is picked
        // from there), so the system is read again only for a port not in it.
        const QString devicePath = m_driver.devicePath();
        const auto entryFor = [this, &devicePath](const QList<PortEntry> &listing) -> std::optional<PortEntry> {
            for (const PortEntry &listed : listing) {
                if (listed.number == m_driver.port() && listed.devicePath == devicePath)
                    return listed;
            }
            return std::nullopt;
        };
        std::optional<PortEntry> entry = entryFor(m_directory.lastListing());
        if (!entry)
            entry = entryFor(m_directory.listPorts());
        m_connectedDevice = entry ? *entry
                                  : PortEntry{m_driver.port(), QFileInfo(devicePath).fileName(), devicePath, QString()};
        emit connected();
    } else {
        // The reason fits the footer; what to do about it is in its tooltip.
        const QString advice = m_driver.lastAdvice();
        emit problem(advice.isEmpty() ? m_problem : m_problem.chopped(advice.size() + 1), advice);
    }
    showPortInUse();
    showPortName();
    // Straight onto the page: the sink's next picture is not held back by it.
    m_dashboard.setValue(Control::LL_PIN, m_receive.totalText(), StatusColor::clGray);
    showStatus();
}

void PortConnection::showPortName()
{
    // The port's system name stands where the terminal's tools show "COM<n>".
    const QString path = m_directory.pathFor(m_driver.port());
    m_dashboard.SetV(m_dashboard.portNumberLabel(),
                         path.isEmpty() ? QStringLiteral("COM%1").arg(m_driver.port()) : QFileInfo(path).fileName(),
                         StatusColor::clBlack);
}

void PortConnection::stop()
{
    cancelReconnect();
    m_awaitedPath.clear();
    if (m_driver.Connected())
        emit staleValues(true);
    m_driver.Disconnect();
    m_problem.clear();
    m_dashboard.SetV(m_dashboard.portNumberLabel(), QStringLiteral("-"), StatusColor::clBlack);
    enableSpeeds(true);
    showStatus();
    showPortInUse();
}

void PortConnection::onConnectionLost(const QString &reason)
{
    // The driver has closed the port; everything received so far stays (and
    // is shown now), and the speed can be chosen again as after a stop.
    m_sink.applyNow();
    m_problem = reason;
    emit staleValues(true);
    enableSpeeds(true);
    const bool wait = !m_connectedDevice.devicePath.isEmpty() && m_connectedDevice.number == m_driver.port();
    if (wait)
        m_reconnect->begin(m_connectedDevice);
    showStatus();
    showPortInUse();
    const QString unplugged = QStringLiteral("Устройство отключено или перестало отвечать");
    const QString waiting =
        wait ? QStringLiteral("; ожидание его возвращения (до %1)").arg(waitText(m_reconnect->limitMs())) : QString();
    emit problem(unplugged + waiting + QStringLiteral(". Подробности: ") + reason, QString());
    m_log.WriteNote(unplugged + QStringLiteral(" (") + m_connectedDevice.caption + QStringLiteral(")") + waiting
                     + QStringLiteral(". ") + reason);
}

void PortConnection::onUnfinishedFrameDropped(int bytes)
{
    // In a line of its own: the bytes were never a frame, and the next
    // device's first line must not read as their continuation.
    const int tens = bytes % 100;
    const int ones = bytes % 10;
    const QString unit = (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) ? QStringLiteral("байта")
                                                                              : QStringLiteral("байт");
    m_log.WriteNote(QStringLiteral("Незаконченная строка отброшена (%1 %2): её конец не придёт после закрытия "
                                    "порта или потери связи")
                         .arg(bytes)
                         .arg(unit));
}

PortConnection::PortConnection(const Wiring &wiring, QObject *parent)
    : QObject(parent),
      m_driver(wiring.driver),
      m_directory(wiring.directory),
      m_dashboard(wiring.dashboard),
      m_log(wiring.log),
      m_sink(wiring.sink),
      m_receive(wiring.receive),
      m_gate(wiring.gate),
      m_speedGroup(wiring.speedGroup)
{
    m_ports = new PortList(wiring.deviceMenu, wiring.entriesEnd, wiring.portGroup, m_dashboard,
                           [this](int port) { start(port); }, this);
    connect(&m_driver, &TCommPortDriver::connectionLost, this, &PortConnection::onConnectionLost);
    connect(&m_driver, &TCommPortDriver::unfinishedFrameDropped, this, &PortConnection::onUnfinishedFrameDropped);
    m_silence = new LineSilence(this);
    m_silence->setHeldBytes([this] { return m_driver.heldSize() > 0; });
    connect(m_silence, &LineSilence::changed, this, &PortConnection::onSilenceChanged);
    // The port list follows devices as they come and go (the watch starts
    // with the first refresh); a device that went away is waited for.
    m_reconnect = new DeviceReconnect([this] { return m_directory.listPorts(); },
                                      [this](const PortEntry &port) { return reopen(port); }, this);
    connect(m_reconnect, &DeviceReconnect::reconnected, this, &PortConnection::onReconnected);
    connect(m_reconnect, &DeviceReconnect::gaveUp, this, &PortConnection::onReconnectGaveUp);
}

bool PortConnection::connectTo(const QString &devicePath,
                               const std::function<bool(const QString &, const QString &)> &same, QString *problemText)
{
    auto findEntry = [this, &devicePath, &same]() -> QAction * {
        const PortSlot *slot = m_ports->find(devicePath, same);
        return slot ? slot->entry : nullptr;
    };
    QAction *entry = findEntry();
    if (!entry) {
        // Offered as an extra port for the rest of the run: listed while a
        // device is there, watched and reconnected like the others.
        const int number = m_directory.addExtraPort(devicePath);
        m_watcher->watchExtraPath(devicePath);
        syncPorts(m_directory.listPorts());
        entry = findEntry();
        if (!entry && number > 0) {
            // Nothing there yet: the entry comes, and is picked, when a device appears.
            m_awaitedPath = devicePath;
            m_problem = tr("Порт %1 пока не найден: он появится в списке и будет подключён, "
                           "как только там появится устройство.")
                            .arg(devicePath);
            showStatus();
            emit problem(m_problem, QString());
        } else if (!entry) {
            m_problem = m_directory.numbering() == PortDirectory::Numbering::ByComName
                ? tr("Порт %1 не добавлен в список: это не имя COM-порта (COM1–COM99).").arg(devicePath)
                : tr("Порт %1 не добавлен в список: заняты все номера портов (1–99).").arg(devicePath);
            showStatus();
            emit problem(m_problem, QString());
        }
    }
    if (entry) {
        // The same as a pick in the menu: the entry takes the check mark and
        // start runs.
        entry->trigger();
    }
    if (problemText)
        *problemText = m_driver.Connected() ? QString() : m_problem;
    return m_driver.Connected();
}

void PortConnection::onPortsChanged()
{
    syncPorts(m_directory.listPorts());
    if (!m_awaitedPath.isEmpty()) {
        const QString awaited = m_awaitedPath;
        if (const PortSlot *slot = m_ports->find(awaited, [](const QString &a, const QString &b) { return a == b; })) {
            // A pick as the user's own: StartExecute ends the wait.
            slot->entry->trigger();
            return;
        }
    }
    m_reconnect->portsChanged();
}

void PortConnection::syncPorts(const QList<PortEntry> &ports)
{
    // Unlike a refresh, entries and buttons of ports still there stay as they
    // are (with the menu's check mark); only those that went or came change.
    m_ports->sync(ports);
    showPortInUse();
}

bool PortConnection::reopen(const PortEntry &port)
{
    // The same speed and line settings: the driver kept them.
    m_driver.Disconnect();
    m_driver.setPort(port.number);
    return m_driver.Connect();
}

void PortConnection::onReconnected(const PortEntry &port)
{
    m_connectedDevice = port;
    m_problem.clear();
    // The device may be back before the watcher has said so: list it now.
    syncPorts(m_directory.listPorts());
    m_ports->check(port.number);
    enableSpeeds(false);
    showPortInUse();
    showPortName();
    showStatus();
    emit connected();
    m_log.WriteNote(QStringLiteral("Устройство снова на связи (%1), соединение восстановлено на скорости %2")
                         .arg(port.caption, speedText(m_driver.portSpeed())));
}

void PortConnection::onReconnectGaveUp(const PortEntry &device)
{
    const QString message = QStringLiteral("Устройство %1 не вернулось за %2; ожидание прекращено")
                                .arg(device.caption, waitText(m_reconnect->limitMs()));
    showStatus();
    emit problem(message + QStringLiteral(". Когда оно будет подключено, выберите его порт."), QString());
    m_log.WriteNote(message);
}

void PortConnection::cancelReconnect()
{
    if (!m_reconnect || !m_reconnect->isWaiting())
        return;
    m_reconnect->cancel();
    m_log.WriteNote(QStringLiteral("Ожидание устройства %1 отменено").arg(m_reconnect->device().caption));
}

void PortConnection::showStatus()
{
    const bool open = m_driver.Connected();
    if (open)
        m_dashboard.SetV(m_dashboard.portStatusLabel(), QStringLiteral("Ok"), StatusColor::clBlack);
    else
        m_dashboard.SetV(m_dashboard.portStatusLabel(), QStringLiteral("Нет подключения"), StatusColor::clRed);
    // The label keeps its two states; a pending reconnect is said in its
    // tooltip and in the footer.
    QString problem = m_problem;
    if (!open && m_reconnect && m_reconnect->isWaiting())
        problem = QStringLiteral("Ожидание устройства %1 (до %2). ")
                      .arg(m_reconnect->device().caption, waitText(m_reconnect->limitMs()))
                  + problem;
    if (open)
        emit staleValues(false);
    // An open port that goes quiet is watched; the watch says so in the
    // same tooltip (onSilenceChanged).
    if (open && !m_silence->isRunning())
        m_silence->start();
    else if (!open)
        m_silence->stop();
    m_dashboard.portStatusLabel()->setToolTip(StatusLine::plainToolTip(open ? m_silence->message() : problem));
    // The command buttons follow their actions.
    m_gate.setPortOpen(open);
}

void PortConnection::onSilenceChanged(const QString &message)
{
    if (m_driver.Connected()) {
        m_dashboard.portStatusLabel()->setToolTip(StatusLine::plainToolTip(message));
    }
    emit silenceChanged(message.isEmpty() ? QString()
                                          : QStringLiteral("Порт ") + QFileInfo(m_driver.devicePath()).fileName()
                                              + QStringLiteral(": ") + message);
}

void PortConnection::showPortInUse()
{
    m_ports->showInUse(m_driver.Connected() ? m_driver.port() : 0);
}

void PortConnection::enableSpeeds(bool enable)
{
    for (QAction *item : m_speedGroup->actions()) {
        if (!item->isChecked())
            item->setEnabled(enable);
    }
}

void PortConnection::setSpeed(int baudRate)
{
    // The radio group has already checked the item; the driver re-applies the
    // line settings at once if the port is open.
    m_driver.setPortSpeed(static_cast<TCommPortDriver::TPortBaudRate>(baudRate));
}
