/*
 * Reports that the serial ports may have changed by comparing presence snapshots taken before and
 * after each burst of events. Both constructors hand start() an optional first listing of the
 * system's ports, which becomes the baseline. start() then picks a source: a 2 s listing timer on
 * Windows, otherwise udev's monitor, falling back to a watch on /dev. It also watches the extra
 * paths' folders and stats those paths once a second. Every event goes through scheduleCheck and
 * the single-shot settle timer, so a burst ends in one checkNow, which emits portsChanged only
 * when a snapshot differs.
 */
#include "serial/PortWatcher.h"

#include "serial/PortDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QSocketNotifier>

#ifdef PROBEX_HAVE_UDEV
#include <libudev.h>
#endif

namespace {

// The system's own listing is read from the registry on Windows; there is
// no folder to watch, so it is read again this often.
constexpr int kListingIntervalMs = 2000;

} // namespace

PortWatcher::PortWatcher(const QStringList &extraPaths, bool systemPorts, QObject *parent)
    : QObject(parent)
    , m_extraPaths(extraPaths)
    , m_folders(new QFileSystemWatcher(this))
{
    // With systemPorts false the optional is empty, so m_source stays None and checkNow never
    // reads the system's ports.
    start(systemPorts ? std::optional<QList<SystemPort>>(PortDirectory::systemPorts()) : std::nullopt);
}

PortWatcher::PortWatcher(const QStringList &extraPaths, const QList<SystemPort> &systemPortsNow, QObject *parent)
    : QObject(parent)
    , m_extraPaths(extraPaths)
    , m_folders(new QFileSystemWatcher(this))
{
    // The caller's listing is the baseline, so the system is not read a second time here.
    start(systemPortsNow);
}

void PortWatcher::start(const std::optional<QList<SystemPort>> &systemPortsNow)
{
    // scheduleCheck starts this single-shot timer only when it is idle, so events within kSettleMs
    // of the first one fold into a single checkNow.
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PortWatcher::checkNow);
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::scheduleCheck);

    if (systemPortsNow) {
        // The baseline is taken before any watch starts, so ports already present never raise
        // portsChanged.
        m_systemSeen = presenceOf(*systemPortsNow);
        watchSystemPorts();
    }
    m_extraSeen = extraPresence();
    m_extraTimer.setInterval(kExtraCheckMs);
    connect(&m_extraTimer, &QTimer::timeout, this, &PortWatcher::checkExtraPaths);
    // The timer and the folder watches start only when there are paths; watchExtraPath starts them
    // for a path added later.
    if (!m_extraPaths.isEmpty()) {
        watchExtraFolders();
        m_extraTimer.start();
    }
}

void PortWatcher::watchExtraPath(const QString &path)
{
    // An empty path or a path already watched is ignored.
    if (path.isEmpty() || m_extraPaths.contains(path))
        return;
    m_extraPaths.append(path);
    // The baseline is taken again with the new path in it, so whatever the path leads to now is
    // not reported as a change.
    m_extraSeen = extraPresence();
    watchExtraFolders();
    if (!m_extraTimer.isActive())
        m_extraTimer.start();
}

PortWatcher::~PortWatcher()
{
#ifdef PROBEX_HAVE_UDEV
    // The monitor is released before the udev context it was made from.
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
#endif
}

void PortWatcher::watchSystemPorts()
{
#ifdef Q_OS_WIN
    // The listing timer calls checkNow directly every 2000 ms, bypassing the settle timer.
    m_source = Source::Listing;
    m_listingTimer.setInterval(kListingIntervalMs);
    connect(&m_listingTimer, &QTimer::timeout, this, &PortWatcher::checkNow);
    m_listingTimer.start();
#else
    if (watchUdev()) {
        m_source = Source::Udev;
        return;
    }
    // The kernel makes and removes the device nodes in /dev itself, udev or not.
    if (m_folders->addPath(QStringLiteral("/dev")))
        m_source = Source::DevFolder;
#endif
}

bool PortWatcher::watchUdev()
{
#ifdef PROBEX_HAVE_UDEV
    // Without the daemon the monitor would stay silent for good.
    if (!QFileInfo::exists(QStringLiteral("/run/udev/control")))
        return false;
    m_udev = udev_new();
    if (!m_udev)
        return false;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // On any failed step both handles are released and reset, so watchSystemPorts falls back to
    // /dev and the destructor finds nothing to free.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
        m_monitor = nullptr;
        m_udev = nullptr;
        return false;
    }
    // The events' contents are thrown away; only their arrival matters, because checkNow lists the
    // ports again.
    auto *notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // The monitor's socket does not block: take every queued event.
        while (udev_device *device = udev_monitor_receive_device(m_monitor))
            udev_device_unref(device);
        scheduleCheck();
    });
    return true;
#else
    return false;
#endif
}

void PortWatcher::watchExtraFolders()
{
    // A folder made after the start is picked up at the next look.
    const QStringList watched = m_folders->directories();
    // A set, so several paths in one folder give one watch; absolutePath is the folder holding the
    // path itself, not a symlink's target.
    QSet<QString> folders;
    for (const QString &path : m_extraPaths)
        folders.insert(QFileInfo(path).absolutePath());
    for (const QString &folder : folders) {
        // Folders already watched and folders that do not exist yet are skipped.
        if (!watched.contains(folder) && QFileInfo(folder).isDir())
            m_folders->addPath(folder);
    }
}

void PortWatcher::scheduleCheck()
{
    if (!m_settle.isActive())
        m_settle.start();
}

void PortWatcher::checkExtraPaths()
{
    // When nothing differs, the timer still retries the folder watches, picking up folders made
    // since the last look.
    if (extraPresence() != m_extraSeen)
        scheduleCheck();
    else
        watchExtraFolders();
}

void PortWatcher::checkNow()
{
    // Stopping the timer keeps a direct call from being followed by a second, redundant check.
    m_settle.stop();
    bool changed = false;
    if (m_source != Source::None) {
        QStringList system = systemPresence();
        changed = system != m_systemSeen;
        m_systemSeen = std::move(system);
    }
    QStringList extra = extraPresence();
    // Both stored lists are replaced even when the first already differs, so the next check
    // compares against this look.
    changed = changed || extra != m_extraSeen;
    m_extraSeen = std::move(extra);
    watchExtraFolders();
    if (changed)
        emit portsChanged();
}

QStringList PortWatcher::presenceOf(const QList<SystemPort> &ports)
{
    QStringList seen;
    for (const SystemPort &port : ports)
        seen.append(port.devicePath + QLatin1Char('\t') + port.serialNumber);
    return seen;
}

QStringList PortWatcher::systemPresence() const
{
    return presenceOf(PortDirectory::systemPorts());
}

QStringList PortWatcher::extraPresence() const
{
    // The device a path leads to counts, not only the path: a symlink moved
    // to a new device is a device that went and came.
    QStringList seen;
    for (const QString &path : m_extraPaths)
        seen.append(QFileInfo(path).canonicalFilePath());
    return seen;
}
