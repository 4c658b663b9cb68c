// The window as a technician uses it all afternoon, through a real
// pseudo-terminal: the session log keeps showing the newest line whatever
// happens to the window, and keeps the reader's place when they scroll up;
// the console sends on Enter and recalls its lines; Qt's own texts are
// Russian.
#include "app/MainForm.h"
#include "app/Translations.h"
#include "dashboard/Dashboard.h"
#include "serial/CommDrv.h"
#include "sessionlog/SessionLog.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// One record per frame, numbered so that a line tells where it stands.
QByteArray frames(int from, int count)
{
    QByteArray bytes;
    for (int n = from; n < from + count; ++n)
        bytes += ">GS=" + QByteArray::number(n) + ";45;120;12;270\r\n";
    return bytes;
}

QString recordOf(int n)
{
    return QStringLiteral(">GS=%1;45;120;12;270").arg(n);
}

} // namespace

class TestDailyUse : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;
    int m_sent = 0;

    TForm1 &form() { return *m_window->form; }
    PtyPair &terminal() { return m_window->pty; }
    template <class T> T *w(const char *name) { return form().findChild<T *>(QLatin1String(name)); }
    QPlainTextEdit *memo() { return w<QPlainTextEdit>("Memo"); }
    QToolButton *newLinesButton() { return memo()->findChild<QToolButton *>(QStringLiteral("MemoNewLines")); }

    // Sends `count` more records and waits until the memo holds the last.
    void send(int count)
    {
        QVERIFY(terminal().write(frames(m_sent, count)));
        m_sent += count;
        QTRY_VERIFY(memo()->document()->lastBlock().text().endsWith(recordOf(m_sent - 1)));
        QCoreApplication::processEvents();
    }

    // The text of the line at the top, and at the bottom, of the memo's view.
    QString topLine() { return memo()->cursorForPosition(QPoint(1, 1)).block().text(); }
    QString bottomLine()
    {
        const QRect view = memo()->viewport()->rect();
        return memo()->cursorForPosition(QPoint(1, view.bottom() - 1)).block().text();
    }

    // The newest line is the one at the memo's lower edge, its view at the end.
    void verifyNewestShown(const char *after)
    {
        QCoreApplication::processEvents();
        QScrollBar *bar = memo()->verticalScrollBar();
        QVERIFY2(bar->value() == bar->maximum(), after);
        QVERIFY2(bottomLine().endsWith(recordOf(m_sent - 1)), qPrintable(QStringLiteral("%1: bottom line is %2")
                                                                             .arg(QLatin1String(after), bottomLine())));
        QToolButton *button = newLinesButton();
        QVERIFY2(!button || !button->isVisible(), after);
    }

