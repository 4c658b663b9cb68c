/*
 * Main window: it builds the command actions, dialogs, page frame and footer, the receive path,
 * the menus, the dashboard bindings, the port connection, trend recording and checks, in that
 * order, because each step uses members made by an earlier one. Received frames go from the driver
 * into ReceivePath, which decodes them into WindowSink; the sink then updates the dashboard, the
 * session log, calibration, trends, checks and the command ledger. Commands start as QActions
 * built from the command table. CommandGate can block them, sendLine sends them, and the ledger
 * records each one sent. All footer text passes through showFooterMessage, which keeps track of
 * whether the footer shows a connection message or the silent-port message.
 */
#include "app/MainForm.h"

#include "app/LogTools.h"
#include "app/CheckSession.h"
#include "app/MenuKeys.h"
#include "app/MenuTable.h"
#include "app/PortConnection.h"
#include "app/StatusLine.h"
#include "app/WindowSink.h"
#include "app/WindowPlacement.h"
#include "calibration/model/CalibrationModel.h"
#include "calibration/CalibrationPage.h"
#include "commands/ActionBinding.h"
#include "commands/CommandGate.h"
#include "commands/CommandHistory.h"
#include "commands/CommandLedgerWindow.h"
#include "commands/CommandTable.h"
#include "commands/SettingsEditors.h"
#include "core/StartFolders.h"
#include "core/StatusColors.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DashboardTables.h"
#include "resources/Icons.h"
#include "serial/CommDrv.h"
#include "serial/LineSilence.h"
#include "sessionlog/SessionLog.h"
#include "sessionlog/model/LogText.h"
#include "sessionlog/SessionLogSave.h"
#include "sessionlog/SessionLogSaver.h"
#include "telemetry/ReceivePath.h"
#include "trends/TrendDashboard.h"
#include "trends/TrendSession.h"
#include "widgets/FileDialogLook.h"
#include "widgets/FooterProgress.h"
#include "widgets/WidgetColours.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

const char *const TForm1::HomePageAddress = "https://veltor-probex.example/";

namespace {

// Makes a named child widget filled with one background colour; buildFrame nests these to build
// the footer strip.
QWidget *makePanel(QWidget *parent, const char *name, QRgb color)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    fillBackground(panel, color);
    return panel;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltor Probex"));
    setWindowIcon(Icons::appIcon());
    setFont(Dashboard::windowFont());

    // The window parents the driver, so the driver outlives nothing of the window except what the
    // destructor stops by hand before the window's members go.
    m_driver = new TCommPortDriver(this);
    m_driver->setObjectName(QStringLiteral("Q"));
    m_driver->setPort(99); // a placeholder until the user picks a port
    m_driver->setPortSpeed(TCommPortDriver::br115200);
    // Frames end at byte 10, the line feed, so each frame the driver hands on is one received
    // line.
    m_driver->setEndByte(10);
    // A failing receive handler is reported in the footer, like any other stream problem.
    connect(m_driver, &TCommPortDriver::receiveHandlerFailed, this, &TForm1::showStreamProblem);

    // The order matters: buildFrame creates the dashboard, log and calibration page that
    // wireReceivePath needs. buildMenus fills DeviceItem, m_portEntriesEnd and the port and speed
    // groups, which wireConnection hands to PortConnection. wireDashboard needs m_gate from
    // buildActions and m_sink from wireReceivePath.
    buildActions();
    buildDialogs();
    buildFrame();
    wireReceivePath();
    buildMenus();
    wireDashboard();
    wireConnection();
    // Every shown value is recorded from start-up on, so a plot opened later
    // has the history.
    m_trends = new TrendSession(this);
    m_trends->setReadingNames(&CalibrationModel::sourceName);
    // The identity is built each time the trends ask for it, so it carries the dashboard's current
    // LL_DN and LL_MN texts and today's date.
    m_trends->setIdentitySource([this] {
        return TrendWindow::Identity{m_dashboard->text(Control::LL_DN), m_dashboard->text(Control::LL_MN),
                                     QDate::currentDate()};
    });
    installTrendMenus(*m_trends, *m_dashboard);
    // Only from here does the sink feed shown values to the trends; the sink itself was created in
    // wireReceivePath.
    m_sink->setTrends(m_trends);
    wireChecks();

    setMinimumSize(1024, 600);
    resize(1008, 710);
    // placeOnScreen places the window as if it were 600 high, the height FormCreate gives it next.
    placeOnScreen();

    // Runs last: it uses the calibration page, the connection and the sink, all of which exist
    // only from this point on.
    FormCreate();
}

