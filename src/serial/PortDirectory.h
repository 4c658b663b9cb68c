#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One serial port as the tool offers it: the number the menus and the
// driver use, the caption the user sees, and the device to open.
struct PortEntry
{
    int number = 0;      // 1..99
    QString caption;     // system name (ttyUSB0, COM3) or an extra port's file name
    QString devicePath;  // what QSerialPort opens
    QString serialNumber; // the USB adapter's serial number; empty when it has none
    bool operator==(const PortEntry &other) const
    {
        return number == other.number && caption == other.caption && devicePath == other.devicePath
            && serialNumber == other.serialNumber;
    }
};

// A port as the system lists it, before it gets a number.
struct SystemPort
{
    QString name;        // ttyUSB0, COM3
    QString devicePath;  // /dev/ttyUSB0, \\.\COM3
    QString serialNumber; // of a USB adapter; empty for other ports
};

// Ports are numbered 1 to 99. On Windows the number is the one after "COM".
// Elsewhere device paths get numbers in the order they are first seen, and
// keep them for as long as the program runs, so a refresh never renumbers a
// port the user already knows.
class PortDirectory
{
public:
    enum class Numbering {
        ByComName,    // COM12 -> 12
        BySeenOrder,  // first path seen -> 1, next -> 2, ...
    };

    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 99;
    // Colon-separated device paths appended to the listing (not on Windows).
    static constexpr const char *kExtraPortsVariable = "PROBEX_EXTRA_PORTS";

    explicit PortDirectory(Numbering numbering = platformNumbering());

    // The directory the driver and the window share.
    static PortDirectory &instance();
    static Numbering platformNumbering();

    Numbering numbering() const { return m_numbering; }

    // The port number of a device path; 0 when it cannot have one (no COM
    // number, a number above 99, or all 99 numbers taken).
    int numberFor(const QString &devicePath);
    // The device path behind a number; empty when the number means nothing yet.
    QString pathFor(int number) const;

    // Adds a device path to the extra ports for the rest of the run, as if
    // it stood in PROBEX_EXTRA_PORTS (a port given on the command line):
    // listed whenever something is there, watched like the others. Gives
    // it its number now; 0 when it cannot have one (see numberFor).
    int addExtraPort(const QString &path);
    // PROBEX_EXTRA_PORTS's paths and then the added ones, each once.
    QStringList extraPorts() const;

    // The system's ports and then the extra ports whose paths exist now, in
    // listing order, each numbered. Ports that cannot have a number are left
    // out.
    QList<PortEntry> listPorts();
    QList<PortEntry> listPorts(const QList<SystemPort> &systemPorts, const QStringList &extraPaths);
    // What the last listPorts gave, without reading the system again.
    const QList<PortEntry> &lastListing() const { return m_lastListing; }

    // Reading the system's listing takes thousands of system calls (some
    // 15 ms on Linux): the program starts one on a worker thread before its
    // window is built, and the window's first listing takes it. Nothing
    // happens when no read was started.
    static void startEarlySystemPorts();
    static std::optional<QList<SystemPort>> takeEarlySystemPorts();

    static QList<SystemPort> systemPorts();
    // The paths of PROBEX_EXTRA_PORTS; empty on Windows.
    static QStringList extraPortPaths();
    // Those of the paths that lead to something now (a symlink to a device
    // that went away does not).
    static QStringList presentPaths(const QStringList &paths);
    // Splits a colon-separated list, skipping empty items and repeats.
    static QStringList parseExtraPorts(const QString &value);
    // "COM12" (also "\\.\COM12") -> 12; 0 for anything else or above 99.
    static int comNumber(const QString &name);

private:
    Numbering m_numbering;
    QHash<QString, int> m_numbers;
    QHash<int, QString> m_paths;
    QStringList m_addedPaths;
    QList<PortEntry> m_lastListing;
};
