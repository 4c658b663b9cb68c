// Port listing and connection through real pseudo-terminals offered with
// PROBEX_EXTRA_PORTS: entries and buttons, start, stop, switching, speeds,
// a port that cannot be opened and a terminal that goes away.
#include "app/MainForm.h"
#include "app/StatusLine.h"
#include "serial/CommDrv.h"
#include "serial/DeviceReconnect.h"
#include "serial/PortWatcher.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kMoneyGreen = qRgb(192, 220, 192);

// Only WindowText is read, since these tests look at label colours only.
QRgb textColour(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText).rgb();
}

} // namespace

class TestPortConnection : public QObject
{
    Q_OBJECT
private:
    // Two independent pseudo-terminals, so switching between two real ports can be tested.
    std::unique_ptr<PtyPair> m_a, m_b;
    // A member, so the same directory holds the files that init makes for each test.
    QTemporaryDir m_dir;
    QString m_missing;     // offered, but leads nowhere: not listed
    QString m_notATerminal; // listed, but cannot be opened as a port
    std::unique_ptr<TForm1> m_form;

    // Finds a child of the form by object name and type; it returns null when nothing matches.
    template <class T> T *w(const char *name) const { return m_form->findChild<T *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return w<QLabel>(name); }
    QString footer() const { return label("StreamStatus")->text(); }

    QAction *entry(const QString &path) const { return portEntry(*m_form, path); }
    // Port entries are the DeviceItem actions with a positive tag. The fixed menu items all carry
    // tag 0.
    QList<QAction *> entries() const
    {
        QList<QAction *> found;
        for (QAction *item : w<QMenu>("DeviceItem")->actions()) {
            if (item->property("tag").toInt() > 0)
                found << item;
        }
        return found;
    }
    QList<QToolButton *> portButtons() const
    {
        QList<QToolButton *> found;
        // Port buttons are told apart from the panel's other buttons by a positive tag, and from
        // each other by "devicePath".
        for (QToolButton *button : w<QWidget>("PanelCOM")->findChildren<QToolButton *>()) {
            if (button->property("tag").toInt() > 0)
                found << button;
        }
        return found;
    }
    QToolButton *button(const QString &path) const
    {
        for (QToolButton *b : portButtons()) {
            if (b->property("devicePath").toString() == path)
                return b;
        }
        return nullptr;
    }
    // QVERIFY only returns from this helper, so a missing entry fails the test but the caller
    // keeps running.
    void start(const QString &path)
    {
        QAction *item = entry(path);
        QVERIFY(item);
        item->trigger();
    }
    // Device commands follow the connection; tag-1 write actions stay off.
    void checkDeviceActions(bool open)
    {
        for (QAction *act : w<QObject>("ActionList")->findChildren<QAction *>()) {
            if (act->property("category").toString() != QLatin1String("Device"))
                continue;
            // A Device action is enabled only while a port is open and only when its tag is 0, so
            // tag-1 write actions are always off.
            QCOMPARE(act->isEnabled(), open && act->property("tag").toInt() == 0);
        }
        for (const char *name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton6",
                                 "SpeedButton7", "SpeedButton8", "Button1"})
            QCOMPARE(w<QWidget>(name)->isEnabled(), open);
    }
    void checkUncheckedSpeedsEnabled(bool enabled)
    {
        for (const char *name : {"br1", "br2", "br3", "br4", "br5"}) {
            QAction *speed = w<QAction>(name);
            // The checked speed stays enabled at all times. Unchecked speeds follow the argument,
            // so they can be chosen only when allowed.
            QCOMPARE(speed->isEnabled(), speed->isChecked() || enabled);
        }
    }