TForm1::~TForm1()
{
    // The driver closes its port when it goes; stop it from calling back into a
    // half-destroyed window first.
    m_driver->setOnReceiveData({});
    // Signals are cut both to the window and to the connection, because both listen to the driver
    // and neither should react while the port closes.
    disconnect(m_driver, nullptr, this, nullptr);
    disconnect(m_driver, nullptr, m_connection, nullptr);
    m_driver->Disconnect();
    // The recording gets every line received, while the footer still stands.
    m_log->stopRecording();
}

void TForm1::FormCreate()
{
    // The application folder, with a trailing slash, so file names can be appended to it directly.
    AppFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // A program installed under /usr or /opt (run as root, it could write
    // there) is no place for tables: the page then starts in the documents folder.
    m_calibration->setAppFolder(StartFolders::isSystemFolder(AppFolder) ? QString() : AppFolder);
    // Sets only the height; the width chosen in the constructor stays.
    resize(width(), 600);
    m_calibrationArea->horizontalScrollBar()->setValue(0);
    m_pages->setCurrentIndex(0);
    m_dashboard->UpdateBMP();
    // A full reset of the sink at start; its reset observer also clears the footer and hides the
    // stale-values band.
    StatClearExecute();
    m_dashboard->EnableDoubleBuffering(m_dashboard->panel0());
    m_dashboard->EnableDoubleBuffering(m_calibrationArea);
    m_dashboard->Panel0Resize();
    // Fills the port menu once at start, then shows the connection's status.
    FindActionExecute();
    UpdateStatus();
}

// Moves the window so its frame fits the primary screen's free area. The margins are the gaps
// between the client geometry and the frame. For example, a geometry left of 100 and a frame left
// of 92 give a left margin of 8. Before the window is shown all the gaps are zero, so the assumed
// frame is used instead. Without a primary screen the window stays where it is.
void TForm1::placeOnScreen()
{
    // Where the window was designed to open, but never partly off the
    // screen: the frame counts, as the window system draws it once known.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins known(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    const QMargins frame = known.isNull() ? WindowPlacement::kAssumedFrame : known;
    move(WindowPlacement::framePosition(screen->availableGeometry(), QSize(width(), 600), frame));
}

// Runs the frame check only on the first show; m_placedWithFrame keeps later shows, such as
// restoring from minimised, from moving the window.
void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placedWithFrame)
        return;
    m_placedWithFrame = true;
    // The window system tells the frame's size only once the window is up;
    // a frame larger than assumed moves the window in, no more.
    QTimer::singleShot(300, this, [this] {
        const QScreen *screen = this->screen();
        if (!screen || isMaximized() || isFullScreen())
            return;
        const QRect available = screen->availableGeometry();
        if (!available.contains(frameGeometry()))
            placeOnScreen();
    });
}

// Creates one action per command-table row, stored at the index of its command, under a plain
// QObject named ActionList. Rows that have a line or a build step send through runCommand. The
// others are linked below to the window's own handlers.
void TForm1::buildActions()
{
    auto *list = new QObject(this);
    list->setObjectName(QStringLiteral("ActionList"));
    m_actions.resize(commandTable().size());
    for (const CommandRow &row : commandTable()) {
        auto *act = new QAction(QString::fromUtf8(row.caption), list);
        act->setObjectName(QLatin1String(row.action));
        act->setProperty("category", QString::fromUtf8(row.category));
        m_actions[size_t(row.command)] = act;
        if (row.line || row.build)
            connect(act, &QAction::triggered, this, [this, &row] { runCommand(row); });
    }
    // The gate reaches the actions through action(), so it can enable or disable the same objects
    // that menus and buttons follow.
    m_gate = std::make_unique<CommandGate>([this](Command command) { return action(command); });
    // The actions without a line are the window's own.
    static const struct { Command command; void (TForm1::*run)(); } handlers[] = {
        {Command::Stop, &TForm1::StopActionExecute},   {Command::FindPorts, &TForm1::FindActionExecute},
        {Command::Close, &TForm1::CloseAcionExecute},  {Command::GoHome, &TForm1::GoHomeExecute},
        {Command::ClearLog, &TForm1::StatClearExecute}, {Command::SaveLog, &TForm1::SaveActionExecute},
    };
    for (const auto &handler : handlers)
        connect(action(handler.command), &QAction::triggered, this, handler.run);
}

