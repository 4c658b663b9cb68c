#pragma once

#include "commands/CommandTable.h"
#include "commands/SettingsEditors.h"
#include "serial/PortDirectory.h"

#include <QMainWindow>
#include <memory>
#include <utility>
#include <vector>

class CalibrationPage;
class CheckSession;
class CommandGate;
class Dashboard;
class DeviceReconnect;
class FooterProgress;
class LineSilence;
class PortConnection;
class PortWatcher;
class CommandLedgerWindow;
class LogTools;
class QAbstractButton;
class QHBoxLayout;
class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMenu;
class QScrollArea;
class QTabWidget;
class QToolButton;
class ReceivePath;
class SessionLog;
class SessionLogSaver;
class StatusLine;
class TCommPortDriver;
class TrendSession;
class WindowSink;

// The main window: menus, action list, the two pages, the serial driver `Q`
// and the connection handling. The constructor performs the whole start-up
// (FormCreate). The decoders write into it through its WindowSink.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    static const char *const HomePageAddress;
    QString AppFolder;

    // Start-up and shell.
    void FormCreate();
    void GoHomeExecute();
    void CloseAcionExecute();
    void N8Click();
    void N9Click();

    // Receive path and dashboard.
    void QReceiveData(TCommPortDriver *Sender, const char *DataPtr, int DataSize);
    void WriteLog(const QString &text);
    void StatClearExecute();
    void SaveActionExecute();
    // What the dialog's choice leads to: the session so far written to
    // `path` in the background. False when a save already runs (said in
    // the footer).
    bool saveLogTo(const QString &path);
    SessionLogSaver *logSaver() const { return m_logSaver; }
    // The band's progress bar and cancel of a long action.
    FooterProgress *footerProgress() const { return m_progress; }
    // The bytes received, as LL_PIN shows them: at most one display tick
    // behind the port.
    qint64 receivedTotal() const;

    // Port discovery and connection.
    void FindActionExecute();
    // Opens the port of this number, as a pick of its entry or button does.
    void StartExecute(int port);
    void StopActionExecute();
    void UpdateStatus();
    void UpdatePort();
    void UpdateSpeed(bool enable);
    // Picks the line speed of this many bits per second as its menu item
    // does; a speed the menu does not offer changes nothing.
    void pickSpeed(int bitsPerSecond);
    // Connects to a device as a pick of its menu entry does, adding the entry
    // if the device is not listed; false with the reason when it did not open.
    bool connectToDevice(const QString &path, QString *problem = nullptr);

    TCommPortDriver *driver() const { return m_driver; }
    Dashboard *dashboard() const { return m_dashboard; }
    SessionLog *sessionLog() const { return m_log; }
    CalibrationPage *calibrationPage() const { return m_calibration; }
    // The decoders' way into the window, which paces what they show.
    WindowSink *windowSink() const { return m_sink.get(); }
    // The recorded values and the trend window.
    TrendSession *trends() const { return m_trends; }
    // The log's recording, search and context menu.
    LogTools *logTools() const { return m_logTools; }
    // Every command line sent this session and its fate.
    CommandLedgerWindow *commandLedger() const { return m_ledger; }
    // The ledger as text lines, oldest first (for reports).
    QStringList commandLedgerLines() const;
    // The checks, their window and the action that opens it.
    CheckSession *checks() const { return m_checks; }
    // Hot-plug and reconnect, for tests to look at and to shorten the wait.
    PortWatcher *portWatcher() const;
    DeviceReconnect *reconnect() const;
    // The watch over an open port that delivers no lines; tests set its clock.
    LineSilence *lineSilence() const;

protected:
    void closeEvent(QCloseEvent *event) override; // FormCloseQuery
    void showEvent(QShowEvent *event) override;

private:
    void placeOnScreen();
    void buildDialogs();
    void buildFrame();
    void buildActions();
    void buildMenus();
    void wireDashboard();
    void wireChecks();
    void wireReceivePath();
    void wireCommandLedger();
    void wireConnection();
    void readHandled();
    bool sendLine(const QString &line);
    // True when the row's line went to the port.
    bool runCommand(const CommandRow &row);
    // Settings values read from another terminal were just written: the
    // footer says so and, where the connected terminal's own values are
    // known, offers them back with its button.
    void showCrossWrite(Command write, const SettingsEditors::CrossWrite &cross);
    void restoreOwnSettings();
    void showStreamProblem(const QString &message);
    void wireLogSave();
    bool refuseSecondLogSave();
    // The band over the page saying its values are those of a connection
    // that ended (after "Стоп" or a lost device), with the time it ended.
    void showStaleValues(bool stale);
    // The footer: connection messages are cleared by the next good connect,
    // stream problems stay until the next one; an empty message clears it.
    // Details go to the footer's tooltip only.
    void showFooterMessage(const QString &message, bool aboutConnection, const QString &details = QString());
    QAction *action(Command command) const;

    TCommPortDriver *m_driver = nullptr;
    std::unique_ptr<WindowSink> m_sink;
    std::unique_ptr<ReceivePath> m_receive;
    Dashboard *m_dashboard = nullptr;
    SessionLog *m_log = nullptr;
    SessionLogSaver *m_logSaver = nullptr;
    FooterProgress *m_progress = nullptr;
    LogTools *m_logTools = nullptr;
    CommandLedgerWindow *m_ledger = nullptr;
    QHBoxLayout *m_footerBand = nullptr;
    CalibrationPage *m_calibration = nullptr;
    TrendSession *m_trends = nullptr;
    CheckSession *m_checks = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *tabLogger = nullptr;
    QWidget *tabTar = nullptr;
    QScrollArea *m_calibrationArea = nullptr;
    QAbstractButton *m_homeButton = nullptr;
    // The action list in the order of the command table, and the edits its
    // built lines read.
    std::vector<QAction *> m_actions;
    // Which of them may run: the port's state and each one's input checks.
    std::unique_ptr<CommandGate> m_gate;
    CommandInputs m_commandInputs;
    SettingsEditors *m_settingsEditors = nullptr;
    // "Вернуть значения …" in the footer's band, and what it brings back.
    QToolButton *m_settingsBackButton = nullptr;
    Command m_settingsBackWrite = Command::PinWrite1;
    SettingsEditors::CrossWrite m_settingsBack;
    QMenu *DeviceItem = nullptr;
    QAction *m_portEntriesEnd = nullptr; // separator N17: port entries go before it
    // The port entries' radio group. "Стоп" stands with them but never takes
    // the mark: stopping leaves the chosen port's entry checked.
    QActionGroup *m_portGroup = nullptr;
    // The ports, start and stop, the lost device and the wait for it.
    PortConnection *m_connection = nullptr;
    QActionGroup *m_speedGroup = nullptr;
    // The speed items and the driver's speed each one sets.
    std::vector<std::pair<QAction *, int>> m_speedItems;
    QFileDialog *SaveDialog1 = nullptr;
    QFileDialog *m_calibrationSaveDialog = nullptr;
    StatusLine *m_streamStatus = nullptr;
    QLabel *m_staleBand = nullptr;
    bool m_footerShowsConnection = false;
    bool m_placedWithFrame = false;
    bool m_footerShowsSilence = false;
    LineSilence *m_silence = nullptr; // the connection's, fed by each read
    qint64 m_framesReceived = 0;
    qint64 m_framesSeen = 0;   // by the silence watch
    qint64 m_overflows = 0;    // full buffers without an end byte, seen by it
};