private slots:
    void init()
    {
        m_a = std::make_unique<PtyPair>();
        m_b = std::make_unique<PtyPair>();
        QString why;
        // Without two pseudo-terminals the test cannot run, so it is skipped rather than failed.
        if (!m_a->open(&why) || !m_b->open(&why))
            QSKIP(qPrintable(why));
        QVERIFY(m_dir.isValid());
        m_missing = m_dir.filePath(QStringLiteral("probex-no-such-port"));
        m_notATerminal = m_dir.filePath(QStringLiteral("probex-not-a-terminal"));
        // An empty regular file exists but is no terminal: it is listed yet fails to open.
        // m_missing is never created.
        QFile file(m_notATerminal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QLocale::setDefault(QLocale::c());
        // The form is built only now, so its port list includes these four paths.
        m_form = formOffering({m_a->slavePath(), m_b->slavePath(), m_missing, m_notATerminal});
    }
    void cleanup()
    {
        // The form is destroyed before the terminals so its port is closed while the master sides
        // still exist.
        m_form.reset();
        m_a.reset();
        m_b.reset();
    }

    void listingAndRefresh()
    {
        const QStringList paths{m_a->slavePath(), m_b->slavePath(), m_notATerminal};
        QVERIFY(!entry(m_missing));
        QList<int> numbers;
        // Entries stand in listing order between the two separators.
        const QList<QAction *> items = w<QMenu>("DeviceItem")->actions();
        const int first = int(items.indexOf(w<QAction>("N4"))) + 1;
        const int end = int(items.indexOf(w<QAction>("N17")));
        QStringList listed;
        for (int i = first; i < end; ++i)
            listed << items.at(i)->property("devicePath").toString();
        // Only the last three entries are compared, because the machine's own ports may be listed
        // before the offered ones.
        QCOMPARE(listed.mid(listed.size() - 3), paths);
        for (const QString &path : paths) {
            QAction *item = entry(path);
            QVERIFY(item);
            const int number = item->property("tag").toInt();
            QVERIFY(number >= 1 && number <= 99);
            numbers << number;
            QCOMPARE(item->text(), QFileInfo(path).fileName());
            QVERIFY(item->isCheckable());
            // Only numbers 1 to 9 get a Ctrl+digit shortcut; numbers 10 to 99 have none.
            QCOMPARE(item->shortcut(), number <= 9 ? QKeySequence(QStringLiteral("Ctrl+%1").arg(number)) : QKeySequence());
            QToolButton *b = button(path);
            QVERIFY(b);
            QCOMPARE(b->text(), QString::number(number));
            // Named as the menu names it.
            QCOMPARE(b->toolTip(), QStringLiteral("Порт ") + QFileInfo(path).fileName());
            // The button's panel carries the same number as the button, so it can be found and
            // recoloured.
            QCOMPARE(b->parentWidget()->property("tag").toInt(), number);
            QCOMPARE(b->parentWidget()->palette().color(QPalette::Window).rgb(), kMoneyGreen);
        }
        const int entryCount = int(entries().size());
        const int buttonCount = int(portButtons().size());
        QCOMPARE(buttonCount, entryCount);

        // Refreshing twice replaces, never duplicates, and keeps the numbers.
        w<QAction>("FindItem")->trigger();
        w<QAction>("FindAction")->trigger();
        QCOMPARE(int(entries().size()), entryCount);
        QCOMPARE(int(portButtons().size()), buttonCount);
        for (int i = 0; i < paths.size(); ++i) {
            QCOMPARE(entry(paths[i])->property("tag").toInt(), numbers[i]);
            QCOMPARE(button(paths[i])->property("tag").toInt(), numbers[i]);
        }
    }

    void startAndStopShowTheirStates()
    {
        // No port chosen yet.
        QCOMPARE(label("L_PNUM")->text(), QStringLiteral("---"));
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        checkDeviceActions(false);
        checkUncheckedSpeedsEnabled(true);

        start(m_a->slavePath());
        QVERIFY(m_form->driver()->Connected());
        QCOMPARE(label("L_PNUM")->text(), QFileInfo(m_a->slavePath()).fileName());
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Ok"));
        QCOMPARE(textColour(label("L_PSTAT")), kBlack);
        QVERIFY(entry(m_a->slavePath())->isChecked());
        checkDeviceActions(true);
        checkUncheckedSpeedsEnabled(false);
        QWidget *inUse = button(m_a->slavePath())->parentWidget();
        // The panel of the port in use is inverted, black ground with money-green text, while the
        // idle port keeps the light ground.
        QCOMPARE(inUse->palette().color(QPalette::Window).rgb(), kBlack);
        QCOMPARE(inUse->palette().color(QPalette::ButtonText).rgb(), kMoneyGreen);
        QCOMPARE(button(m_b->slavePath())->parentWidget()->palette().color(QPalette::Window).rgb(), kMoneyGreen);

        w<QAction>("StopItem")->trigger();
        QVERIFY(!m_form->driver()->Connected());
        // Stopping changes no check mark: the port stays the chosen one.
        QVERIFY(entry(m_a->slavePath())->isChecked());
        QVERIFY(!w<QAction>("StopItem")->isChecked());
        QCOMPARE(label("L_PNUM")->text(), QStringLiteral("-"));
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        QCOMPARE(textColour(label("L_PSTAT")), kRed);
        // A stop the user chose leaves no reason in the tooltip. Compare portThatCannotBeOpened,
        // where the tooltip names the failure.
        QCOMPARE(label("L_PSTAT")->toolTip(), QString()); // a chosen stop is no problem
        checkDeviceActions(false);
        checkUncheckedSpeedsEnabled(true);
        QCOMPARE(inUse->palette().color(QPalette::Window).rgb(), kMoneyGreen);

        // The port button starts too, and the stop button stops.
        button(m_b->slavePath())->click();
        QVERIFY(m_form->driver()->Connected());
        QCOMPARE(m_form->driver()->devicePath(), m_b->slavePath());
        // SpeedButton9 acts as the stop button; clicking it must close the port.
        w<QToolButton>("SpeedButton9")->click();
        QVERIFY(!m_form->driver()->Connected());
    }

    void switchingPortsClearsRepickingDoesNot()
    {
        auto *sats = label("LL_GS0");
        auto *memo = w<QPlainTextEdit>("Memo");
        start(m_a->slavePath());
        QVERIFY(m_a->write(">GS=9;45;120;12;270\r\n"));
        QTRY_COMPARE(sats->text(), QStringLiteral("9"));
        QCOMPARE(m_form->receivedTotal(), qint64(21));

        // The same port again: re-opened, nothing cleared.
        start(m_a->slavePath());
        QVERIFY(m_form->driver()->Connected());
        QCOMPARE(sats->text(), QStringLiteral("9"));
        QCOMPARE(m_form->receivedTotal(), qint64(21));
        QCOMPARE(label("LL_PIN")->text(), QStringLiteral("21 B"));
        QTRY_VERIFY(memo->toPlainText().contains(QStringLiteral(">GS=9")));

        // Another port: dashboard, log and total start afresh.
        start(m_b->slavePath());
        QVERIFY(m_form->driver()->Connected());
        QCOMPARE(m_form->driver()->devicePath(), m_b->slavePath());
        QCOMPARE(sats->text(), QStringLiteral("-"));
        QCOMPARE(m_form->receivedTotal(), qint64(0));
        QCOMPARE(label("LL_PIN")->text(), QStringLiteral("0"));
        QTRY_COMPARE(memo->toPlainText(), QString());
        QVERIFY(m_b->write(">GS=4;0;0;40;0\r\n"));
        QTRY_COMPARE(sats->text(), QStringLiteral("4"));
        // Four satellites are shown red, where nine were black.
        QCOMPARE(textColour(sats), kRed);
    }

    void speedItems()
    {
        QAction *br3 = w<QAction>("br3");
        // The speed can be set before any port is opened and is stored in the driver at once.
        br3->trigger();
        QVERIFY(br3->isChecked());
        QVERIFY(!w<QAction>("br1")->isChecked());
        QCOMPARE(m_form->driver()->portSpeed(), TCommPortDriver::br19200);
        start(m_a->slavePath());
        checkUncheckedSpeedsEnabled(false);
        // While connected, only the checked speed, 19200, stays enabled.
        QVERIFY(br3->isEnabled());
        w<QAction>("StopAction")->trigger();
        checkUncheckedSpeedsEnabled(true);
        w<QAction>("br5")->trigger();
        QCOMPARE(m_form->driver()->portSpeed(), TCommPortDriver::br4800);
    }

    void portThatCannotBeOpened()
    {
        start(m_notATerminal);
        QVERIFY(!m_form->driver()->Connected());
        // The failed port stays named in the port label, unlike after a stop, which shows "-".
        QCOMPARE(label("L_PNUM")->text(), QFileInfo(m_notATerminal).fileName());
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        QCOMPARE(textColour(label("L_PSTAT")), kRed);
        // The reason is one hover away, and in the footer too.
        QVERIFY2(label("L_PSTAT")->toolTip().contains(m_notATerminal), qPrintable(label("L_PSTAT")->toolTip()));
        QVERIFY2(footer().contains(m_form->driver()->lastError()), qPrintable(footer()));
        QVERIFY(footer().contains(m_notATerminal));
        checkDeviceActions(false);
        // Unlike after a stop, unchecked speeds stay disabled after this failed open, until
        // StopAction runs.
        checkUncheckedSpeedsEnabled(false);
        w<QAction>("StopAction")->trigger();
        QCOMPARE(label("L_PSTAT")->toolTip(), QString());
        for (QToolButton *b : portButtons())
            QCOMPARE(b->parentWidget()->palette().color(QPalette::Window).rgb(), kMoneyGreen);
    }

    void terminalUnpluggedWhileConnected()
    {
        start(m_a->slavePath());
        QVERIFY(m_a->write(">GS=9;45;120;12;270\r\n>DN=U7\r\n"));
        QTRY_COMPARE(label("LL_GS0")->text(), QStringLiteral("9"));
        // Closing the master side is what unplugging the device looks like to the slave port.
        m_a->closeMaster();
        // The port is closed at once, and the window waits for the terminal.
        QTRY_VERIFY(!m_form->driver()->Connected());
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        QCOMPARE(textColour(label("L_PSTAT")), kRed);
        // The tooltip says the window is waiting for the device to come back.
        QVERIFY(label("L_PSTAT")->toolTip().contains(QStringLiteral("Ожидание устройства")));
        // What arrived before stays; the port label keeps the port.
        QCOMPARE(label("L_PNUM")->text(), QFileInfo(m_a->slavePath()).fileName());
        QCOMPARE(label("LL_GS0")->text(), QStringLiteral("9"));
        QCOMPARE(w<QLineEdit>("LL_DN")->text(), QStringLiteral("U7"));
        QTRY_VERIFY(w<QPlainTextEdit>("Memo")->toPlainText().contains(QStringLiteral(">DN=U7")));
        checkDeviceActions(false);
        // With the port closed the speed can be chosen again.
        checkUncheckedSpeedsEnabled(true);
        for (QToolButton *b : portButtons())
            QCOMPARE(b->parentWidget()->palette().color(QPalette::Window).rgb(), kMoneyGreen);

        // The footer says it in plain words first, the system's own after.
        const QString message = footer();
        const QString plain = QStringLiteral("Устройство отключено или перестало отвечать");
        const QString detail = m_form->driver()->lastError();
        QVERIFY(!detail.isEmpty());
        QVERIFY2(message.indexOf(plain) >= 0 && message.indexOf(plain) < message.indexOf(detail), qPrintable(message));
        // The footer starts with an hh:mm:ss stamp and two spaces.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  ")).match(message).hasMatch());
        // Too long for the line: shortened at a blank, whole in the tooltip.
        auto *line = w<StatusLine>("StreamStatus");
        // At 300 pixels the message cannot fit, so the line must shorten it.
        line->resize(300, line->height());
        const QString shown = line->shownText();
        QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
        // Dropping the ellipsis leaves the kept start of the message. The character in the message
        // right after that start must be a space, which shows the cut fell at a blank.
        const QString kept = shown.chopped(1);
        QVERIFY(message.startsWith(kept));
        QCOMPARE(message.at(kept.size()), QLatin1Char(' '));
        QVERIFY(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width());
        QCOMPARE(line->toolTip(), message);
        // The port buttons are named as the menu names the ports.
        for (QToolButton *b : portButtons())
            QCOMPARE(b->toolTip(), QStringLiteral("Порт ") + entry(b->property("devicePath").toString())->text());

        // "Стоп" ends the wait; the message stays until a connect succeeds.
        w<QAction>("StopAction")->trigger();
        // Stop ends the wait for the device, but the footer keeps the loss message.
        QVERIFY(!m_form->reconnect()->isWaiting());
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        QCOMPARE(textColour(label("L_PSTAT")), kRed);
        QCOMPARE(footer(), message);
        // Another terminal can be picked at once.
        start(m_b->slavePath());
        QVERIFY(m_form->driver()->Connected());
        // A successful connect clears the footer.
        QCOMPARE(footer(), QString());
    }

    void reconnectingByHandClearsTheLossMessage()
    {
        // The same port again: nothing is cleared but the stale message.
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("probex-sim"));
        // A link lets the same path lead to a different terminal later, so the window sees the
        // same port come back.
        QVERIFY(QFile::link(m_a->slavePath(), link));
        m_form = formOffering({link});
        start(link);
        QVERIFY(m_a->write(">GS=9;45;120;12;270\r\n"));
        QTRY_COMPARE(label("LL_GS0")->text(), QStringLiteral("9"));
        m_a->closeMaster();
        // Removing the link as well makes the port vanish from the listing while the window waits.
        QVERIFY(QFile::remove(link));
        QTRY_VERIFY(m_form->reconnect()->isWaiting());
        QCOMPARE(label("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        w<QAction>("StopAction")->trigger();
        QVERIFY(footer().contains(QStringLiteral("Устройство отключено")));
        QVERIFY(QFile::link(m_b->slavePath(), link));
        // Forces a rescan so the entry for the re-created link is listed before start() looks it
        // up.
        m_form->portWatcher()->checkNow(); // the list as it is now, entry included
        start(link);
        QVERIFY2(m_form->driver()->Connected(), qPrintable(m_form->driver()->lastError()));
        QCOMPARE(footer(), QString());
        // The same path counts as the same port, so the value from before the loss is kept.
        QCOMPARE(label("LL_GS0")->text(), QStringLiteral("9"));
        // A decoding problem after a good connect is not the connection's to clear.
        QVERIFY(m_b->write(">GAS=1480;7,5\r\n"));
        QTRY_VERIFY(footer().contains(QStringLiteral("7,5")));
        start(link);
        // Re-picking the port clears only the connection's own message, so the decoding error
        // stays.
        QVERIFY(footer().contains(QStringLiteral("7,5")));
    }

    void refreshWhileConnectedShowsThePortInUse()
    {
        start(m_a->slavePath());
        // Refreshing rebuilds the entries and buttons; the port in use must come back inverted.
        w<QAction>("FindAction")->trigger();
        QVERIFY(m_form->driver()->Connected());
        QWidget *inUse = button(m_a->slavePath())->parentWidget();
        QCOMPARE(inUse->palette().color(QPalette::Window).rgb(), kBlack);
        QCOMPARE(inUse->palette().color(QPalette::ButtonText).rgb(), kMoneyGreen);
        QCOMPARE(button(m_b->slavePath())->parentWidget()->palette().color(QPalette::Window).rgb(), kMoneyGreen);
    }

    void hoveredButtonOfThePortInUseStaysDark()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        start(m_a->slavePath());
        QToolButton *b = button(m_a->slavePath());
        QCOMPARE(b->palette().color(QPalette::Button).rgb(), kBlack);
        // The hover is checked only after underMouse() turns true, since the move arrives as an
        // event.
        QTest::mouseMove(b, QPoint(2, 2));
        QTRY_VERIFY(b->underMouse());
        // The raised face drawn under the mouse: mostly the dark ground of a
        // port in use, not the light face of an idle button.
        const QImage face = b->grab().toImage();
        int dark = 0;
        int light = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                // Pixels with grey below 64 count as dark and above 160 as light; mid-greys are
                // ignored.
                const int grey = qGray(face.pixel(x, y));
                dark += grey < 64;
                light += grey > 160;
            }
        }
        // Dark pixels must outnumber light ones more than two to one for the face to count as the
        // dark one of the port in use.
        QVERIFY2(dark > 2 * light, qPrintable(QStringLiteral("dark %1, light %2").arg(dark).arg(light)));
    }
};

QTEST_MAIN(TestPortConnection)
#include "tst_portconnection.moc"