// Returns true only when the line was actually sent. A gated command, an empty command line or a
// failed send all give false, and then no cross-write notice appears.
bool TForm1::runCommand(const CommandRow &row)
{
    if (m_gate->blocked(row.command))
        return false;
    // Values of another terminal go out at once like any others; the footer
    // then says whose they were and offers the way back.
    const std::optional<SettingsEditors::CrossWrite> cross = m_settingsEditors->crossWrite(row.command);
    const QString line = commandLine(row, m_commandInputs);
    if (line.isEmpty() || !sendLine(line))
        return false;
    if (cross)
        showCrossWrite(row.command, *cross);
    return true;
}

// The footer message comes first, because showFooterMessage hides the restore button; the button
// is shown again afterwards. When the writing terminal's own values are unknown, there is only the
// message. Otherwise the command and cross data are kept for restoreOwnSettings.
void TForm1::showCrossWrite(Command write, const SettingsEditors::CrossWrite &cross)
{
    showStreamProblem(SettingsEditors::crossWriteMessage(cross));
    if (!cross.ownKnown)
        return;
    m_settingsBackWrite = write;
    m_settingsBack = cross;
    // A unit ID is the terminal's text: an "&" in it is no mnemonic.
    QString unit = cross.to;
    // Doubling the ampersand makes a unit ID of A&B show as A&B on the button, instead of
    // underlining B.
    unit.replace(QLatin1Char('&'), QLatin1String("&&"));
    m_settingsBackButton->setText(QStringLiteral("Вернуть значения ") + unit);
    m_settingsBackButton->setToolTip(StatusLine::plainToolTip(
        QStringLiteral("Записать в терминал %1 его собственные значения %2, прочитанные в этом сеансе")
            .arg(cross.to, cross.group)));
    m_settingsBackButton->show();
}

// Copies the stored unit and group first, because runCommand may reach showCrossWrite again and
// overwrite m_settingsBack before the messages below use them.
void TForm1::restoreOwnSettings()
{
    const Command write = m_settingsBackWrite;
    const QString unit = m_settingsBack.to;
    const QString group = m_settingsBack.group;
    // This fails when the connected terminal is not the one the values belong to; the fields are
    // then left untouched and nothing is sent.
    if (!m_settingsEditors->restoreOwnValues(write, unit)) {
        showStreamProblem(QStringLiteral("Значения терминала %1 не возвращены: сейчас подключён другой терминал")
                              .arg(unit));
        return;
    }
    // The fields already hold the terminal's own values, so a gated command leaves them there,
    // unsent, and says so.
    if (runCommand(commandRow(write)))
        showStreamProblem(QStringLiteral("В терминал %1 записаны его собственные значения %2").arg(unit, group));
    else
        showStreamProblem(QStringLiteral("Значения терминала %1 возвращены в поля, но не записаны: команда сейчас "
                                         "недоступна")
                              .arg(unit));
}

// Looks up the action stored at the command's index in buildActions; every command in the table
// has exactly one entry.
QAction *TForm1::action(Command command) const
{
    return m_actions.at(size_t(command));
}

void TForm1::buildDialogs()
{
    // SaveDialog1 serves the session-log save; the second dialog serves calibration exports and
    // shows only .txt files.
    SaveDialog1 = makeFileDialog(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave);
    m_calibrationSaveDialog = makeFileDialog(this, QStringLiteral("SD"), QFileDialog::AcceptSave);
    m_calibrationSaveDialog->setNameFilter(QStringLiteral("TXT (*.txt)"));
    showWholeColumnTitles(SaveDialog1);
    showWholeColumnTitles(m_calibrationSaveDialog);
}

