// The main window's first place: the designed corner when the whole window,
// frame included, fits the available screen; moved up and left as far as
// needed otherwise; the top left corner of a screen smaller than the window.
// The window test runs on an offscreen screen pinned to 1366×768.
#include "app/MainForm.h"
#include "app/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void framePosition_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("expected");
        const QMargins usual(4, 30, 4, 4);
        // 1024×600 client: the frame is 1032×634.
        QTest::newRow("large screen keeps the designed place")
            << QRect(0, 0, 1920, 1080) << usual << QPoint(620, 291);
        QTest::newRow("1366x768 with a bottom panel") << QRect(0, 0, 1366, 736) << usual << QPoint(334, 102);
        QTest::newRow("1366x768 with a top panel") << QRect(0, 32, 1366, 736) << usual << QPoint(334, 134);
        QTest::newRow("no frame") << QRect(0, 0, 1366, 768) << QMargins() << QPoint(342, 168);
        QTest::newRow("screen smaller than the window") << QRect(0, 0, 800, 480) << usual << QPoint(0, 0);
        QTest::newRow("smaller second screen") << QRect(1920, 24, 1000, 560) << usual << QPoint(1920, 24);
        QTest::newRow("narrow but tall") << QRect(0, 0, 1024, 1200) << usual << QPoint(0, 291);
    }
    void framePosition()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, expected);
        const QPoint placed = WindowPlacement::framePosition(available, QSize(1024, 600), frame);
        QCOMPARE(placed, expected);
        const QRect whole(placed, QSize(1024, 600).grownBy(frame));
        if (available.width() >= whole.width() && available.height() >= whole.height())
            QVERIFY(available.contains(whole));
    }

    // The real window on a 1366×768 screen: whole, frame included, the
    // footer's bottom edge on the screen.
    void windowFitsThePinnedScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(1366, 768));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(screen.contains(form.frameGeometry()));
        QVERIFY(screen.contains(form.geometry()));
        QWidget *footer = form.findChild<QWidget *>(QStringLiteral("Panel5"));
        QVERIFY(footer);
        const QRect footerOnScreen(footer->mapToGlobal(QPoint(0, 0)), footer->size());
        QVERIFY2(screen.contains(footerOnScreen), qPrintable(QStringLiteral("%1,%2").arg(footerOnScreen.bottom()).arg(screen.bottom())));
        QCOMPARE(form.size(), QSize(1024, 600));
    }
};

int main(int argc, char *argv[])
{
    // An offscreen screen of a known size, with frames drawn around windows.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"windowFrameMargins": true, "screens": [{"name": "pinned", "x": 0, "y": 0,
                   "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
