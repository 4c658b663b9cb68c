#pragma once

#include "serial/PortDirectory.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Waits for a device whose connection was lost (a terminal restarting
// re-enumerates its USB port) to come back, and opens it again. The device
// is known by its USB serial number, or by its path when it has none; it
// may come back under another path. The wait ends when the device is open
// again, when the owner cancels it, or when the limit passes.
//
// It looks when told that the ports changed (PortWatcher) and, while the
// device is there but does not open yet (its node made before its access
// rights are set, its lock still held), once more every kRetryMs.
class DeviceReconnect : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultLimitMs = 60 * 1000;
    static constexpr int kRetryMs = 1000;
    // A link that fails again this soon after coming back does not start a
    // new wait: the old one goes on, so a device that keeps failing is given
    // up within the limit.
    static constexpr int kSettleMs = 5000;

    // The ports present now, numbered.
    using Lister = std::function<QList<PortEntry>()>;
    // Opens the port; true when it is open.
    using Opener = std::function<bool(const PortEntry &port)>;

    DeviceReconnect(Lister lister, Opener opener, QObject *parent = nullptr);

    // How long to wait for the device.
    void setLimitMs(int ms) { m_limitMs = ms; }
    int limitMs() const { return m_limitMs; }

    // Starts waiting for this device.
    void begin(const PortEntry &lost);
    // Stops waiting; nothing is reported.
    void cancel();
    bool isWaiting() const { return m_waiting; }
    // The device waited for (or last waited for).
    const PortEntry &device() const { return m_device; }

    // The present port that is this device, if any: the same serial number
    // (the same path preferred among several), or the same path when the
    // device has no serial number.
    static std::optional<PortEntry> find(const PortEntry &device, const QList<PortEntry> &present);

    // Looks for the device now.
    void portsChanged();

signals:
    // The device is open again on this port.
    void reconnected(const PortEntry &port);
    // The limit passed without the device.
    void gaveUp(const PortEntry &device);

private:
    void attempt();
    void giveUp();

    Lister m_lister;
    Opener m_opener;
    int m_limitMs = kDefaultLimitMs;
    PortEntry m_device;
    bool m_waiting = false;
    QTimer m_limit;
    QTimer m_retry;
    QTimer m_settle;
    int m_remainingMs = 0; // of the wait that ended in the last reconnect
};