// Lays out the page column from top to bottom: the stale-values band, the pages, then a 40-pixel
// footer. The footer's green band, m_footerBand, holds the stream status and the restore button.
// Later wiring adds the progress widget and the ledger and checks buttons to it, and LogTools
// receives it as well.
void TForm1::buildFrame()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Shown while the page holds the values of a connection that ended, so
    // they are not taken for live ones; the values keep their own looks.
    m_staleBand = new QLabel(central);
    m_staleBand->setObjectName(QStringLiteral("StaleValuesBand"));
    m_staleBand->setTextFormat(Qt::PlainText);
    m_staleBand->setAlignment(Qt::AlignCenter);
    m_staleBand->setFixedHeight(18);
    m_staleBand->setAutoFillBackground(true);
    fillBackground(m_staleBand, 0xFFFFE8A0u);
    setForeground(m_staleBand, QPalette::WindowText, StatusColor::clBlack);
    m_staleBand->hide();
    column->addWidget(m_staleBand);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("PC"));
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->setDocumentMode(true);
    // With the tab bar hidden, the only way to switch pages is N8Click and N9Click, which the menu
    // bar's page titles and LogTools' showLogPage call.
    m_pages->tabBar()->hide(); // pages are switched from the menu only
    tabLogger = new QWidget;
    tabLogger->setObjectName(QStringLiteral("tabLogger"));
    tabTar = new QWidget;
    tabTar->setObjectName(QStringLiteral("tabTar"));
    m_pages->addTab(tabLogger, QStringLiteral("Логгер"));
    m_pages->addTab(tabTar, QStringLiteral("Тарировка"));
    column->addWidget(m_pages, 1);

    auto *tarLayout = new QVBoxLayout(tabTar);
    tarLayout->setContentsMargins(0, 0, 0, 0);
    m_calibrationArea = new QScrollArea(tabTar);
    m_calibrationArea->setObjectName(QStringLiteral("scb2"));
    m_calibrationArea->setFrameShape(QFrame::NoFrame);
    tarLayout->addWidget(m_calibrationArea);

    // Footer strip: a white frame around a green band and the home button.
    QWidget *panel5 = makePanel(central, "Panel5", StatusColor::clWhite);
    panel5->setFixedHeight(40);
    auto *footer = new QHBoxLayout(panel5);
    footer->setContentsMargins(8, 8, 8, 8);
    footer->setSpacing(0);
    QWidget *panel456 = makePanel(panel5, "Panel456", StatusColor::clWhite);
    footer->addWidget(panel456);
    auto *strip = new QHBoxLayout(panel456);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    QWidget *panel255 = makePanel(panel456, "Panel255", StatusColor::clWhite);
    panel255->setFixedWidth(4);
    QWidget *panel119 = makePanel(panel456, "Panel119", StatusColor::clMoneyGreen);
    auto *band = new QHBoxLayout(panel119);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    QWidget *panel55 = makePanel(panel119, "Panel55", StatusColor::clMoneyGreen);
    panel55->setFixedWidth(8);
    band->addWidget(panel55);
    // Problems in the received stream are shown here, never in a dialog.
    m_streamStatus = new StatusLine(panel119);
    m_streamStatus->setObjectName(QStringLiteral("StreamStatus"));
    band->addWidget(m_streamStatus, 1);
    m_footerBand = band;
    m_settingsBackButton = new QToolButton(panel119);
    m_settingsBackButton->setObjectName(QStringLiteral("SettingsRestoreButton"));
    m_settingsBackButton->setAutoRaise(true);
    m_settingsBackButton->setFocusPolicy(Qt::NoFocus);
    m_settingsBackButton->hide();
    // The button stays hidden until showCrossWrite offers a way back, and any later footer message
    // hides it again.
    connect(m_settingsBackButton, &QToolButton::clicked, this, &TForm1::restoreOwnSettings);
    band->addWidget(m_settingsBackButton);
    QWidget *panel125 = makePanel(panel456, "Panel125", StatusColor::clWhite);
    panel125->setFixedWidth(4);
    QWidget *panel126 = makePanel(panel456, "Panel126", StatusColor::clMoneyGreen);
    panel126->setFixedWidth(126);
    QFont bold = panel119->font();
    bold.setBold(true);
    panel119->setFont(bold);
    panel126->setFont(bold);
    auto *homeLayout = new QHBoxLayout(panel126);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    auto *home = new QToolButton(panel126);
    home->setObjectName(commandControlName(CommandControl::Home));
    home->setAutoRaise(true);
    home->setIcon(Icons::home());
    home->setIconSize(QSize(20, 20));
    home->setToolTip(QString::fromUtf8(HomePageAddress));
    home->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_homeButton = home;
    homeLayout->addWidget(home);
    strip->addWidget(panel255);
    strip->addWidget(panel119, 1);
    strip->addWidget(panel125);
    strip->addWidget(panel126);
    column->addWidget(panel5);

    setCentralWidget(central);

    // The dashboard's memo is the one widget shared by the session log, LogTools and CheckSession.
    m_dashboard = new Dashboard(tabLogger);
    QPlainTextEdit *memo = m_dashboard->memo();
    m_log = new SessionLog(memo, this);
    connect(m_log, &SessionLog::spoolError, this, &TForm1::showStreamProblem);
    // Long actions show their progress and cancel in the band, beside the
    // message that tells how they ended.
    m_progress = new FooterProgress(panel119);
    band->addWidget(m_progress);
    // Needs both m_log and m_progress, so it must run after both are created.
    wireLogSave();
    LogTools::Hooks hooks;
    // Evaluated each time a save is proposed, so the name carries the current unit texts and the
    // current time.
    hooks.proposedName = [this] {
        return LogText::proposedFileName(m_dashboard->text(Control::LL_DN), m_dashboard->text(Control::LL_MN),
                                         QDateTime::currentDateTime());
    };
    hooks.footerMessage = [this](const QString &message) { showStreamProblem(message); };
    hooks.showLogPage = [this] { N8Click(); };
    m_logTools = new LogTools(this, *m_log, memo, band, std::move(hooks));

    // Created after the dashboard because its text lookup reads dashboard controls; a name that
    // matches no control gives an empty string.
    m_calibration = new CalibrationPage(m_calibrationArea, m_calibrationSaveDialog, this);
    m_calibration->setDashboardText([this](const QString &name) {
        const std::optional<Control> control = controlByName(name);
        return control ? m_dashboard->text(*control) : QString();
    });
    // The footer says where an exported calibration table went.
    connect(m_calibration, &CalibrationPage::fileWritten, this, &TForm1::showStreamProblem);
    connect(m_calibration, &CalibrationPage::notice, this, &TForm1::showStreamProblem);
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu *> menus;
    // Top-level menus are kept by object name, so each item row can find its menu through
    // entry.menu.
    for (const MenuSpec &entry : menuTable()) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(entry.title));
        menu->setObjectName(QLatin1String(entry.name));
        menus.insert(menu->objectName(), menu);
    }
    m_portGroup = new QActionGroup(this);
    m_portGroup->setExclusive(true);
    m_speedGroup = new QActionGroup(this);
    m_speedGroup->setExclusive(true);

    for (const MenuItemSpec &entry : menuItemTable()) {
        QMenu *menu = menus.value(QLatin1String(entry.menu));
        // A speed row expands into one checkable item per supported rate, in an exclusive group.
        // The item matching the driver's current rate (115200, set in the constructor) starts
        // checked, and choosing an item sets the connection's speed.
        if (entry.kind == MenuItemKind::Speeds) {
            for (const SpeedItemSpec &speed : speedItemTable()) {
                auto *item = new QAction(QString::fromUtf8(speed.caption), menu);
                item->setObjectName(QLatin1String(speed.name));
                item->setCheckable(true);
                item->setChecked(speed.baudRateEnum == m_driver->portSpeed());
                item->setProperty("baudRate", speed.baudRateEnum);
                m_speedGroup->addAction(item);
                m_speedItems.emplace_back(item, speed.baudRateEnum);
                menu->addAction(item);
                connect(item, &QAction::triggered, this,
                        [this, rate = speed.baudRateEnum] { m_connection->setSpeed(rate); });
            }
            continue;
        }
        auto *item = new QAction(menu);
        item->setObjectName(QLatin1String(entry.name));
        // A menu item mirrors its command action: triggering it triggers the action, and it
        // follows the action's enabled state. That way the gate governs menus and buttons alike.
        if (entry.kind == MenuItemKind::Action) {
            const CommandRow &row = commandRow(entry.command);
            QAction *target = action(entry.command);
            item->setText(entry.caption ? QString::fromUtf8(entry.caption) : target->text());
            item->setEnabled(target->isEnabled());
            connect(item, &QAction::triggered, target, [target] { target->trigger(); });
            connect(target, &QAction::enabledChanged, item, &QAction::setEnabled);
            if (row.shortcut)
                item->setShortcut(QKeySequence(QLatin1String(row.shortcut)));
        } else {
            item->setSeparator(true);
        }
        // Remembers the port menu and its end marker for PortConnection, which builds the port
        // entries there.
        if (entry.kind == MenuItemKind::PortEntriesEnd) {
            DeviceItem = menu;
            m_portEntriesEnd = item;
        }
        menu->addAction(item);
    }

    // The page menus are titles of the bar that act at once.
    auto *logger = bar->addAction(QStringLiteral("Логгер"));
    logger->setObjectName(QStringLiteral("N8"));
    connect(logger, &QAction::triggered, this, &TForm1::N8Click);
    auto *tar = bar->addAction(QStringLiteral("Тарировка"));
    tar->setObjectName(QStringLiteral("N9"));
    connect(tar, &QAction::triggered, this, &TForm1::N9Click);
    new MenuAltKeys(bar);

    // Keys of the window on the actions themselves; the menu items show
    // what the menus always showed.
    const struct
    {
        Command command;
        const char *keys;
    } windowKeys[] = {{Command::SaveLog, "Ctrl+S"}, {Command::Close, "Ctrl+Q"}};
    for (const auto &key : windowKeys) {
        QAction *act = action(key.command);
        act->setShortcut(QKeySequence(QLatin1String(key.keys)));
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
    }
}

