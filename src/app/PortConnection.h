#pragma once

#include "serial/PortDirectory.h"

#include <QObject>
#include <QString>

#include <functional>

class CommandGate;
class Dashboard;
class DeviceReconnect;
class LineSilence;
class PortList;
class PortWatcher;
class QAction;
class QActionGroup;
class QMenu;
class ReceivePath;
class SessionLog;
class TCommPortDriver;
class WindowSink;

// The connection to a terminal: the ports offered (PortList), start, stop,
// a device that went away and the wait for it to come back, the line speed,
// and the connection's state on screen (the port labels, the port buttons'
// colours, the speed items, the command gate, the watch over a quiet port).
// What it has to say in the footer it says through its signals; the window
// decides how the footer shows it.
class PortConnection : public QObject
{
    Q_OBJECT
public:
    // What the connection works with, all owned by the window.
    struct Wiring
    {
        TCommPortDriver &driver;
        PortDirectory &directory;
        Dashboard &dashboard;
        SessionLog &log;
        WindowSink &sink;
        ReceivePath &receive;
        CommandGate &gate;
        QMenu *deviceMenu;       // the port entries go into it,
        QAction *entriesEnd;     // before this separator,
        QActionGroup *portGroup; // in this radio group
        QActionGroup *speedGroup;
    };

    explicit PortConnection(const Wiring &wiring, QObject *parent = nullptr);

    // "Обновить список": the ports listed anew.
    void refresh();
    // Opens the port of this number, as a pick of its entry or button does;
    // another port than the last starts the session afresh.
    void start(int port);
    void stop();
    // Connects to the device at devicePath as a pick of its entry does,
    // adding it as a port if it is not listed (same compares two device
    // paths); false with the reason when it did not open.
    bool connectTo(const QString &devicePath, const std::function<bool(const QString &, const QString &)> &same,
                   QString *problem);
    // The line speed chosen in the menu.
    void setSpeed(int baudRate);

    // The state on screen: status label and its tooltip, the quiet-port
    // watch, the command gate; the port buttons' colours; the speed items.
    void showStatus();
    void showPortInUse();
    void enableSpeeds(bool enable);

    PortWatcher *watcher() const { return m_watcher; }
    DeviceReconnect *reconnect() const { return m_reconnect; }
    LineSilence *silence() const { return m_silence; }

signals:
    // About the connection; it stays in the footer until the next good one.
    void problem(const QString &message, const QString &details);
    // A good connection: a connection message in the footer is out of date.
    void connected();
    // The quiet-port watch's message; empty when the port speaks again.
    void silenceChanged(const QString &message);
    // The page's values are those of a connection that ended (or not).
    void staleValues(bool stale);

private:
    void onConnectionLost(const QString &reason);
    void onUnfinishedFrameDropped(int bytes);
    void onPortsChanged();
    void syncPorts(const QList<PortEntry> &ports);
    bool reopen(const PortEntry &port);
    void onReconnected(const PortEntry &port);
    void onReconnectGaveUp(const PortEntry &device);
    void cancelReconnect();
    void showPortName();
    void onSilenceChanged(const QString &message);

    TCommPortDriver &m_driver;
    PortDirectory &m_directory;
    Dashboard &m_dashboard;
    SessionLog &m_log;
    WindowSink &m_sink;
    ReceivePath &m_receive;
    CommandGate &m_gate;
    QActionGroup *m_speedGroup;
    PortList *m_ports = nullptr;
    PortWatcher *m_watcher = nullptr;
    DeviceReconnect *m_reconnect = nullptr;
    LineSilence *m_silence = nullptr;
    QString m_problem; // why the port is not open, for the status label's tooltip
    // A port given by path that had no device yet: picked when one appears.
    QString m_awaitedPath;
    // The device behind the open (or last opened) port, as it was listed:
    // what a reconnect waits for.
    PortEntry m_connectedDevice;
};
