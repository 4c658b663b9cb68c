#pragma once

#include "serial/PortDirectory.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class QFileSystemWatcher;
class QSocketNotifier;
struct udev;
struct udev_monitor;

// Tells when the machine's serial ports may have changed: a USB adapter
// plugged in or pulled out, an extra port's path appearing, vanishing or
// leading to another device. It does no listing of its own beyond what it
// needs to tell a real change from noise, and it never polls the system's
// port list:
// - the system's ports: udev's announcements of the "tty" subsystem where
//   udev runs (Linux built with libudev), otherwise a watch on /dev;
// - the extra ports: a watch on their folders, and once a second a stat of
//   those few paths (a symlink whose target went away changes no folder).
// Bursts of events (an adapter brings several nodes) are taken as one.
class PortWatcher : public QObject
{
    Q_OBJECT
public:
    // Events closer together than this are one change.
    static constexpr int kSettleMs = 100;
    // How often the extra paths are looked at.
    static constexpr int kExtraCheckMs = 1000;

    enum class Source {
        Udev,       // udev's monitor
        DevFolder,  // a watch on /dev
        Listing,    // the system's listing now and then (Windows)
        None,       // system ports not watched
    };

    // Watches the system's ports (when systemPorts is true) and the given
    // extra paths, starting now.
    explicit PortWatcher(const QStringList &extraPaths, bool systemPorts = true, QObject *parent = nullptr);
    // Watches the system's ports too, taking `systemPortsNow` (a listing
    // just made, as the window's own at start-up) as what is there now
    // rather than listing them again.
    PortWatcher(const QStringList &extraPaths, const QList<SystemPort> &systemPortsNow, QObject *parent = nullptr);
    ~PortWatcher() override;

    Source source() const { return m_source; }

    // Looks at once instead of waiting for the next event.
    void checkNow();
    // Watches one more extra path from now on, as if it had been given at
    // the start; nothing is reported for what is there now.
    void watchExtraPath(const QString &path);
    QStringList extraPaths() const { return m_extraPaths; }

signals:
    // Something in the ports' presence differs from the last look.
    void portsChanged();

private:
    void watchSystemPorts();
    bool watchUdev();
    void watchExtraFolders();
    void scheduleCheck();
    void checkExtraPaths();
    void start(const std::optional<QList<SystemPort>> &systemPortsNow);
    static QStringList presenceOf(const QList<SystemPort> &ports);
    QStringList systemPresence() const;
    QStringList extraPresence() const;

    QStringList m_extraPaths;
    Source m_source = Source::None;
    QFileSystemWatcher *m_folders = nullptr;
    QTimer m_settle;
    QTimer m_extraTimer;
    QTimer m_listingTimer;
    QStringList m_systemSeen;
    QStringList m_extraSeen;
    // Set only in a build with libudev, where udev runs.
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
};