// Resolves the command input widgets from the dashboard and binds each command button to its
// action; the home button comes from the footer. SettingsEditors is created last, and runCommand
// depends on it.
void TForm1::wireDashboard()
{
    // Inputs and buttons come from the handles the page kept as it built
    // them (the home button is the footer's).
    m_commandInputs = resolveCommandInputs([this](Control control) { return m_dashboard->control(control); },
                                           m_dashboard->commandControl(CommandControl::ConsoleEdit));
    auto button = [this](CommandControl control) -> QAbstractButton * {
        if (control == CommandControl::Home)
            return m_homeButton;
        return qobject_cast<QAbstractButton *>(m_dashboard->commandControl(control));
    };
    auto actionOf = [this](Command command) { return action(command); };
    bindCommandButtons(button, actionOf);
    if (m_commandInputs.console)
        new ConsoleKeys(m_commandInputs.console, action(Command::RunConsole));
    wireCommandLedger();
    m_settingsEditors = new SettingsEditors(this, m_commandInputs, *m_gate, button);
}

void TForm1::wireConnection()
{
    // The one look at the port directory: the connection is given it.
    m_connection = new PortConnection({*m_driver, PortDirectory::instance(), *m_dashboard, *m_log, *m_sink, *m_receive,
                                       *m_gate, DeviceItem, m_portEntriesEnd, m_portGroup, m_speedGroup},
                                      this);
    m_silence = m_connection->silence();
    // Connection problems are flagged as being about the connection, so a later successful connect
    // can clear them.
    connect(m_connection, &PortConnection::problem, this,
            [this](const QString &message, const QString &details) { showFooterMessage(message, true, details); });
    connect(m_connection, &PortConnection::connected, this, [this] {
        // A connect clears only a connection message; a save result or export notice in the footer
        // stays.
        if (m_footerShowsConnection)
            showFooterMessage(QString(), false);
    });
    connect(m_connection, &PortConnection::silenceChanged, this, [this](const QString &message) {
        if (!message.isEmpty()) {
            // The seconds count on in place; another message in the footer
            // is replaced, the quiet port being the news.
            showFooterMessage(message, false);
            m_footerShowsSilence = true;
        } else if (m_footerShowsSilence) {
            showFooterMessage(QString(), false);
        }
    });
    connect(m_connection, &PortConnection::staleValues, this, &TForm1::showStaleValues);
}