private slots:
    void init()
    {
        m_sent = 0;
        m_window = std::make_unique<ConnectedWindow>();
        PROBEX_OPEN_CONNECTED_WINDOW(*m_window, QSize());
    }
    void cleanup()
    {
        m_window.reset();
    }

    void memoShowsTheNewestLineAfterResizeFoldAndPageSwitch()
    {
        send(120);
        verifyNewestShown("first lines");

        // Narrower and wider: the lines wrap anew.
        form().resize(1024, 600);
        QCoreApplication::processEvents();
        send(5);
        verifyNewestShown("narrowing");
        form().resize(1278, 700);
        QCoreApplication::processEvents();
        send(5);
        verifyNewestShown("widening");

        // Folding "Данные" hides the memo while lines arrive.
        auto *foldData = w<QToolButton>("cmdSDan");
        foldData->click();
        send(40);
        foldData->click();
        verifyNewestShown("unfolding the memo's own section");

        // Folding a section above gives the memo more height.
        w<QToolButton>("cmdSPam")->click();
        send(5);
        verifyNewestShown("folding a section above");
        w<QToolButton>("cmdSPam")->click();
        send(5);
        verifyNewestShown("unfolding a section above");

        // Lines that arrive while "Тарировка" is shown, after a click that
        // put the memo's cursor on an older line.
        QTest::mouseClick(memo()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        form().N9Click();
        QCoreApplication::processEvents();
        send(40);
        form().N8Click();
        verifyNewestShown("back from the calibration page");
    }

    void readerKeepsTheirPlaceWhileLinesArrive()
    {
        send(300);
        verifyNewestShown("first lines");
        QScrollBar *bar = memo()->verticalScrollBar();

        // The reader pages up, as with the scroll bar or the wheel.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        const QString reading = topLine();
        QVERIFY(!reading.endsWith(recordOf(m_sent - 1)));
        send(25);
        QCOMPARE(topLine(), reading);
        QVERIFY(newLinesButton());
        QVERIFY(newLinesButton()->isVisible());
        QVERIFY2(newLinesButton()->text().contains(QStringLiteral("(25)")), qPrintable(newLinesButton()->text()));
        QVERIFY(newLinesButton()->text().contains(QStringLiteral("к новым строкам")));
        // At the memo's lower edge, in a strip of its own below the lines:
        // no line, the last one in view included, is under it.
        const QRect view = memo()->viewport()->geometry();
        QVERIFY(memo()->rect().contains(newLinesButton()->geometry()));
        QVERIFY(newLinesButton()->geometry().top() > view.bottom());
        QVERIFY(newLinesButton()->geometry().bottom() < memo()->rect().bottom());

        // A resize, a page switch, more lines: still paused where they were.
        form().resize(1100, 650);
        QCoreApplication::processEvents();
        const QString afterResize = topLine();
        form().N9Click();
        QCoreApplication::processEvents();
        send(10);
        form().N8Click();
        QCoreApplication::processEvents();
        QCOMPARE(topLine(), afterResize);
        QVERIFY(newLinesButton()->isVisible());
        QVERIFY(newLinesButton()->text().contains(QStringLiteral("(35)")));

        // The button brings them back to the end, and the memo follows again.
        newLinesButton()->click();
        verifyNewestShown("the button");
        send(10);
        verifyNewestShown("following after the button");
        const int fullHeight = memo()->viewport()->height();

        // The mouse wheel pauses too; scrolling to the end by hand follows.
        const QPoint inside = memo()->viewport()->rect().center();
        QWheelEvent wheel(inside, memo()->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 3 * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(memo()->viewport(), &wheel);
        // Paused with no new line yet: nothing to go to, no button.
        QVERIFY(!newLinesButton()->isVisible());
        QCOMPARE(memo()->viewport()->height(), fullHeight);
        send(3);
        QVERIFY(newLinesButton()->isVisible());
        QVERIFY(newLinesButton()->text().contains(QStringLiteral("(3)")));
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        send(3);
        verifyNewestShown("scrolled to the end");
    }

    void enterSendsTheConsoleLineAndUpRecallsIt()
    {
        auto *box = w<QLineEdit>("SendBox");
        box->setFocus();
        box->setText(QStringLiteral(">I 1"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(terminal().read(6), QByteArray("\r>I 1\n"));
        box->setText(QStringLiteral(">D 10;1"));
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(terminal().read(9), QByteArray("\r>D 10;1\n"));
        // The box still holds the line sent: the first Up shows the one before.
        QCOMPARE(box->text(), QStringLiteral(">D 10;1"));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->text(), QStringLiteral(">I 1"));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->text(), QStringLiteral(">D 10;1"));

        // Up recalls the lines sent, newest first; Down comes back to the draft.
        box->setText(QStringLiteral(">I"));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->text(), QStringLiteral(">D 10;1"));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->text(), QStringLiteral(">I 1"));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->text(), QStringLiteral(">I"));
        // A recalled line is sent again by Enter.
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(terminal().read(9), QByteArray("\r>D 10;1\n"));

        // With the port closed Enter sends nothing.
        w<QAction>("StopAction")->trigger();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(terminal().read(1, 200), QByteArray());
    }

    // The note of an unplugged terminal is a long line that wraps: shown at
    // the memo's end, every line of it is in view at any width, right under
    // the line before it.
    void unplugNoteIsDrawnWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1100") << 1100;
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void unplugNoteIsDrawnWhole()
    {
        QFETCH(int, width);
        // The window's first size: the memo holds a few lines only.
        form().resize(width, 600);
        send(40);
        terminal().closeMaster();
        QTRY_VERIFY(!form().driver()->Connected());
        form().sessionLog()->flush();
        QCoreApplication::processEvents();
        QTRY_VERIFY(memo()->document()->lastBlock().text().contains(QStringLiteral("Устройство отключено")));
        const QTextBlock note = memo()->document()->lastBlock();
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::processEvents();
            QScrollBar *bar = memo()->verticalScrollBar();
            QCOMPARE(bar->value(), bar->maximum());
            QTextCursor start(note);
            QTextCursor end(note);
            end.movePosition(QTextCursor::EndOfBlock);
            const QRect first = memo()->cursorRect(start);
            const QRect last = memo()->cursorRect(end);
            const QRect view = memo()->viewport()->rect();
            QVERIFY2(first.top() >= 0, qPrintable(QStringLiteral("first line at %1").arg(first.top())));
            QVERIFY2(last.bottom() <= view.bottom(), qPrintable(QStringLiteral("last line at %1 of %2")
                                                                  .arg(last.bottom()).arg(view.bottom())));
            // The line before it just above: no blank band.
            QTextCursor before(note.previous());
            const QRect previous = memo()->cursorRect(before);
            QVERIFY2(first.top() - previous.bottom() <= 2,
                     qPrintable(QStringLiteral("gap of %1 px over the note").arg(first.top() - previous.bottom())));
            // And on screen: the pixels the window shows, not a fresh paint.
            QTest::qWait(100);
            const QPoint corner = memo()->viewport()->mapTo(&form(), QPoint(0, 0));
            const qreal ratio = form().devicePixelRatioF();
            const QImage shown = form().screen()->grabWindow(form().winId()).toImage();
            if (!shown.isNull()) {
                int firstInk = -1;
                const int top = int(corner.y() * ratio);
                const int height = int(view.height() * ratio);
                for (int y = top; y < top + height && firstInk < 0; ++y) {
                    for (int x = int(corner.x() * ratio); x < int((corner.x() + view.width()) * ratio); ++x) {
                        if (qGray(shown.pixel(x, y)) < 128) {
                            firstInk = int((y - top) / ratio);
                            break;
                        }
                    }
                }
                const int lineHeight = memo()->fontMetrics().lineSpacing();
                QVERIFY2(firstInk >= 0 && firstInk <= lineHeight,
                         qPrintable(QStringLiteral("first text %1 px below the memo's top (a line is %2 px)")
                                        .arg(firstInk).arg(lineHeight)));
            }
            // Once more after a resize to the same width's neighbour and back.
            form().resize(width - 37, 600);
            QCoreApplication::processEvents();
            form().resize(width, 600);
        }
    }

    void windowUsesOneFont()
    {
        const QFont chosen = Dashboard::windowFont();
        QCOMPARE(form().font().pixelSize(), chosen.pixelSize());
        QCOMPARE(form().font().families(), chosen.families());
        for (const char *name : {"LL_GS0", "Memo", "SendBox", "LL_SP", "Panel289"}) {
            QWidget *control = w<QWidget>(name);
            QVERIFY2(control, name);
            QCOMPARE(control->font().pixelSize(), chosen.pixelSize());
            QCOMPARE(control->font().families(), chosen.families());
        }
        // Section titles are bold, in the same family and size.
        QCOMPARE(w<QWidget>("Panel289")->font().bold(), true);
    }

    void qtTextsAreRussian()
    {
        QVERIFY2(installQtRussian(*QCoreApplication::instance()),
                 "Qt's Russian translations (qt6-translations-l10n) are not installed");
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save);
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
        QCOMPARE(box.button(QMessageBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("Сохранить"));
    }
};

QTEST_MAIN(TestDailyUse)
#include "tst_dailyuse.moc"
