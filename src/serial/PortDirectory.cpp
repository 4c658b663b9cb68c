/*
 * Maps serial device paths to port numbers 1..99 and back, and builds the numbered list from Qt's
 * serial port listing plus extra paths from an environment variable or added at run time. With
 * ByComName (Windows) a number comes from the COM name; with BySeenOrder numbers follow the order
 * paths are first seen and are never reused. The system listing may be started early on a worker
 * thread and taken once.
 */
#include "serial/PortDirectory.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <future>
#include <mutex>

namespace {

// Guards the one early listing, which start and take may reach from different threads.
std::mutex earlyListingMutex;
std::future<QList<SystemPort>> earlyListing;

} // namespace

PortDirectory::PortDirectory(Numbering numbering)
    : m_numbering(numbering)
{
}

PortDirectory &PortDirectory::instance()
{
    static PortDirectory directory;
    return directory;
}

PortDirectory::Numbering PortDirectory::platformNumbering()
{
#ifdef Q_OS_WIN
    return Numbering::ByComName;
#else
    return Numbering::BySeenOrder;
#endif
}

int PortDirectory::comNumber(const QString &name)
{
    // Windows device paths may come as \\.\COM12; the number is in the last part.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    const QString base = name.mid(slash + 1);
    if (!base.startsWith(QLatin1String("COM")))
        return 0;
    const QString digits = base.mid(3);
    if (digits.isEmpty() || digits.size() > 2)
        return 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const int number = digits.toInt();
    return (number >= kFirstPort && number <= kLastPort) ? number : 0;
}

int PortDirectory::numberFor(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return 0;
    if (m_numbering == Numbering::ByComName) {
        const int number = comNumber(devicePath);
        // The first path to claim a COM number keeps it in both maps; a later path with that
        // number still gets the number but is not recorded.
        if (number > 0 && !m_paths.contains(number)) {
            m_paths.insert(number, devicePath);
            m_numbers.insert(devicePath, number);
        }
        return number;
    }
    const auto known = m_numbers.constFind(devicePath);
    if (known != m_numbers.constEnd())
        return known.value();
    // Numbers are never given back, so the next free one follows the last.
    const int number = int(m_numbers.size()) + kFirstPort;
    if (number > kLastPort)
        return 0;
    m_numbers.insert(devicePath, number);
    m_paths.insert(number, devicePath);
    return number;
}

QString PortDirectory::pathFor(int number) const
{
    if (number < kFirstPort || number > kLastPort)
        return QString();
    if (m_numbering == Numbering::ByComName) {
        // COM ports can be opened by number alone, listed or not.
        return m_paths.value(number, QStringLiteral("COM%1").arg(number));
    }
    return m_paths.value(number);
}

QList<SystemPort> PortDirectory::systemPorts()
{
    QList<SystemPort> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.systemLocation(), info.serialNumber()});
    return ports;
}

void PortDirectory::startEarlySystemPorts()
{
    const std::lock_guard<std::mutex> lock(earlyListingMutex);
    // A listing already started or not yet taken is not started again.
    if (!earlyListing.valid())
        earlyListing = std::async(std::launch::async, &PortDirectory::systemPorts);
}

std::optional<QList<SystemPort>> PortDirectory::takeEarlySystemPorts()
{
    std::future<QList<SystemPort>> listing;
    {
        const std::lock_guard<std::mutex> lock(earlyListingMutex);
        // Moving the future out leaves none behind, so a second take returns nullopt; get waits
        // for the worker outside the lock.
        listing = std::move(earlyListing);
    }
    if (!listing.valid())
        return std::nullopt;
    return listing.get();
}

QStringList PortDirectory::parseExtraPorts(const QString &value)
{
    QStringList paths;
    QSet<QString> seen;
    // E.g. "/dev/a::/dev/b:/dev/a" gives "/dev/a", "/dev/b": empty items and repeats are dropped,
    // first order kept.
    const QStringList items = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        if (seen.contains(item))
            continue;
        seen.insert(item);
        paths.append(item);
    }
    return paths;
}

QStringList PortDirectory::extraPortPaths()
{
#ifdef Q_OS_WIN
    return QStringList();
#else
    return parseExtraPorts(qEnvironmentVariable(kExtraPortsVariable));
#endif
}

QStringList PortDirectory::presentPaths(const QStringList &paths)
{
    QStringList present;
    for (const QString &path : paths) {
        if (QFileInfo::exists(path))
            present.append(path);
    }
    return present;
}

int PortDirectory::addExtraPort(const QString &path)
{
    if (path.isEmpty())
        return 0;
    if (!m_addedPaths.contains(path))
        m_addedPaths.append(path);
    // Numbered at once, even while the path does not exist, so the number is reserved.
    return numberFor(path);
}

QStringList PortDirectory::extraPorts() const
{
    // Paths from the environment come first, then added ones not among them.
    QStringList paths = extraPortPaths();
    for (const QString &path : m_addedPaths) {
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

QList<PortEntry> PortDirectory::listPorts()
{
    return listPorts(systemPorts(), presentPaths(extraPorts()));
}

QList<PortEntry> PortDirectory::listPorts(const QList<SystemPort> &systemPorts, const QStringList &extraPaths)
{
    QList<PortEntry> entries;
    QSet<QString> listed;
    auto add = [&](const QString &caption, const QString &path, const QString &serialNumber) {
        // A path seen from the system listing keeps its caption and serial number over a repeat
        // among the extra paths; a path that gets number 0 is still marked as listed and left out.
        if (path.isEmpty() || listed.contains(path))
            return;
        listed.insert(path);
        const int number = numberFor(path);
        if (number == 0)
            return;
        entries.append({number, caption, path, serialNumber});
    };
    for (const SystemPort &port : systemPorts)
        add(port.name, port.devicePath, port.serialNumber);
    for (const QString &path : extraPaths)
        add(QFileInfo(path).fileName(), path, QString());
    m_lastListing = entries;
    return entries;
}