// Picks the menu item whose rate equals the given bits per second and triggers it, which also sets
// the connection's speed. When no rate matches, nothing changes.
void TForm1::pickSpeed(int bitsPerSecond)
{
    for (const auto &[item, rate] : m_speedItems) {
        // Triggering the checked item of the radio group would change nothing.
        if (TCommPortDriver::baudRateValue(TCommPortDriver::TPortBaudRate(rate)) == bitsPerSecond && !item->isChecked())
            item->trigger();
    }
}

// The port and speed handlers below only pass on to PortConnection, which owns the port's state.
void TForm1::FindActionExecute()
{
    m_connection->refresh();
}

void TForm1::StartExecute(int port)
{
    m_connection->start(port);
}

void TForm1::StopActionExecute()
{
    m_connection->stop();
}

void TForm1::UpdateStatus()
{
    m_connection->showStatus();
}

void TForm1::UpdatePort()
{
    m_connection->showPortInUse();
}

void TForm1::UpdateSpeed(bool enable)
{
    m_connection->enableSpeeds(enable);
}

PortWatcher *TForm1::portWatcher() const
{
    return m_connection->watcher();
}

DeviceReconnect *TForm1::reconnect() const
{
    return m_connection->reconnect();
}

LineSilence *TForm1::lineSilence() const
{
    return m_silence;
}

// Builds the command ledger window and routes masked received lines to it. The ledger is reached
// through a context-menu entry on the console and a footer button, both triggering one shared
// action.
void TForm1::wireCommandLedger()
{
    m_ledger = new CommandLedgerWindow(this);
    // The ledger masks as the log does, a line cut by the receive buffer as
    // if whole: its carry sees every frame, and a new stream starts it anew.
    auto secrets = std::make_shared<LogText::SecretCarry>();
    m_sink->setLineObserver([ledger = m_ledger, secrets](const QString &text) {
        const QString masked = secrets->mask(text);
        // Lines reach the ledger only while it waits for a reply to a sent command.
        if (ledger->waiting())
            ledger->received(masked);
    });
    connect(m_driver, &TCommPortDriver::unfinishedFrameDropped, this, [secrets] { secrets->reset(); });
    auto *open = new QAction(tr("Журнал команд…"), this);
    open->setObjectName(QStringLiteral("CommandLedgerAction"));
    connect(open, &QAction::triggered, m_ledger, &CommandLedgerWindow::showLedger);
    if (QLineEdit *console = m_commandInputs.console) {
        console->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(console, &QWidget::customContextMenuRequested, this, [console, open](const QPoint &position) {
            // A fresh standard menu is made per request and deleted when it closes, so repeated
            // right-clicks do not pile up menus.
            QMenu *menu = console->createStandardContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addSeparator();
            menu->addAction(open);
            menu->popup(console->mapToGlobal(position));
        });
    }
    // Created without a parent; adding it to the footer band's layout gives it one.
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("CommandLedgerButton"));
    button->setText(tr("Команды"));
    button->setToolTip(tr("Журнал команд: что отправлено и ответил ли терминал"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, open, &QAction::trigger);
    m_footerBand->addWidget(button);
}

