// The memo's line breaking: a long log line wraps after blanks, ";" and "="
// first and inside a number only when a field is wider than the memo, while
// the memo's text stays exactly what was appended.
#include "MemoWrapTestUtil.h"
#include "sessionlog/MemoLayout.h"
#include "sessionlog/SessionLog.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace MemoWrapTest;

namespace {

const QTime kT0(9, 5, 3, 7);

// A memo about `chars` average characters wide.
void narrow(QPlainTextEdit &memo, int chars)
{
    const int frame = memo.width() - memo.viewport()->width();
    memo.resize(frame + memo.fontMetrics().averageCharWidth() * chars + 2 * int(memo.document()->documentMargin()),
                300);
}

} // namespace

class TestMemoLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void lineEnd_data();
    void lineEnd();
    void memo_breaksAtSeparatorsNotInsideNumbers_data();
    void memo_breaksAtSeparatorsNotInsideNumbers();
    void memo_fieldWiderThanMemoBreaksInside();
    void memo_keepsBreakingAtSeparatorsAfterAResize();
    void memo_fillsItsWidthInAWindow();

private:
    QTemporaryDir m_tmp;
};

void TestMemoLayout::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

void TestMemoLayout::lineEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lineStart");
    QTest::addColumn<int>("fitEnd");
    QTest::addColumn<int>("expected");

    const QString gas = QStringLiteral(">GAS=1480;1065353216");
    QTest::newRow("inside a number: back to the ';'") << gas << 0 << 13 << 10;
    QTest::newRow("inside the first field: back to the '='") << gas << 0 << 7 << 5;
    QTest::newRow("already after a ';'") << gas << 0 << 10 << 10;
    QTest::newRow("before a blank") << QStringLiteral("12:00  >GK=1") << 0 << 5 << 5;
    QTest::newRow("after the stamp's blanks") << QStringLiteral("09:05:03.007  >GK=55.75") << 0 << 16 << 14;
    QTest::newRow("the whole rest fits") << gas << 0 << int(gas.size()) << int(gas.size());
    QTest::newRow("no separator in the line: inside") << QStringLiteral("=123456789012") << 1 << 8 << 8;
    QTest::newRow("separator only at the line's start: inside") << gas << 5 << 8 << 8;
    QTest::newRow("a forced break stays") << QStringLiteral("ab") + QChar(QChar::LineSeparator) + "cd" << 0 << 3 << 3;
}

void TestMemoLayout::lineEnd()
{
    QFETCH(QString, text);
    QFETCH(int, lineStart);
    QFETCH(int, fitEnd);
    QFETCH(int, expected);
    QCOMPARE(MemoWrap::lineEnd(text, lineStart, fitEnd), expected);
}

void TestMemoLayout::memo_breaksAtSeparatorsNotInsideNumbers_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("chars");

    QTest::newRow("gas analyser") << QStringLiteral(">GAS=1480;1065353216;1017370378;1056964608;981668463;1080033280;"
                                                    "1067450368;1088421888\r\n")
                                  << 24;
    QTest::newRow("fuel level, narrower") << QStringLiteral(">LLS=1;10;1000;700;20;1;11;1001;701;21;1;12;1002;702;22\r\n")
                                          << 13;
    QTest::newRow("navigation") << QStringLiteral(">GK=55.755831;37.617673;124;118;9;45;120;12;270\r\n") << 18;
}

void TestMemoLayout::memo_breaksAtSeparatorsNotInsideNumbers()
{
    QFETCH(QString, frame);
    QFETCH(int, chars);

    QPlainTextEdit memo;
    SessionLog log(&memo);
    memo.show();
    narrow(memo, chars);
    log.appendAt(kT0, frame);
    log.flush();
    QCoreApplication::processEvents();

    const QString line = QStringLiteral("09:05:03.007  ") + frame.chopped(2);
    // What a user copies or the log saves is the line as appended.
    QCOMPARE(memo.toPlainText(), line);

    const QStringList lines = visualLines(memo);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.join(QString()), line);
    const QString fault = breakFault(memo, lines);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestMemoLayout::memo_fieldWiderThanMemoBreaksInside()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    memo.show();
    narrow(memo, 12);
    const QString digits = QString(60, QLatin1Char('7'));
    log.appendAt(kT0, QStringLiteral(">DN=") + digits + QStringLiteral(";1\r\n"));
    log.flush();
    QCoreApplication::processEvents();

    const QString line = QStringLiteral("09:05:03.007  >DN=") + digits + QStringLiteral(";1");
    QCOMPARE(memo.toPlainText(), line);
    const QStringList lines = visualLines(memo);
    QCOMPARE(lines.join(QString()), line);
    // The stamp, then the field from its "=" on, cut where the memo ends.
    QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.first(), QStringLiteral("09:05:03.007  "));
    QCOMPARE(lines.at(1).left(4), QStringLiteral(">DN="));
    for (const QString &visual : lines)
        QVERIFY(!visual.isEmpty());
}

void TestMemoLayout::memo_keepsBreakingAtSeparatorsAfterAResize()
{
    QPlainTextEdit memo;
    SessionLog log(&memo);
    memo.show();
    narrow(memo, 40);
    const QString frame = QStringLiteral(">LLS=1;10;1000;700;20;1;11;1001;701;21;1;12;1002;702;22");
    for (int i = 0; i < 50; ++i)
        log.appendAt(kT0, frame + QStringLiteral("\r\n"));
    log.flush();
    QCoreApplication::processEvents();
    const int linesWide = memo.document()->lastBlock().lineCount();

    narrow(memo, 11);
    QCoreApplication::processEvents();
    const QStringList lines = visualLines(memo);
    QVERIFY(lines.size() > linesWide);
    const QString fault = breakFault(memo, lines);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Still following the newest line after the new layout.
    QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
}

void TestMemoLayout::memo_fillsItsWidthInAWindow()
{
    // As in the main window: the memo sits in a layout, the log is made
    // before the window shows, and lines arrive once it is on screen, the
    // first of them alone; a full reset empties the memo on the way.
    QWidget window;
    auto *memo = new QPlainTextEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(memo);
    SessionLog log(memo);
    window.resize(memo->fontMetrics().averageCharWidth() * 36, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A short line first, alone: the view's own layout of it must not set
    // the width of the lines that follow.
    log.appendAt(kT0, QStringLiteral(">GK=1\r\n"));
    log.flush();
    QCoreApplication::processEvents();
    const QString frame = QStringLiteral(">GAS=1480;1065353216;1017370378;1056964608;981668463;1080033280");
    for (int round = 0; round < 3; ++round) {
        // The full reset empties the memo between two rounds.
        if (round == 1)
            log.clear();
        for (int i = 0; i < 3; ++i)
            log.appendAt(kT0, frame + QStringLiteral("\r\n"));
        log.flush();
        QCoreApplication::processEvents();
    }

    const QStringList lines = visualLines(*memo);
    QCOMPARE(lines.join(QString()), QStringLiteral("09:05:03.007  ") + frame);
    const QString fault = breakFault(*memo, lines);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestMemoLayout)
#include "tst_memolayout.moc"
