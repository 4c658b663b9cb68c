// Port discovery and connection: the port entries and buttons, start, stop,
// line speed and the connection state on screen.
#include "app/MainForm.h"

#include "dashboard/Dashboard.h"
#include "dashboard/WidgetColours.h"
#include "serial/CommDrv.h"
#include "serial/PortDirectory.h"
#include "telemetry/FieldScanner.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/StatusColors.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr const char *kTag = "tag";
constexpr const char *kDevicePath = "devicePath";

int tagOf(const QObject *object)
{
    return object ? object->property(kTag).toInt() : 0;
}

// Only the port in use is black with green text; the others the reverse.
void colourPortPanel(QWidget *panel, bool inUse)
{
    const Rgb text = inUse ? StatusColor::clMoneyGreen : StatusColor::clBlack;
    fillBackground(panel, inUse ? StatusColor::clBlack : StatusColor::clMoneyGreen);
    setForeground(panel, QPalette::WindowText, text);
    setForeground(panel, QPalette::ButtonText, text);
}

} // namespace

void TForm1::FindActionExecute()
{
    // Entries and buttons of the previous listing go; everything else stays.
    const QList<QAction *> items = DeviceItem->actions();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (tagOf(*it) > 0) {
            DeviceItem->removeAction(*it);
            delete *it;
        }
    }
    if (QWidget *panelCom = m_dashboard->panelCom()) {
        const QList<QWidget *> children = panelCom->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if (tagOf(*it) > 0)
                delete *it;
        }
    }
    for (const PortEntry &port : PortDirectory::instance().listPorts())
        addPort(port);
}

void TForm1::addPort(const PortEntry &port)
{
    const int number = port.number;
    const QString &devicePath = port.devicePath;
    auto *entry = new QAction(port.caption, DeviceItem);
    entry->setProperty(kTag, number);
    entry->setProperty(kDevicePath, devicePath);
    entry->setCheckable(true);
    entry->setToolTip(devicePath);
    if (number >= 1 && number <= 9)
        entry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number)));
    m_portGroup->addAction(entry);
    // Entries stand in listing order between the two separators.
    DeviceItem->insertAction(m_portEntriesEnd, entry);
    connect(entry, &QAction::triggered, this, [this, entry] { StartExecute(entry); });

    QWidget *panelCom = m_dashboard->panelCom();
    if (!panelCom)
        return;
    auto *panel = new QWidget(panelCom);
    panel->setProperty(kTag, number);
    panel->setProperty(kDevicePath, devicePath);
    panel->setFixedWidth(28);
    QFont bold = panel->font();
    bold.setBold(true);
    panel->setFont(bold);
    colourPortPanel(panel, false);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *strip = new QWidget(panel);
    strip->setProperty(kTag, -1);
    strip->setFixedWidth(4);
    fillBackground(strip, StatusColor::clWhite);
    auto *button = new QToolButton(panel);
    button->setText(QString::number(number));
    button->setProperty(kTag, number);
    button->setProperty(kDevicePath, devicePath);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolTip(QStringLiteral("Порт COM") + QString::number(number));
    connect(button, &QToolButton::clicked, this, [this, button] { StartExecute(button); });
    row->addWidget(strip);
    row->addWidget(button);
    // Port buttons stand left of the stop button, in listing order.
    m_dashboard->insertPortButton(panel);
}

void TForm1::StartExecute(QObject *Sender)
{
    const int port = tagOf(Sender);
    if (Q->port() != port) {
        m_receive->resetTotal();
        StatClearExecute();
    }
    Q->Disconnect();
    Q->setPort(port);
    UpdateSpeed(false);
    m_connectionProblem = Q->Connect() ? QString() : Q->lastError();
    UpdatePort();
    // The port's system name stands where the terminal's tools show "COM<n>".
    const QString path = PortDirectory::instance().pathFor(Q->port());
    m_dashboard->setValue(QStringLiteral("L_PNUM"), path.isEmpty() ? QStringLiteral("COM%1").arg(Q->port())
                                                                    : QFileInfo(path).fileName(),
                          StatusColor::clBlack);
    m_dashboard->setValue(QStringLiteral("LL_PIN"), FormatByteCount(m_receive->receivedTotal()), StatusColor::clGray);
    UpdateStatus();
}

void TForm1::StopActionExecute()
{
    Q->Disconnect();
    m_connectionProblem.clear();
    m_dashboard->setValue(QStringLiteral("L_PNUM"), QStringLiteral("-"), StatusColor::clBlack);
    UpdateSpeed(true);
    UpdateStatus();
    UpdatePort();
}

void TForm1::onConnectionLost(const QString &reason)
{
    // The driver has closed the port; everything received so far stays.
    m_connectionProblem = reason;
    UpdateStatus();
    UpdatePort();
    showStreamProblem(reason);
}

void TForm1::UpdateStatus()
{
    const bool open = Q->Connected();
    m_dashboard->setValue(QStringLiteral("L_PSTAT"), open ? QStringLiteral("Ok") : QStringLiteral("Нет подключения"),
                          open ? StatusColor::clBlack : StatusColor::clRed);
    if (auto *status = findChild<QLabel *>(QStringLiteral("L_PSTAT")))
        status->setToolTip(open ? QString() : m_connectionProblem);
    static const char *const headerButtons[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                                                "SpeedButton6", "SpeedButton7", "SpeedButton8"};
    for (const char *name : headerButtons) {
        if (auto *button = findChild<QWidget *>(QLatin1String(name)))
            button->setEnabled(open);
    }
    const QList<QAction *> actions = findChild<QObject *>(QStringLiteral("ActionList"))->findChildren<QAction *>();
    for (QAction *act : actions) {
        if (act->property("category").toString() == QLatin1String("Device"))
            act->setEnabled(open && tagOf(act) == 0);
    }
}

void TForm1::UpdatePort()
{
    const int inUse = Q->Connected() ? Q->port() : 0;
    QWidget *panelCom = m_dashboard->panelCom();
    if (!panelCom)
        return;
    for (QWidget *panel : panelCom->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tagOf(panel) > 0)
            colourPortPanel(panel, tagOf(panel) == inUse);
    }
}

void TForm1::UpdateSpeed(bool enable)
{
    for (QAction *item : m_speedGroup->actions()) {
        if (!item->isChecked())
            item->setEnabled(enable);
    }
}

void TForm1::onSpeedItem(QAction *item)
{
    // The radio group has already checked the item; the driver re-applies the
    // line settings at once if the port is open.
    Q->setPortSpeed(static_cast<TCommPortDriver::TPortBaudRate>(item->property("baudRate").toInt()));
}