QStringList TForm1::commandLedgerLines() const
{
    return m_ledger->lines();
}

void TForm1::wireReceivePath()
{
    // The sink writes to the dashboard, the log and the calibration page, so it needs buildFrame
    // to have run. Its messages go to the footer.
    m_sink = std::make_unique<WindowSink>(*m_dashboard, *m_log, *m_calibration,
                                          [this](const QString &message) { showStreamProblem(message); });
    // After a full reset, whoever asked for it, the footer's message and the
    // band over stale values go too.
    m_sink->setResetObserver([this] {
        showFooterMessage(QString(), false);
        showStaleValues(false);
    });
    m_receive = std::make_unique<ReceivePath>(*m_sink);
    // The frame's way, one-way: the driver hands each frame to the receive
    // path, which decodes it into the sink; once the driver has delivered
    // all frames of a read, the receive path gives LL_PIN its total and the
    // sink shows what changed, at display pace.
    m_driver->setOnReceiveData([this, path = m_receive.get()](TCommPortDriver *, const char *data, int size) {
        // Counts frames so readHandled can tell whether the read that just ended carried any line.
        ++m_framesReceived;
        path->receiveFrame(data, size);
    });
    connect(m_driver, &TCommPortDriver::framesDelivered, this, &TForm1::readHandled);
}

// Ends a read: the receive path first settles its totals, and only then does the sink show what
// changed. It then tells LineSilence whether a whole line arrived and whether anything arrived at
// all. For example, with 12 frames received, 10 seen and an unchanged overflow count, the call is
// noteRead(true, true). With no new frames but 5 bytes held, it is noteRead(false, true).
void TForm1::readHandled()
{
    m_receive->endRead();
    m_sink->readHandled();
    // A full buffer handed on without its end byte is no line.
    const bool framed = m_framesReceived != m_framesSeen;
    const bool overflowed = m_driver->overflowCount() != m_overflows;
    m_framesSeen = m_framesReceived;
    m_overflows = m_driver->overflowCount();
    m_silence->noteRead(framed && !overflowed, framed || m_driver->heldSize() > 0);
}

bool TForm1::sendLine(const QString &line)
{
    if (!m_driver->SendString(line))
        return false;
    // Only lines the driver accepted reach the ledger.
    m_ledger->sent(line);
    return true;
}

void TForm1::GoHomeExecute()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(HomePageAddress)));
}

void TForm1::CloseAcionExecute()
{
    close();
}

void TForm1::N8Click()
{
    m_pages->setCurrentWidget(tabLogger);
}

void TForm1::N9Click()
{
    m_pages->setCurrentWidget(tabTar);
}

// The port is closed before the recording stops, so the recording gets every received line. The
// window then waits for a running log save, so its file is complete when the window goes.
void TForm1::closeEvent(QCloseEvent *event)
{
    m_driver->Disconnect();
    m_log->stopRecording();
    m_logSaver->waitForFinished();
    event->accept();
}

// Takes one frame handed in directly and ends the read itself.
void TForm1::QReceiveData(TCommPortDriver *, const char *DataPtr, int DataSize)
{
    // A frame handed over by hand is a read of its own; the driver's frames
    // take the receive path directly (wireReceivePath).
    m_receive->receiveFrame(DataPtr, DataSize);
    readHandled();
}

qint64 TForm1::receivedTotal() const
{
    return m_receive->shownTotal();
}

void TForm1::WriteLog(const QString &text)
{
    m_log->WriteLog(text);
}

