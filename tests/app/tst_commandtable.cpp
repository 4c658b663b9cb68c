// Every way to give a command, from the window's side: each menu item of
// "Команды", each button and each action of the list puts exactly its line
// on a pseudo-terminal, and nothing with the port closed. The lines are the
// terminal's protocol, written out here as the terminal reads them.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// What the terminal receives for each way to give a command, with the inputs
// typeValidInputs() types.
struct Way
{
    const char *name; // a menu item, a button or an action of the list
    const char *bytes;
};

const Way kWays[] = {
    // The "Команды" menu.
    {"P1", "\r>D 1;0\n"},
    {"N14", "\r>D 10;1\n"},
    {"N15", "\r>D 10;0\n"},
    {"GSMLogOn1", "\r>D 9;1\n"},
    {"GSMLogOff1", "\r>D 9;0\n"},
    {"N18", "\r>I 0\n"},
    {"N19", "\r>I 1\n"},
    {"GSMUpdate1", "\r>I 7\n"},
    {"WEB1", "\r>D 2;0\n"},
    {"N23", "\r>D 3;0\n"},
    {"WEB2", "\r>D 0;0\n"},
    {"N25", "\r>D 4;1\n"},
    {"N26", "\r>D 8;0\n"},
    // The section headers' buttons.
    {"SpeedButton4", "\r>D 10;1\n"},
    {"SpeedButton1", "\r>D 10;0\n"},
    {"SpeedButton7", "\r>D 9;1\n"},
    {"SpeedButton6", "\r>D 9;0\n"},
    {"SpeedButton3", "\r>I 0\n"},
    {"SpeedButton2", "\r>I 1\n"},
    {"SpeedButton8", "\r>I 7\n"},
    // The console and the "Настройки" buttons.
    {"Button1", "\r>I 5\n"},
    {"SP_Write", "\r>S 6;1234\n"},
    {"SP_Read", "\r>I 4\n"},
    {"SP_Write2", "\r>S 14;5678\n"},
    {"Button4", "\r>S ISS1 internet;gdata;secret\n"},
    {"Button5", "\r>I 3\n"},
    {"Button2", "\r>S ISS1 auto;auto;auto\n"},
    {"Button3", "\r>S ISS2 apn2;usr2;pwd2\n"},
    {"Button6", "\r>I 9\n"},
    {"Button7", "\r>S ISS2 auto;auto;auto\n"},
    // The actions themselves.
    {"DoCommand", "\r>I 5\n"},
    {"DeviceRestart", "\r>D 1;0\n"},
    {"LogOn", "\r>D 10;1\n"},
    {"LogOff", "\r>D 10;0\n"},
    {"UpdateState", "\r>I 1\n"},
    {"UpdateParam", "\r>I 0\n"},
    {"GSMUpdate", "\r>I 7\n"},
    {"GSMLogOn", "\r>D 9;1\n"},
    {"GSMLogOff", "\r>D 9;0\n"},
    {"DeviceUpdateWeb", "\r>D 2;0\n"},
    {"DeviceUpdateLocal", "\r>D 3;0\n"},
    {"SettingsUpdateWeb", "\r>D 0;0\n"},
    {"CoordinatePack", "\r>D 4;1\n"},
    {"ClearMemory", "\r>D 8;0\n"},
    {"SettingsPinRead", "\r>I 4\n"},
    {"SettingsPinWrite", "\r>S 6;1234\n"},
    {"SettinsPinWrite2", "\r>S 14;5678\n"},
    {"SettingsStrRead", "\r>I 3\n"},
    {"SettingsStrRead2", "\r>I 9\n"},
    {"SettingsStrWrite", "\r>S ISS1 internet;gdata;secret\n"},
    {"SettingsStrWrite2", "\r>S ISS2 apn2;usr2;pwd2\n"},
    {"SettingsStrAuto", "\r>S ISS1 auto;auto;auto\n"},
    {"SettingsStrAuto2", "\r>S ISS2 auto;auto;auto\n"},
};

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;

    TForm1 &form() { return *m_window->form; }
    PtyPair &terminal() { return m_window->pty; }
    QLineEdit *edit(const char *name) { return form().findChild<QLineEdit *>(QLatin1String(name)); }

    // Fills the console and the "Настройки" edits so that every built line
    // passes its check.
    void typeValidInputs()
    {
        edit("SendBox")->setText(QStringLiteral(">I 5"));
        edit("LL_SP")->setText(QStringLiteral("1234"));
        edit("LL_SP2")->setText(QStringLiteral("5678"));
        const char *names[] = {"LL_SS01", "LL_SS11", "LL_SS21", "LL_SS02", "LL_SS12", "LL_SS22"};
        const char *texts[] = {"internet", "gdata", "secret", "apn2", "usr2", "pwd2"};
        for (int i = 0; i < 6; ++i)
            edit(names[i])->setText(QLatin1String(texts[i]));
    }

    // The menu item, button or action of that name, given as a user would give it.
    bool give(const QString &name)
    {
        if (auto *button = form().findChild<QAbstractButton *>(name)) {
            if (!button->isEnabled())
                return false;
            button->click();
            return true;
        }
        if (auto *act = form().findChild<QAction *>(name)) {
            if (!act->isEnabled())
                return false;
            act->trigger();
            return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_window = std::make_unique<ConnectedWindow>();
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(form().driver()->Connected());
    }
    void cleanupTestCase() { m_window.reset(); }

    void everyWayReachesThePort_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        for (const Way &way : kWays)
            QTest::newRow(way.name) << QString::fromLatin1(way.name) << QByteArray(way.bytes);
    }

    void everyWayReachesThePort()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        typeValidInputs();
        terminal().readAvailable();
        QVERIFY2(give(name), "missing or disabled with the port open");
        QCOMPARE(terminal().read(int(bytes.size())), bytes);
        // Once: one way runs one command.
        QTest::qWait(30);
        QCOMPARE(terminal().readAvailable(), QByteArray());
        // The console keeps its line for the next send.
        QCOMPARE(edit("SendBox")->text(), QStringLiteral(">I 5"));
    }

    void consoleSendsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a fixed command's body") << ">D 1;0" << QByteArray("\r>D 1;0\n");
        QTest::newRow("no leading >") << "I 1" << QByteArray("\rI 1\n");
        QTest::newRow("empty") << "" << QByteArray("\r\n");
        QTest::newRow("blanks and case kept") << "  >i 0 " << QByteArray("\r  >i 0 \n");
        QTest::newRow("Cyrillic in the code page") << ">Т" << QByteArray("\r>\xd2\n");
    }

    void consoleSendsWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        terminal().readAvailable();
        edit("SendBox")->setText(typed);
        QVERIFY(give(QStringLiteral("Button1")));
        QCOMPARE(terminal().read(int(bytes.size())), bytes);
        QTest::qWait(30);
        QCOMPARE(terminal().readAvailable(), QByteArray());
    }

    void blankPinBlocksItsWrite()
    {
        typeValidInputs();
        terminal().readAvailable();
        edit("LL_SP")->setText(QStringLiteral("12"));
        auto *write = form().findChild<QAction *>(QStringLiteral("SettingsPinWrite"));
        QVERIFY(!write->isEnabled());
        QVERIFY(!form().findChild<QAbstractButton *>(QStringLiteral("SP_Write"))->isEnabled());
        write->setEnabled(true); // as if something skipped the state
        write->trigger();
        QTest::qWait(30);
        QCOMPARE(terminal().readAvailable(), QByteArray());
    }

    // The window's own items of the "Файл" menu act on the window itself.
    void clearLogItemClearsTheLog()
    {
        QVERIFY(terminal().write(">DN=UNIT-3\r\n"));
        auto *memo = form().findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
        QTRY_VERIFY(memo->toPlainText().contains(QStringLiteral(">DN=UNIT-3")));
        QTRY_COMPARE(edit("LL_DN")->text(), QStringLiteral("UNIT-3"));
        QVERIFY(give(QStringLiteral("N7")));
        QTRY_VERIFY(!memo->toPlainText().contains(QStringLiteral(">DN=UNIT-3")));
        QCOMPARE(edit("LL_DN")->text(), QStringLiteral("-"));
    }

    void homePageItemOpensTheHomePage()
    {
        // The handler would start a browser; what counts is that the item reaches it.
        auto *home = form().findChild<QAction *>(QStringLiteral("GoHome"));
        QObject::disconnect(home, &QAction::triggered, &form(), nullptr);
        QSignalSpy opened(home, &QAction::triggered);
        QVERIFY(give(QStringLiteral("N21")));
        QCOMPARE(opened.count(), 1);
        QVERIFY(give(QStringLiteral("SpeedButton5")));
        QCOMPARE(opened.count(), 2);
    }

    // Last: stops the port.
    void closedPortSendsNothing()
    {
        typeValidInputs();
        QVERIFY(give(QStringLiteral("StopItem")));
        QVERIFY(!form().driver()->Connected());
        for (const Way &way : kWays) {
            QObject *object = form().findChild<QObject *>(QLatin1String(way.name));
            QVERIFY2(object, way.name);
            QVERIFY2(!object->property("enabled").toBool(), way.name);
            QVERIFY2(!give(QLatin1String(way.name)), way.name);
        }
    }
};

QTEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
