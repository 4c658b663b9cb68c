// An open port that goes quiet says so: after five seconds without a line the
// status label's tooltip and the footer count the quiet seconds, the first
// line clears both, and bytes that never end a line are told apart. The
// watch runs on a clock the test turns by hand.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "serial/LineSilence.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QLabel>
#include <QtTest>

#include <memory>

class TestSilentPort : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;
    qint64 m_nowMs = 1000;

    template <class T> T *w(const char *name) { return m_window->form->findChild<T *>(QLatin1String(name)); }
    QString tooltip() { return w<QLabel>("L_PSTAT")->toolTip(); }
    QString footer() { return w<QLabel>("StreamStatus")->text(); }
    LineSilence *silence() { return m_window->form->lineSilence(); }
    void pass(int ms)
    {
        m_nowMs += ms;
        silence()->check();
    }

private slots:
    void init()
    {
        m_nowMs = 1000;
        m_window = std::make_unique<ConnectedWindow>();
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(m_window->form->driver()->Connected());
        silence()->setClock([this] { return m_nowMs; });
        // The watch counts from the pick; start it again on the test's clock.
        silence()->start();
    }
    void cleanup() { m_window.reset(); }

    void quietPortIsNamedAndTheFirstLineClearsIt()
    {
        pass(4900);
        QCOMPARE(tooltip(), QString());
        QCOMPARE(footer(), QString());
        pass(7100); // 12 s without a line
        const QString expected = QStringLiteral("нет данных 12 с — проверьте кабель и скорость");
        QCOMPARE(tooltip(), expected);
        QVERIFY2(footer().endsWith(expected), qPrintable(footer()));
        QVERIFY2(footer().contains(QFileInfo(m_window->pty.slavePath()).fileName()), qPrintable(footer()));
        QCOMPARE(w<QLabel>("L_PSTAT")->text(), QStringLiteral("Ok"));

        QVERIFY(m_window->pty.write(">GS=9;45;120;12;270\r\n"));
        QTRY_COMPARE(tooltip(), QString());
        QCOMPARE(footer(), QString());
        // The count starts again from the line.
        pass(4000);
        QCOMPARE(tooltip(), QString());
        pass(2000);
        QCOMPARE(tooltip(), QStringLiteral("нет данных 6 с — проверьте кабель и скорость"));
    }

    void bytesWithoutLineEndAreToldApart()
    {
        QVERIFY(m_window->pty.write("\x93\xA7garbage at a wrong speed"));
        QTRY_VERIFY(m_window->form->driver()->heldSize() > 0);
        pass(6000);
        QVERIFY2(tooltip().startsWith(QStringLiteral("нет целых строк 6 с")), qPrintable(tooltip()));
        QVERIFY2(footer().contains(QStringLiteral("конца строки нет")), qPrintable(footer()));
    }

    // Closed, the port has nothing to say; another footer message stays.
    void stopEndsTheWatch()
    {
        pass(8000);
        QVERIFY(!footer().isEmpty());
        w<QAction>("StopAction")->trigger();
        QVERIFY(!silence()->isRunning());
        pass(8000);
        QCOMPARE(footer(), QString());
        QVERIFY(!tooltip().contains(QStringLiteral("нет данных")));
    }
};

QTEST_MAIN(TestSilentPort)
#include "tst_silentport.moc"
