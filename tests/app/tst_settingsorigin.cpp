// Settings values read from one terminal and written into another: the
// "Настройки" editors remember the unit ID their values were read from and
// show it while another terminal is connected. "Записать" sends at once, as
// for any terminal; the footer then says whose values went where and, when
// the connected terminal reported its own values in this session, offers
// them back with a button that writes them with the same command.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestSettingsOrigin : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;

    template <class T> T *w(const QString &name) { return m_window->form->findChild<T *>(name); }
    PtyPair &terminal() { return m_window->pty; }
    QLabel *footer() { return w<QLabel>(QStringLiteral("StreamStatus")); }
    QToolButton *backButton() { return w<QToolButton>(QStringLiteral("SettingsRestoreButton")); }

    void say(const QByteArray &line) { QVERIFY(terminal().write(line + "\r\n")); }
    void connectUnit(const QString &unit)
    {
        say(">DN=" + unit.toLatin1());
        QTRY_COMPARE(w<QLineEdit>(QStringLiteral("LL_DN"))->text(), unit);
    }
    // The terminal reports a group's values; `edit` shows `first` once they are in.
    void report(const QByteArray &record, const QString &edit, const QString &first)
    {
        say(record);
        QTRY_COMPARE(w<QLineEdit>(edit)->text(), first);
    }

    // Clicks the button and returns the number of modal windows that came up
    // meanwhile (each is closed so that the click returns).
    int modalsDuring(QAbstractButton *button)
    {
        int modals = 0;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&modals] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++modals;
                modal->close();
            }
        });
        watch.start();
        button->click();
        QTest::qWait(50);
        return modals;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init()
    {
        m_window = std::make_unique<ConnectedWindow>();
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(m_window->form->driver()->Connected());
        QVERIFY(backButton());
        QVERIFY(backButton()->isHidden());
    }
    void cleanup() { m_window.reset(); }

    void anotherTerminalsValuesWriteAtOnce_data()
    {
        QTest::addColumn<QString>("edit");    // the group's first edit
        QTest::addColumn<QString>("note");    // the "прочитано с" note beside its buttons
        QTest::addColumn<QString>("button");  // its "Записать"
        QTest::addColumn<QString>("group");   // as the footer names it
        QTest::addColumn<QByteArray>("own");  // UNIT-9's own report, empty when it sent none
        QTest::addColumn<QString>("ownFirst");
        QTest::addColumn<QByteArray>("other"); // UNIT-7's report
        QTest::addColumn<QString>("otherFirst");
        QTest::addColumn<QByteArray>("written"); // what UNIT-9 receives from "Записать"
        QTest::addColumn<QByteArray>("back");    // and from the way back, empty when there is none

        QTest::newRow("GPRS SIM1, own values known")
            << "LL_SS01" << "SettingsOriginAccess1" << "Button4" << "GPRS SIM1"
            << QByteArray(">ISS1=own.apn;ownuser;ownpass") << "own.apn"
            << QByteArray(">ISS1=internet.mts.ru;mts;secret") << "internet.mts.ru"
            << QByteArray("\r>S ISS1 internet.mts.ru;mts;secret\n") << QByteArray("\r>S ISS1 own.apn;ownuser;ownpass\n");
        QTest::newRow("GPRS SIM2, own values known")
            << "LL_SS02" << "SettingsOriginAccess2" << "Button3" << "GPRS SIM2"
            << QByteArray(">ISS2=beeline;bee;beepass") << "beeline"
            << QByteArray(">ISS2=apn.two;user2;pass2") << "apn.two"
            << QByteArray("\r>S ISS2 apn.two;user2;pass2\n") << QByteArray("\r>S ISS2 beeline;bee;beepass\n");
        QTest::newRow("PIN2, own value known")
            << "LL_SP2" << "SettingsOriginPin2" << "SP_Write2" << "PIN2"
            << QByteArray(">PIN2=9876") << "9876" << QByteArray(">PIN2=1234") << "1234"
            << QByteArray("\r>S 14;1234\n") << QByteArray("\r>S 14;9876\n");
        QTest::newRow("PIN1, own value not read")
            << "LL_SP" << "SettingsOriginPin1" << "SP_Write" << "PIN1" << QByteArray() << QString()
            << QByteArray(">PIN1=1234") << "1234" << QByteArray("\r>S 6;1234\n") << QByteArray();
        QTest::newRow("GPRS SIM1, own values not read")
            << "LL_SS01" << "SettingsOriginAccess1" << "Button4" << "GPRS SIM1" << QByteArray() << QString()
            << QByteArray(">ISS1=internet.mts.ru;mts;secret") << "internet.mts.ru"
            << QByteArray("\r>S ISS1 internet.mts.ru;mts;secret\n") << QByteArray();
    }

    void anotherTerminalsValuesWriteAtOnce()
    {
        QFETCH(QString, edit);
        QFETCH(QString, note);
        QFETCH(QString, button);
        QFETCH(QString, group);
        QFETCH(QByteArray, own);
        QFETCH(QString, ownFirst);
        QFETCH(QByteArray, other);
        QFETCH(QString, otherFirst);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, back);

        // UNIT-9 first (reporting its own values or not), then UNIT-7 with
        // its values, then UNIT-9 again on the line.
        connectUnit(QStringLiteral("UNIT-9"));
        if (!own.isEmpty())
            report(own, edit, ownFirst);
        connectUnit(QStringLiteral("UNIT-7"));
        report(other, edit, otherFirst);
        QTRY_VERIFY(w<QLabel>(note)->isHidden()); // read from the terminal connected now
        connectUnit(QStringLiteral("UNIT-9"));
        QTRY_VERIFY(!w<QLabel>(note)->isHidden());
        QCOMPARE(w<QLabel>(note)->text(), QStringLiteral("прочитано с UNIT-7"));
        terminal().readAvailable();

        // No question: the line goes out as it would to any terminal.
        auto *write = w<QAbstractButton>(button);
        QVERIFY(write->isEnabled());
        QCOMPARE(modalsDuring(write), 0);
        QCOMPARE(terminal().read(int(written.size())), written);
        QTest::qWait(20);
        QCOMPARE(terminal().readAvailable(), QByteArray());

        // The footer says whose values went where; the note stays.
        QVERIFY2(footer()->text().contains(QStringLiteral("Записаны значения %1, прочитанные с терминала UNIT-7, "
                                                          "в терминал UNIT-9")
                                               .arg(group)),
                 qPrintable(footer()->text()));
        QCOMPARE(w<QLabel>(note)->text(), QStringLiteral("прочитано с UNIT-7"));
        QVERIFY(!w<QLabel>(note)->isHidden());

        if (back.isEmpty()) {
            QVERIFY2(footer()->text().contains(QStringLiteral("собственные значения %1 терминала UNIT-9 в этом "
                                                              "сеансе не прочитаны")
                                                   .arg(group)),
                     qPrintable(footer()->text()));
            QVERIFY(backButton()->isHidden());
            return;
        }

        // The way back: UNIT-9's own values in the editors, written with the same command.
        QVERIFY(!backButton()->isHidden());
        QCOMPARE(backButton()->text(), QStringLiteral("Вернуть значения UNIT-9"));
        backButton()->click();
        QCOMPARE(terminal().read(int(back.size())), back);
        QTest::qWait(20);
        QCOMPARE(terminal().readAvailable(), QByteArray());
        QCOMPARE(w<QLineEdit>(edit)->text(), ownFirst);
        QVERIFY(w<QLabel>(note)->isHidden());
        QVERIFY(backButton()->isHidden());
        QVERIFY2(footer()->text().contains(
                     QStringLiteral("В терминал UNIT-9 записаны его собственные значения %1").arg(group)),
                 qPrintable(footer()->text()));
        // Its own values now: a second write is a plain one.
        write->click();
        QCOMPARE(terminal().read(int(back.size())), back);
        QVERIFY(footer()->text().contains(QStringLiteral("UNIT-9 записаны")));
    }

    void wayBackOnlyIntoTheTerminalItCameFrom()
    {
        connectUnit(QStringLiteral("UNIT-9"));
        report(">PIN1=9876", QStringLiteral("LL_SP"), QStringLiteral("9876"));
        connectUnit(QStringLiteral("UNIT-7"));
        report(">PIN1=1234", QStringLiteral("LL_SP"), QStringLiteral("1234"));
        connectUnit(QStringLiteral("UNIT-9"));
        w<QAbstractButton>(QStringLiteral("SP_Write"))->click();
        QCOMPARE(terminal().read(11), QByteArray("\r>S 6;1234\n"));
        QVERIFY(!backButton()->isHidden());

        // Another terminal is on the line by the time the button is clicked:
        // UNIT-9's values are not written into it.
        connectUnit(QStringLiteral("UNIT-5"));
        backButton()->click();
        QTest::qWait(100);
        QCOMPARE(terminal().readAvailable(), QByteArray());
        QCOMPARE(w<QLineEdit>(QStringLiteral("LL_SP"))->text(), QStringLiteral("1234"));
        QVERIFY2(footer()->text().contains(QStringLiteral("Значения терминала UNIT-9 не возвращены")),
                 qPrintable(footer()->text()));
    }

    void typedValuesWriteAsTheyAre()
    {
        connectUnit(QStringLiteral("UNIT-7"));
        report(">PIN1=1234", QStringLiteral("LL_SP"), QStringLiteral("1234"));
        connectUnit(QStringLiteral("UNIT-9"));
        QTRY_VERIFY(!w<QLabel>(QStringLiteral("SettingsOriginPin1"))->isHidden());
        terminal().readAvailable();

        // The technician types the PIN: it is theirs now.
        auto *pin = w<QLineEdit>(QStringLiteral("LL_SP"));
        pin->setFocus();
        pin->selectAll();
        QTest::keyClicks(pin, QStringLiteral("4321"));
        QVERIFY(w<QLabel>(QStringLiteral("SettingsOriginPin1"))->isHidden());
        QCOMPARE(modalsDuring(w<QAbstractButton>(QStringLiteral("SP_Write"))), 0);
        QCOMPARE(terminal().read(11), QByteArray("\r>S 6;4321\n"));
        QVERIFY2(!footer()->text().contains(QStringLiteral("Записаны значения")), qPrintable(footer()->text()));
        QVERIFY(backButton()->isHidden());
    }
};

QTEST_MAIN(TestSettingsOrigin)
#include "tst_settingsorigin.moc"
