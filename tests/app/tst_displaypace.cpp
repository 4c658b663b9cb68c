// The window shows what it receives at display pace: a read after a quiet
// tick at once, reads inside a tick together at the tick, each control with
// its last state, a terminal restart in its place among the values around
// it. Frames go through a pseudo-terminal into the real offscreen window.
// The pacing tests stretch the tick to a minute, so that only the test
// decides when it comes (WindowSink::applyNow), never the clock.
#include "app/MainForm.h"
#include "app/WindowSink.h"
#include "core/LocaleFormat.h"
#include "serial/CommDrv.h"
#include "sessionlog/SessionLog.h"
#include "telemetry/FieldScanner.h"
#include "../support/WindowSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

constexpr int kLongTickMs = 60000;
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGray = 0xFF808080u;

QRgb textColour(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText).rgba();
}

} // namespace

class TestDisplayPace : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ConnectedWindow> m_window;
    qint64 m_written = 0;

    TForm1 &form() { return *m_window->form; }
    WindowSink &sink() { return *form().windowSink(); }
    QLabel *label(const char *name) { return form().findChild<QLabel *>(QLatin1String(name)); }
    QString memoText() { return form().findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->toPlainText(); }

    // Writes one read's bytes and waits until the window has taken them: the
    // session log counts a frame's line as the frame is decoded.
    bool feed(const QByteArray &bytes, qint64 linesAfter)
    {
        if (!m_window->pty.write(bytes))
            return false;
        m_written += bytes.size();
        return QTest::qWaitFor([&] { return form().sessionLog()->lineCount() == linesAfter; }, 5000);
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale::c());
        m_window = std::make_unique<ConnectedWindow>();
        m_written = 0;
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(form().driver()->Connected());
    }

    void cleanup()
    {
        m_window.reset();
    }

    void readsInsideATickShowTogetherWithTheirLastState()
    {
        sink().setDisplayInterval(kLongTickMs);
        QLabel *sats = label("LL_GS0");
        QLabel *pin = label("LL_PIN");
        QLabel *engine = label("LL_CH");
        QVERIFY(sats && pin && engine);
        QVERIFY(engine->parentWidget()->isHidden());

        // After a quiet tick the read shows at once, with its total and line.
        QVERIFY(feed(">GS=9;45;120;12;270\r\n", 1));
        QCOMPARE(sats->text(), QStringLiteral("9"));
        QCOMPARE(textColour(sats), kBlack);
        QCOMPARE(pin->text(), QStringLiteral("21 B"));
        QVERIFY(memoText().contains(QStringLiteral(">GS=9;")));
        QVERIFY(!sink().displayPending());

        // The next reads fall inside the tick: nothing of them shows yet, and
        // the total stays the one LL_PIN shows.
        QVERIFY(feed(">GS=4;0;0;40;0\r\n>CH=1450\r\n", 3));
        QVERIFY(feed(">GS=9;45;120;12;270\r\n", 4));
        QVERIFY(sink().displayPending());
        QCOMPARE(sats->text(), QStringLiteral("9"));
        QCOMPARE(engine->text(), QStringLiteral("-"));
        QVERIFY(engine->parentWidget()->isHidden());
        QCOMPARE(pin->text(), QStringLiteral("21 B"));
        QCOMPARE(form().receivedTotal(), qint64(21));

        // The tick: the satellites went to 4 (red) and back to 9 (black), the
        // engine speed's folded row opens, total and memo catch up.
        sink().applyNow();
        QCOMPARE(sats->text(), QStringLiteral("9"));
        QCOMPARE(textColour(sats), kBlack);
        QCOMPARE(engine->text(), QStringLiteral("1450"));
        QVERIFY(!engine->parentWidget()->isHidden());
        QCOMPARE(pin->text(), FormatByteCount(m_written));
        QCOMPARE(form().receivedTotal(), m_written);
        QVERIFY(memoText().contains(QStringLiteral(">CH=1450")));
        QVERIFY(!sink().displayPending());
    }

    // Under a stream the memo scrolls every few ticks only; the values do
    // not wait for it, and nothing it holds back is lost.
    void theMemoWaitsForItsTurnTheValuesDoNot()
    {
        sink().setDisplayInterval(kLongTickMs);
        QLabel *sats = label("LL_GS0");
        QVERIFY(sats);
        QVERIFY(feed(">GS=9;45;120;12;270\r\n", 1));
        QVERIFY(memoText().contains(QStringLiteral(">GS=9;")));

        QVERIFY(feed(">GS=4;0;0;40;0\r\n", 2));
        sink().tick();
        QCOMPARE(sats->text(), QStringLiteral("4"));
        QCOMPARE(label("LL_PIN")->text(), FormatByteCount(m_written));
        QVERIFY(!memoText().contains(QStringLiteral(">GS=4;")));
        QVERIFY2(sink().displayPending(), "the memo's lines must keep the ticks going");

        sink().applyNow();
        QVERIFY(memoText().contains(QStringLiteral(">GS=4;")));
        QVERIFY(!sink().displayPending());
    }

    void aRestartInsideATickKeepsItsPlace()
    {
        sink().setDisplayInterval(kLongTickMs);
        QLabel *sats = label("LL_GS0");
        QLabel *model = label("LL_DI0");
        QLabel *signal = label("LL_ML");
        auto *unitId = form().findChild<QLineEdit *>(QStringLiteral("LL_DN"));
        QVERIFY(sats && model && signal && unitId);

        QVERIFY(feed(">GS=9;45;120;12;270\r\n", 1));
        QCOMPARE(sats->text(), QStringLiteral("9"));
        // Inside the tick: values, then the restart with the identity after it.
        QVERIFY(feed(">GS=4;0;0;40;0\r\n>DN=U7\r\n", 3));
        QCOMPARE(sats->text(), QStringLiteral("9"));
        QVERIFY(feed(">SERV=0\r\n>DI=201;2;5\r\n>ML=17\r\n", 2));
        // The restart clears at once; what came before it is gone with it.
        QCOMPARE(sats->text(), QStringLiteral("-"));
        QCOMPARE(textColour(sats), kGray);
        QCOMPARE(unitId->text(), QStringLiteral("-"));
        QVERIFY(!memoText().contains(QStringLiteral(">DN=U7")));

        sink().applyNow();
        // What came after the restart shows; what came before does not return.
        QCOMPARE(model->text(), QStringLiteral("Veltor 3"));
        QCOMPARE(signal->text(), QStringLiteral("[17]"));
        QCOMPARE(sats->text(), QStringLiteral("-"));
        QCOMPARE(unitId->text(), QStringLiteral("-"));
        QVERIFY(memoText().contains(QStringLiteral(">ML=17")));
        QVERIFY(!memoText().contains(QStringLiteral(">GS=4;")));
        // The total is never reset by the terminal.
        QCOMPARE(form().receivedTotal(), m_written);
        QCOMPARE(label("LL_PIN")->text(), FormatByteCount(m_written));
    }

    void aLostConnectionShowsWhatCameAtOnce()
    {
        sink().setDisplayInterval(kLongTickMs);
        QLabel *sats = label("LL_GS0");
        QVERIFY(feed(">GS=9;45;120;12;270\r\n", 1));
        QVERIFY(feed(">GS=4;0;0;40;0\r\n", 2));
        QCOMPARE(sats->text(), QStringLiteral("9"));
        m_window->pty.closeMaster();
        QTRY_VERIFY(!form().driver()->Connected());
        QCOMPARE(sats->text(), QStringLiteral("4"));
        QCOMPARE(textColour(sats), kRed);
        QCOMPARE(label("LL_PIN")->text(), FormatByteCount(m_written));
    }

    // With the window's own tick: a stream of reads ends with every control
    // as the last frame left it, the total and the memo complete.
    void aSteadyStreamEndsExact()
    {
        QCOMPARE(sink().displayInterval(), WindowSink::kDisplayIntervalMs);
        qint64 lines = 0;
        for (int read = 0; read < 40; ++read) {
            QByteArray bytes;
            for (int n = 0; n < 10; ++n) {
                bytes += QByteArray(">GS=") + QByteArray::number(read * 10 + n) + ";45;120;12;270\r\n";
                bytes += QByteArray(">RW=") + QByteArray::number(n) + ";2024\r\n";
            }
            lines += 20;
            QVERIFY(feed(bytes, lines));
        }
        QTRY_VERIFY(!sink().displayPending());
        QCOMPARE(label("LL_GS0")->text(), QStringLiteral("399"));
        QCOMPARE(label("LL_RW0")->text(), QStringLiteral("9"));
        QCOMPARE(label("LL_PIN")->text(), FormatByteCount(m_written));
        QCOMPARE(form().receivedTotal(), m_written);
        QVERIFY(memoText().contains(QStringLiteral(">GS=399;")));
    }
};

QTEST_MAIN(TestDisplayPace)
#include "tst_displaypace.moc"