// Creates the check session on the shared memo and log, gives it the ledger's lines and connects
// its board to the sink. Its action is reachable from a footer button and from the logger page's
// context menu.
void TForm1::wireChecks()
{
    QPlainTextEdit *memo = m_dashboard->memo();
    m_checks = new CheckSession(this, *m_log, memo, *m_calibration);
    m_checks->setCommandsSource([this] { return commandLedgerLines(); });
    m_sink->setChecks(&m_checks->board());
    // Reached from a small button in the footer's band and from the logger
    // page's context menu; the menu bar keeps its items.
    auto *button = new QToolButton(m_footerBand->parentWidget());
    button->setObjectName(QStringLiteral("ShowCheckButton"));
    button->setDefaultAction(m_checks->action());
    button->setText(QStringLiteral("Проверка"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    m_footerBand->addWidget(button);
    tabLogger->setContextMenuPolicy(Qt::ActionsContextMenu);
    tabLogger->addAction(m_checks->action());
}

void TForm1::StatClearExecute()
{
    m_sink->fullReset();
}

// The text is set only when values become stale, stamped with the time of the disconnect; hiding
// the band leaves the old text in place.
void TForm1::showStaleValues(bool stale)
{
    if (stale) {
        m_staleBand->setText(QStringLiteral("Нет связи с %1 — значения на момент отключения")
                                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    }
    m_staleBand->setVisible(stale);
}

// Refuses to start while a save is running. Otherwise it offers the save dialog with a name built
// from the unit texts and the current time.
void TForm1::SaveActionExecute()
{
    if (refuseSecondLogSave())
        return;
    saveSessionLog(this, SaveDialog1, *m_logSaver, m_dashboard->text(Control::LL_DN),
                   m_dashboard->text(Control::LL_MN), QDateTime::currentDateTime());
}

bool TForm1::saveLogTo(const QString &path)
{
    // A running save refuses before any new one starts; otherwise it returns whether the save to
    // path began.
    return !refuseSecondLogSave() && startSessionLogSave(this, *m_logSaver, path);
}

// Returns true, and says why in the footer, when a save is already running, so callers start no
// second save.
bool TForm1::refuseSecondLogSave()
{
    if (!m_logSaver->isRunning())
        return false;
    showStreamProblem(QStringLiteral("Лог ещё сохраняется в файл %1: второе сохранение не начато — "
                                     "дождитесь конца или нажмите «Отмена»")
                          .arg(QDir::toNativeSeparators(m_logSaver->path())));
    return true;
}

// Links the saver to the footer's progress and cancel button. Every finish, whether written,
// cancelled or failed, ends the progress and leaves one message in the footer.
void TForm1::wireLogSave()
{
    m_logSaver = new SessionLogSaver(*m_log, this);
    connect(m_logSaver, &SessionLogSaver::started, this, [this] {
        m_progress->begin(QStringLiteral("Сохранение лога"));
    });
    connect(m_logSaver, &SessionLogSaver::progress, m_progress, &FooterProgress::setProgress);
    connect(m_progress, &FooterProgress::cancelRequested, m_logSaver, &SessionLogSaver::cancel);
    // How the save ended is said in the footer, as the exports say where
    // their files went; the file holds the session up to the save's start.
    connect(m_logSaver, &SessionLogSaver::finished, this, [this](const SessionLogSaver::Result &result) {
        m_progress->end();
        const QString path = QDir::toNativeSeparators(result.path);
        if (result.written) {
            showStreamProblem(QStringLiteral("Лог записан в файл %1: строк %2, сеанс до %3 (начала сохранения)")
                                  .arg(path)
                                  .arg(result.lines)
                                  .arg(result.upTo.toString(QStringLiteral("HH:mm:ss"))));
        } else if (result.cancelled) {
            showStreamProblem(QStringLiteral("Сохранение лога в файл %1 отменено: файл не записан, прежний "
                                             "остался как был")
                                  .arg(path));
        } else {
            showStreamProblem(QStringLiteral("Лог не сохранён в файл %1: %2").arg(path, result.error));
        }
    });
}

// Stream problems are not connection messages, so a later successful connect does not clear them.
void TForm1::showStreamProblem(const QString &message)
{
    showFooterMessage(message, false);
}

void TForm1::showFooterMessage(const QString &message, bool aboutConnection, const QString &details)
{
    // An empty message clears both flags. A non-empty one marks a connection message only when the
    // caller says so, and it always ends the silence notice; the silence handler sets that flag
    // again after calling here.
    m_footerShowsConnection = aboutConnection && !message.isEmpty();
    m_footerShowsSilence = false;
    // The way back belongs to the message that offered it.
    m_settingsBackButton->hide();
    if (message.isEmpty()) {
        m_streamStatus->clearMessage();
        return;
    }
    // For example, a message at 14:05:09 shows as 14:05:09, two spaces, then the message; details
    // pass through to the status line untouched.
    const QString stamped = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + message;
    m_streamStatus->setMessage(stamped, details);
}
