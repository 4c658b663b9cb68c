// Values read from one terminal are not written into another unasked: the
// "Настройки" editors remember the unit ID their values were read from, show
// it while another terminal is connected, and "Записать" asks once before
// writing them there. Typed values write as they always did.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestSettingsOrigin : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;
    int m_questions = 0;

    template <class T> T *w(const char *name) { return m_window->form->findChild<T *>(QLatin1String(name)); }
    PtyPair &terminal() { return m_window->pty; }
    void say(const QByteArray &line) { QVERIFY(terminal().write(line + "\r\n")); }
    QLabel *accessNote() { return w<QLabel>("SettingsOriginAccess1"); }
    // What the terminal received, after the window had the time to send it.
    QByteArray received()
    {
        QTest::qWait(200);
        return terminal().readAvailable();
    }
    // Answers the next question with the given button.
    void answerNext(QMessageBox::StandardButton answer)
    {
        QTimer::singleShot(0, this, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            ++m_questions;
            QVERIFY2(box->text().contains(QStringLiteral("UNIT-7")), qPrintable(box->text()));
            QVERIFY(box->text().contains(QStringLiteral("UNIT-9")));
            box->button(answer)->click();
        });
    }

private slots:
    void init()
    {
        m_questions = 0;
        m_window = std::make_unique<ConnectedWindow>();
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(m_window->form->driver()->Connected());
    }
    void cleanup() { m_window.reset(); }

    void valuesReadFromAnotherTerminalAskOnce()
    {
        say(">DN=UNIT-7");
        QTRY_COMPARE(w<QLineEdit>("LL_DN")->text(), QStringLiteral("UNIT-7"));
        say(">ISS1=internet.mts.ru;mts;secret");
        QTRY_COMPARE(w<QLineEdit>("LL_SS01")->text(), QStringLiteral("internet.mts.ru"));
        QVERIFY(accessNote());
        QVERIFY(accessNote()->isHidden()); // read from the terminal connected now
        received();

        // Another terminal on the line: the editors keep their values and say whose they are.
        say(">DN=UNIT-9");
        QTRY_COMPARE(w<QLineEdit>("LL_DN")->text(), QStringLiteral("UNIT-9"));
        QVERIFY(!accessNote()->isHidden());
        QCOMPARE(accessNote()->text(), QStringLiteral("прочитано с UNIT-7"));

        // "Не записывать": nothing goes out.
        answerNext(QMessageBox::No);
        w<QAbstractButton>("Button4")->click();
        QCOMPARE(m_questions, 1);
        QCOMPARE(received(), QByteArray());

        // "Записать": written, and not asked again for the same values and terminal.
        answerNext(QMessageBox::Yes);
        w<QAbstractButton>("Button4")->click();
        QCOMPARE(m_questions, 2);
        QCOMPARE(received(), QByteArray("\r>S ISS1 internet.mts.ru;mts;secret\n"));
        w<QAbstractButton>("Button4")->click();
        QCOMPARE(m_questions, 2);
        QCOMPARE(received(), QByteArray("\r>S ISS1 internet.mts.ru;mts;secret\n"));
    }

    void typedValuesWriteAsTheyAre()
    {
        say(">DN=UNIT-7");
        say(">PIN1=1234");
        QTRY_COMPARE(w<QLineEdit>("LL_SP")->text(), QStringLiteral("1234"));
        say(">DN=UNIT-9");
        QTRY_COMPARE(w<QLineEdit>("LL_DN")->text(), QStringLiteral("UNIT-9"));
        QTRY_VERIFY(!w<QLabel>("SettingsOriginPin1")->isHidden());
        received();

        // The technician types the PIN: it is theirs now.
        QLineEdit *pin = w<QLineEdit>("LL_SP");
        pin->setFocus();
        pin->selectAll();
        QTest::keyClicks(pin, QStringLiteral("4321"));
        QVERIFY(w<QLabel>("SettingsOriginPin1")->isHidden());
        w<QAbstractButton>("SP_Write")->click();
        QCOMPARE(m_questions, 0);
        QCOMPARE(received(), QByteArray("\r>S 6;4321\n"));
    }
};

QTEST_MAIN(TestSettingsOrigin)
#include "tst_settingsorigin.moc"
