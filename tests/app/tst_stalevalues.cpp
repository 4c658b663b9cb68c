// After "Стоп" or a lost device the page keeps the last values as they were
// (texts and colours) and a thin band over it says since when they are no
// longer live; a new connection or a reset takes the band away.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

class TestStaleValues : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;

    template <class T> T *w(const char *name) { return m_window->form->findChild<T *>(QLatin1String(name)); }
    QLabel *band() { return w<QLabel>("StaleValuesBand"); }
    void verifyBandShown()
    {
        QVERIFY(band());
        QVERIFY(!band()->isHidden());
        const QRegularExpression text(QStringLiteral("^Нет связи с \\d\\d:\\d\\d:\\d\\d — значения на момент отключения$"));
        QVERIFY2(text.match(band()->text()).hasMatch(), qPrintable(band()->text()));
    }

private slots:
    void init()
    {
        m_window = std::make_unique<ConnectedWindow>();
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(m_window->form->driver()->Connected());
        QVERIFY(m_window->pty.write(">GS=9;45;120;12;270\r\n"));
        QTRY_COMPARE(w<QLabel>("LL_GS0")->text(), QStringLiteral("9"));
    }
    void cleanup() { m_window.reset(); }

    void stopKeepsTheValuesAndSaysTheyAreOld()
    {
        QVERIFY(band()->isHidden());
        const QPalette before = w<QLabel>("LL_GS0")->palette();
        w<QAction>("StopAction")->trigger();
        verifyBandShown();
        QCOMPARE(w<QLabel>("LL_GS0")->text(), QStringLiteral("9"));
        QCOMPARE(w<QLabel>("LL_GS0")->palette().color(QPalette::WindowText),
                 before.color(QPalette::WindowText));

        // Connected again: live values, no band.
        portEntry(*m_window->form, m_window->pty.slavePath())->trigger();
        QVERIFY(m_window->form->driver()->Connected());
        QVERIFY(band()->isHidden());
    }

    void lostDeviceSaysTheSame()
    {
        m_window->pty.closeMaster();
        QTRY_VERIFY(!m_window->form->driver()->Connected());
        verifyBandShown();
        QCOMPARE(w<QLabel>("LL_GS0")->text(), QStringLiteral("9"));
        // "Очистить лог-файл" clears the values: nothing old is left to mark.
        w<QAction>("StatClear")->trigger();
        QVERIFY(band()->isHidden());
    }

    void stopWithoutConnectionShowsNothing()
    {
        w<QAction>("StopAction")->trigger();
        band()->hide();
        w<QAction>("StopAction")->trigger();
        QVERIFY(band()->isHidden());
    }
};

QTEST_MAIN(TestStaleValues)
#include "tst_stalevalues.moc"
