// The log's search bar in the real window, fed through a pseudo-terminal:
// record tags typed into LogSearch, the count LogSearchCount shows as lines
// arrive, a wrong regular expression, going to a match (the memo stops
// following), Esc, and the count over the whole session.
#include "app/LogTools.h"
#include "app/MainForm.h"
#include "sessionlog/LogSearchBar.h"
#include "sessionlog/SessionLog.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// Builds one CRLF-ended frame per number from `from` to `from + count - 1`, with each '%' in the
// pattern replaced by that number; for example, frames(">SB=1;0;%", 0, 2) gives
// ">SB=1;0;0\r\n>SB=1;0;1\r\n".
QByteArray frames(const char *pattern, int from, int count)
{
    QByteArray bytes;
    for (int i = from; i < from + count; ++i)
        bytes += QByteArray(pattern).replace("%", QByteArray::number(i)) + "\r\n";
    return bytes;
}

// Reads the count that starts the label's text, such as 3 from "3 строки", and returns -1 when the
// first space-separated word is not a number, so a caller can wait until the label shows a count
// at all.
int leadingNumber(const QString &text)
{
    bool ok = false;
    const int number = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? number : -1;
}

} // namespace

class TestLogSearchWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ConnectedWindow> m_window;
    QLineEdit *m_edit = nullptr;
    QLabel *m_count = nullptr;

    TForm1 &form() { return *m_window->form; }
    // Each frame ends in one '\n', so the session log must grow by exactly that many lines before
    // the memo is flushed and a count is checked.
    void feed(const QByteArray &bytes)
    {
        const qint64 before = form().sessionLog()->lineCount();
        QVERIFY(m_window->pty.write(bytes));
        QTRY_COMPARE(form().sessionLog()->lineCount(), before + bytes.count('\n'));
        form().sessionLog()->flush();
    }

