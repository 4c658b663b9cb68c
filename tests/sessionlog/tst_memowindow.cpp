// The memo of the real window, fed through a pseudo-terminal: long records
// wrap at their separators and fill the memo's width, from the first line on
// and after a full reset, and the memo's text is what arrived.
#include "MemoWrapTestUtil.h"
#include "../support/WindowSupport.h"
#include "sessionlog/SessionLog.h"

#include <QPlainTextEdit>
#include <QtTest>

using namespace MemoWrapTest;

namespace {

const QByteArray kGas = QByteArrayLiteral(">GAS=1480;1065353216;1017370378;1056964608;981668463;1080033280;1067450368");
const QByteArray kLevels = QByteArrayLiteral(">LLS=1;10;1000;700;20;1;11;1001;701;21;1;12;1002;702;22;1;13;1003;703;23");

} // namespace

class TestMemoWindow : public QObject
{
    Q_OBJECT
private slots:
    void longRecordsWrapAtSeparators();
};

void TestMemoWindow::longRecordsWrapAtSeparators()
{
    ConnectedWindow window;
    PROBEX_OPEN_CONNECTED_WINDOW(window, QSize(1280, 900));
    TForm1 &form = *window.form;
    auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    QVERIFY(memo);

    // A short line alone first, then a few long ones; then a full reset and
    // long ones again.
    const QList<QByteArray> rounds[] = {{QByteArrayLiteral(">GK=1")}, {kGas, kLevels, kGas}, {kLevels, kGas}};
    for (int round = 0; round < 3; ++round) {
        if (round == 2)
            form.sessionLog()->clear();
        for (const QByteArray &record : rounds[round])
            QVERIFY(window.pty.write(record + "\r\n"));
        const QString last = QString::fromLatin1(rounds[round].last());
        QTRY_VERIFY(memo->document()->lastBlock().text().endsWith(last));
        QCoreApplication::processEvents();

        const QStringList lines = visualLines(*memo);
        QVERIFY(memo->document()->lastBlock().text().endsWith(lines.join(QString())));
        if (round > 0) {
            QVERIFY2(lines.size() >= 2, qPrintable(lines.join('|')));
            const QString fault = breakFault(*memo, lines);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
}

QTEST_MAIN(TestMemoWindow)
#include "tst_memowindow.moc"
