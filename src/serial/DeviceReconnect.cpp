/*
 * Drives the wait for a lost device with three single-shot timers: the limit timer ends it with
 * gaveUp, the retry timer repeats attempt while the device is listed but will not open, and the
 * settle timer marks the first seconds after a reconnect. begin arms the wait; portsChanged and
 * the retry timer both lead to attempt, which lists the present ports, matches them with find and
 * calls the opener.
 */
#include "serial/DeviceReconnect.h"

#include <algorithm>

DeviceReconnect::DeviceReconnect(Lister lister, Opener opener, QObject *parent)
    : QObject(parent)
    , m_lister(std::move(lister))
    , m_opener(std::move(opener))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &DeviceReconnect::giveUp);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &DeviceReconnect::attempt);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
}

void DeviceReconnect::begin(const PortEntry &lost)
{
    // Checked before m_device is overwritten: a loss of the same device within kSettleMs of its
    // reconnect resumes the old limit, e.g. a 60000 ms limit with 52000 ms left at the reconnect
    // restarts at 52000.
    const bool sameDeviceFailingAgain = m_settle.isActive() && find(m_device, {lost}).has_value();
    m_settle.stop();
    m_device = lost;
    m_waiting = true;
    m_limit.start(sameDeviceFailingAgain ? m_remainingMs : m_limitMs);
    // A device that stopped answering without going away gets no event:
    // look once more after a while.
    m_retry.start();
}

void DeviceReconnect::cancel()
{
    m_waiting = false;
    m_limit.stop();
    m_retry.stop();
    m_settle.stop();
}

std::optional<PortEntry> DeviceReconnect::find(const PortEntry &device, const QList<PortEntry> &present)
{
    const auto samePath = [&device](const PortEntry &port) { return port.devicePath == device.devicePath; };
    if (device.serialNumber.isEmpty()) {
        const auto it = std::find_if(present.cbegin(), present.cend(), samePath);
        return it == present.cend() ? std::nullopt : std::optional<PortEntry>(*it);
    }
    std::optional<PortEntry> found;
    // With a serial number, an entry on the same path wins at once; otherwise the first match in
    // list order is kept.
    for (const PortEntry &port : present) {
        if (port.serialNumber != device.serialNumber)
            continue;
        if (samePath(port))
            return port;
        if (!found)
            found = port;
    }
    return found;
}

void DeviceReconnect::portsChanged()
{
    if (m_waiting)
        attempt();
}

void DeviceReconnect::attempt()
{
    if (!m_waiting)
        return;
    const std::optional<PortEntry> port = find(m_device, m_lister());
    // No retry is armed here; only a failed open restarts the retry timer.
    if (!port)
        return; // the next change of the ports brings it
    if (!m_opener(*port)) {
        m_retry.start();
        return;
    }
    // remainingTime() is -1 for a stopped timer, so it is read before stopping and clamped to 0.
    m_remainingMs = std::max(m_limit.remainingTime(), 0);
    m_waiting = false;
    m_limit.stop();
    m_retry.stop();
    m_settle.start();
    // Remembers the path found, which may differ from the lost one.
    m_device = *port;
    emit reconnected(*port);
}

void DeviceReconnect::giveUp()
{
    if (!m_waiting)
        return;
    // m_device survives cancel, so gaveUp carries the device and slots already see isWaiting()
    // false.
    cancel();
    emit gaveUp(m_device);
}
