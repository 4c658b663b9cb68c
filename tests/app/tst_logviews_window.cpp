// The memo's views in the real window: the kind filter and the search
// filter with their mark (what is kept and saved stays whole), the stamps
// from the session's start and as gaps, and a line's received bytes.
#include "app/LogTools.h"
#include "app/MainForm.h"
#include "core/Cp1251.h"
#include "sessionlog/LogFilter.h"
#include "sessionlog/LogSearchBar.h"
#include "sessionlog/SessionLog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

// Collects the text of the blocks the memo shows right now, in document order. A filter hides
// blocks rather than removing them, so the document still holds every line while this list holds
// only the kept ones.
QStringList visibleLines(QPlainTextEdit *memo)
{
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block.isVisible())
            lines << block.text();
    }
    return lines;
}

} // namespace

class TestLogViewsWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TForm1> m_form;
    QPlainTextEdit *m_memo = nullptr;

    // Takes the frame as raw Cp1251 bytes, as a port would deliver them, decodes it and appends it
    // with the given receive time. The time is passed in so the stamp and gap tests get exact
    // millisecond differences.
    void feedAt(const QTime &time, const QByteArray &frame)
    {
        m_form->sessionLog()->appendAt(time, Cp1251::toUnicode(frame));
    }

private slots:
    void init()
    {
        // Set before the form is built, so the form starts under this default locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_form = std::make_unique<TForm1>();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_memo = m_form->findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
        // Five lines at 0, 120, 125, 1125 and 1200 ms after 10:00. They are spaced so the gaps are
        // 0, 120, 5, 1000 and 75 ms, which the stamp test checks.
        const QTime start(10, 0, 0, 0);
        feedAt(start, ">GS=9;45\r\n");
        feedAt(start.addMSecs(120), ">SB=1;0\r\n");
        feedAt(start.addMSecs(125), ">GS=9;46\r\n");
        feedAt(start.addMSecs(1125), ">PIN1=1234\r\n");
        feedAt(start.addMSecs(1200), Cp1251::fromUnicode(QStringLiteral("Модем: готов\r\n")));
        // Appended lines reach the memo only on flush, so the block count is checked after it.
        m_form->sessionLog()->flush();
        QCOMPARE(m_memo->document()->blockCount(), 5);
    }
    void cleanup() { m_form.reset(); }

    void kindFilter_hidesOthersAndSaysHowMany_savedLogWhole()
    {
        LogFilter *filter = m_form->logTools()->filter();
        // Kinds come most frequent first: ">GS=" appears twice, and the other three lines give one
        // kind each, four kinds in all.
        const QList<QPair<QString, int>> kinds = filter->kindsInMemo();
        QCOMPARE(kinds.first(), (QPair<QString, int>{QStringLiteral(">GS="), 2}));
        QCOMPARE(kinds.size(), 4);
        filter->showKinds({QStringLiteral(">GS=")});
        QCOMPARE(visibleLines(m_memo),
                 (QStringList{QStringLiteral("10:00:00.000  >GS=9;45"), QStringLiteral("10:00:00.125  >GS=9;46")}));
        auto *mark = m_memo->findChild<QLabel *>(QStringLiteral("LogFilterMark"));
        QVERIFY(mark->isVisible());
        // Five lines with two kept leaves three hidden, and the mark must say so.
        QVERIFY(mark->text().contains(QStringLiteral("скрыто 3 строки")));
        // Lines that come while the filter is on are filtered too.
        feedAt(QTime(10, 0, 2), ">SB=2;0\r\n");
        feedAt(QTime(10, 0, 3), ">GS=9;47\r\n");
        m_form->sessionLog()->flush();
        // Of the seven lines, the three ">GS=" lines stay visible and the new ">SB=" line joins
        // the hidden count, 3 + 1 = 4.
        QCOMPARE(visibleLines(m_memo).size(), 3);
        QCOMPARE(filter->hiddenLines(), 4);
        // The saved log holds every line.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.log"));
        QString error;
        QVERIFY(m_form->sessionLog()->saveTo(path, &error));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds one more CRLF than the seven lines, which shows that lines the view hides
        // are still written.
        QCOMPARE(saved.readAll().count("\r\n"), 7 + 1);
        filter->showAll();
        QCOMPARE(visibleLines(m_memo).size(), 7);
        QVERIFY(!mark->isVisible());
    }

    void searchFilter_followsThePattern()
    {
        // Opening the search bar creates the "LogSearch" edit, so the edit is looked up only after
        // this call.
        m_form->logTools()->searchAction()->trigger();
        auto *edit = m_form->findChild<QLineEdit *>(QStringLiteral("LogSearch"));
        QTest::keyClicks(edit, QStringLiteral("9;4"));
        LogFilter *filter = m_form->logTools()->filter();
        // With "9;4" both ">GS=" lines match, so two remain visible.
        filter->showSearchMatches();
        QCOMPARE(visibleLines(m_memo).size(), 2);
        QTest::keyClicks(edit, QStringLiteral("6"));
        // The filter follows the edit as it changes, possibly after a delay, hence QTRY. Typing
        // "6" narrows the pattern to "9;46", which matches one line only.
        QTRY_COMPARE(visibleLines(m_memo), QStringList{QStringLiteral("10:00:00.125  >GS=9;46")});
        // Closing the search ends its filter.
        m_form->logTools()->searchBar()->closeBar();
        QCOMPARE(filter->mode(), LogFilter::Mode::Off);
        QCOMPARE(visibleLines(m_memo).size(), 5);
    }

    void stamps_fromStartAndGap_viewOnly()
    {
        // Gap mode shows each line's distance from the line before it: 120 − 0, 125 − 120 = 5,
        // 1125 − 125 = 1000 and 1200 − 1125 = 75. The view also masks the PIN.
        m_form->findChild<QAction *>(QStringLiteral("StampGapAction"))->trigger();
        QCOMPARE(visibleLines(m_memo),
                 (QStringList{QStringLiteral("          +0  >GS=9;45"), QStringLiteral("        +120  >SB=1;0"),
                              QStringLiteral("          +5  >GS=9;46"), QStringLiteral("       +1000  >PIN1=****"),
                              QStringLiteral("         +75  Модем: готов")}));
        m_form->findChild<QAction *>(QStringLiteral("StampFromStartAction"))->trigger();
        feedAt(QTime(10, 0, 2), ">SB=2;0\r\n");
        m_form->sessionLog()->flush();
        // From-start mode counts from the first line at 10:00:00.000, so the PIN line at
        // 10:00:01.125 shows +1125. A line arriving later, at 10:00:02, shows +2000.
        QCOMPARE(visibleLines(m_memo).at(3), QStringLiteral("       +1125  >PIN1=****"));
        QCOMPARE(visibleLines(m_memo).at(5), QStringLiteral("       +2000  >SB=2;0"));
        // The saved log keeps the received stamps.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.log"));
        QString error;
        QVERIFY(m_form->sessionLog()->saveTo(path, &error));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Only the view changes; the file keeps the received clock stamps.
        QVERIFY(saved.readAll().startsWith("10:00:00.000  >GS=9;45\r\n10:00:00.120  >SB=1;0\r\n"));
        m_form->findChild<QAction *>(QStringLiteral("StampReceivedAction"))->trigger();
        QCOMPARE(visibleLines(m_memo).at(5), QStringLiteral("10:00:02.000  >SB=2;0"));
    }

    void lineBytes_asReceivedWithSecretsMasked()
    {
        // The row index is 0-based, so 3 is the PIN line received at 10:00:01.125.
        QWidget *window = m_form->logTools()->showLineBytes(3);
        QVERIFY(window);
        auto *view = window->findChild<QPlainTextEdit *>(QStringLiteral("LineBytesView"));
        const QString text = view->toPlainText();
        QVERIFY(text.contains(QStringLiteral("10:00:01.125")));
        // The dump shows the masked form of the line, so the digits sent must not appear in it.
        QVERIFY(text.contains(QStringLiteral("3E 50 49 4E 31 3D 2A 2A 2A 2A 0D 0A")));
        QVERIFY(!text.contains(QStringLiteral("31 32 33 34")));
        window->close();
        // Row 4 is the Cyrillic line. Its dump must hold the Cp1251 bytes that feedAt passed in,
        // not UTF-8.
        QWidget *cyrillic = m_form->logTools()->showLineBytes(4);
        QVERIFY(cyrillic->findChild<QPlainTextEdit *>()->toPlainText().contains(QStringLiteral("CC EE E4 E5 EC")));
        cyrillic->close();
    }
};

QTEST_MAIN(TestLogViewsWindow)
#include "tst_logviews_window.moc"