private slots:
    void init()
    {
        // The expected counts use Russian plural forms, such as "строка" after 21, "строки" after
        // 3 and "строк" after 5 or 0, so the locale must be set before the window is built.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_window = std::make_unique<ConnectedWindow>();
        PROBEX_OPEN_CONNECTED_WINDOW(*m_window, QSize());
        // Ctrl+F is sent to the form, which only reaches its shortcut once the window is active.
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        m_edit = form().findChild<QLineEdit *>(QStringLiteral("LogSearch"));
        m_count = form().findChild<QLabel *>(QStringLiteral("LogSearchCount"));
        QVERIFY(m_edit && m_count);
        // The search bar starts hidden; the tests that follow rely on opening it themselves.
        QVERIFY(!m_edit->isVisible());
    }
    void cleanup() { m_window.reset(); }

    void typedTags_countMatchingLinesAsTheyArrive()
    {
        feed(frames(">GS=9;45;%;12;270", 0, 3) + frames(">SB=1;0;%", 0, 5) + frames(">PIN1=12%", 0, 2));
        QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(m_edit->isVisible());
        QTRY_VERIFY(m_edit->hasFocus());
        QTest::keyClicks(m_edit, QStringLiteral(">GS="));
        QTRY_COMPARE(m_count->text(), QStringLiteral("3 строки"));
        m_edit->clear();
        // Lowercase tags still find the five SB lines, so the search ignores case.
        QTest::keyClicks(m_edit, QStringLiteral(">sb="));
        QTRY_COMPARE(m_count->text(), QStringLiteral("5 строк"));
        // A masked PIN is found as the memo shows it, its digits are not.
        m_edit->clear();
        QTest::keyClicks(m_edit, QStringLiteral(">PIN1=****"));
        QTRY_COMPARE(m_count->text(), QStringLiteral("2 строки"));
        m_edit->clear();
        QTest::keyClicks(m_edit, QStringLiteral("PIN1=12"));
        QTRY_COMPARE(m_count->text(), QStringLiteral("0 строк"));

        // New lines are counted as the memo shows them.
        m_edit->clear();
        QTest::keyClicks(m_edit, QStringLiteral(">GS="));
        feed(frames(">GS=1;2;%", 100, 18));
        // Eighteen new GS lines join the three already there: 3 + 18 = 21.
        QTRY_COMPARE(m_count->text(), QStringLiteral("21 строка"));
        // A clear empties the count with the memo.
        form().StatClearExecute();
        QTRY_COMPARE(m_count->text(), QStringLiteral("0 строк"));
    }

    void typedIntoTheClosedBar_opensItAndCounts()
    {
        feed(frames(">GS=9;45;%;12;270", 0, 2) + frames(">SB=1;0;%", 0, 5));
        // The keys go straight to the hidden edit, which opens the bar.
        QTest::keyClicks(m_edit, QStringLiteral(">SB="));
        QTRY_VERIFY(m_edit->isVisible());
        QTRY_COMPARE(m_count->text(), QStringLiteral("5 строк"));
    }

    void regex_invalidTurnsTheEditRedWithTheReason()
    {
        feed(frames(">GS=9;%", 0, 4) + frames(">SB=1;%", 0, 3));
        form().logTools()->searchAction()->trigger();
        auto *regex = form().findChild<QCheckBox *>(QStringLiteral("LogSearchRegex"));
        const QColor normal = m_edit->palette().color(QPalette::Base);
        regex->setChecked(true);
        // The unclosed parenthesis makes the expression invalid.
        QTest::keyClicks(m_edit, QStringLiteral(">(GS|SB"));
        QVERIFY(m_edit->palette().color(QPalette::Base) != normal);
        QVERIFY(m_edit->toolTip().contains(QStringLiteral("регулярном выражении")));
        // The closed pattern ">(GS|SB)=" matches the 4 GS and 3 SB lines, 7 in all.
        QTest::keyClicks(m_edit, QStringLiteral(")="));
        QCOMPARE(m_edit->palette().color(QPalette::Base), normal);
        QVERIFY(m_edit->toolTip().isEmpty());
        QTRY_COMPARE(m_count->text(), QStringLiteral("7 строк"));
    }

    void enter_showsMatchAndStopsFollowing_escCloses()
    {
        // The single match sits between 300 lines on either side, so going to it moves the memo
        // away from its end.
        feed(frames(">SB=%", 0, 300) + ">GS=only\r\n" + frames(">SB=%", 300, 300));
        MemoFollower *follower = form().sessionLog()->follower();
        QVERIFY(follower->isFollowing());
        form().logTools()->searchAction()->trigger();
        QTest::keyClicks(m_edit, QStringLiteral(">GS=only"));
        QTRY_COMPARE(m_count->text(), QStringLiteral("1 строка"));
        QTest::keyClick(m_edit, Qt::Key_Return);
        auto *memo = form().findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
        QVERIFY(memo->textCursor().block().text().endsWith(QStringLiteral(">GS=only")));
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral(">GS=only"));
        QVERIFY(!follower->isFollowing());
        // The match is highlighted through the memo's extra selections, which Esc must remove
        // again.
        QTRY_VERIFY(!memo->extraSelections().isEmpty());
        // Lines keep coming; the reader stays on the match.
        const int shown = memo->verticalScrollBar()->value();
        feed(frames(">SB=%", 600, 50));
        QTRY_VERIFY(follower->unseenLines() >= 50);
        QCOMPARE(memo->verticalScrollBar()->value(), shown);
        QTest::keyClick(m_edit, Qt::Key_Escape);
        QVERIFY(!m_edit->isVisible());
        QVERIFY(memo->extraSelections().isEmpty());
        // Following is only resumed by an explicit call; closing the bar does not restore it.
        follower->follow();
        QVERIFY(follower->isFollowing());
    }

    void wholeSession_countsLinesTheMemoPassedOver()
    {
        // One flood: the memo shows only the newest lines of a tick.
        QByteArray flood;
        // Every fourth line, the ones with i % 4 == 0, is a GS line, so 1000 of the 4000 lines
        // match.
        for (int i = 0; i < 4000; ++i)
            flood += (i % 4 == 0 ? QByteArray(">GS=9;") : QByteArray(">SB=1;")) + QByteArray::number(i) + "\r\n";
        QVERIFY(m_window->pty.write(flood));
        QTRY_COMPARE(form().sessionLog()->lineCount(), 4000);
        form().sessionLog()->flush();
        // The test depends on the memo having passed over some lines, so the memo's count stays
        // below the session's count.
        QVERIFY(form().sessionLog()->linesSkippedOnScreen() > 0);
        form().logTools()->searchAction()->trigger();
        QTest::keyClicks(m_edit, QStringLiteral(">GS="));
        QTRY_VERIFY(leadingNumber(m_count->text()) >= 0);
        const int inMemo = leadingNumber(m_count->text());
        QVERIFY(inMemo < 1000);
        form().findChild<QCheckBox *>(QStringLiteral("LogSearchSession"))->setChecked(true);
        auto *bar = form().logTools()->searchBar();
        QTRY_COMPARE(bar->sessionCount(), 1000);
        // With the session count on, the memo's own count still leads the label.
        QVERIFY(m_count->text().startsWith(QString::number(inMemo) + QLatin1Char(' ')));
        QVERIFY(m_count->text().contains(QStringLiteral("в сеансе: 1000 строк")));
        // Lines that come later are added to the session's count.
        QVERIFY(m_window->pty.write(">GS=late;1\r\n>SB=late\r\n>GS=late;2\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(bar->sessionCount(), 1002, 5000);
    }
};

QTEST_MAIN(TestLogSearchWindow)
#include "tst_logsearch_window.moc"
