// The calibration page inside the real window, offscreen, fed through a
// pseudo-terminal: Enter in a level edit saves the row, and after an export
// the window's footer says where the file went.

#include "app/MainForm.h"
#include "calibration/CalibrationColumn.h"
#include "calibration/CalibrationPage.h"
#include "serial/CommDrv.h"
#include "../support/DialogSupport.h"
#include "../support/WindowSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The calibration page tested inside the full main window.
class TestCalibrationWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void enterSavesAndFooterSaysWhereTheTableWent();
    void columnsFollowAResizeOfTheirShownPage();
};

void TestCalibrationWindow::initTestCase()
{
    // The default locale is fixed to C so the texts compared below do not depend on the machine's
    // locale.
    QLocale::setDefault(QLocale::c());
}

void TestCalibrationWindow::enterSavesAndFooterSaysWhereTheTableWent()
{
    ConnectedWindow window;
    PROBEX_OPEN_CONNECTED_WINDOW(window, QSize());
    TForm1 &form = *window.form;
    // The device's ID and an LLS line go in through the pseudo-terminal. The page offers "LLS0
    // (уровень)" only once that line has been taken in, which QTRY waits for.
    QVERIFY(window.pty.write(">DN=U7\r\n>LLS=1;5;1024;700;25\r\n"));
    CalibrationPage *page = form.calibrationPage();
    QTRY_VERIFY(page->sourceList().contains(QStringLiteral("LLS0 (уровень)")));

    // To the page through the menu, as the technician goes there.
    QAction *tar = nullptr;
    // Found by its visible text, as the technician would.
    for (QAction *item : form.menuBar()->actions()) {
        if (item->text() == QStringLiteral("Тарировка"))
            tar = item;
    }
    QVERIFY(tar);
    tar->trigger();
    QCOMPARE(form.findChild<QTabWidget *>(QStringLiteral("PC"))->currentWidget()->objectName(),
             QStringLiteral("tabTar"));

    // Column 1's list is filled through its drop-down handler before the source is looked up in
    // cmbDat1. findText gives -1 when the source is missing.
    page->cmbDatDropDown(1);
    auto *selector = form.findChild<QComboBox *>(QStringLiteral("cmbDat1"));
    const int choice = selector->findText(QStringLiteral("LLS0 (уровень)"));
    QVERIFY(choice > 0);
    selector->setCurrentIndex(choice);
    // setCurrentIndex() does not emit activated, which Qt sends only for a choice made by the
    // user, so it is emitted here by hand.
    emit selector->activated(choice);
    QVERIFY(window.pty.write(">LLS=1;5;1030;701;25\r\n"));
    QTRY_COMPARE(form.findChild<QLabel *>(QStringLiteral("pd13"))->text(), QStringLiteral("1030"));

    // Typing 40 and Return saves one row pairing the current reading 1030 with level 40, and
    // empties the edit for the next level.
    auto *level = form.findChild<QLineEdit *>(QStringLiteral("pd14"));
    QVERIFY(level);
    QTest::mouseClick(level, Qt::LeftButton);
    QTest::keyClicks(level, QStringLiteral("40"));
    QTest::keyClick(level, Qt::Key_Return);
    CalibrationColumn *column = page->column(1);
    QCOMPARE(column->table().shownCount(), 1);
    QCOMPARE(column->table().shownRows().at(0).value, QStringLiteral("1030"));
    QCOMPARE(column->table().shownRows().at(0).level, QStringLiteral("40"));
    QVERIFY(level->text().isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("U7-tank.txt"));
    // The click runs the modal file dialog inside its own event loop, so a timer looks for it
    // every 5 ms, answers with `path` and stops.
    auto *watch = new QTimer(this);
    watch->setInterval(5);
    connect(watch, &QTimer::timeout, this, [&, watch] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch->stop();
        answerWith(dialog, path);
    });
    watch->start();
    QTest::mouseClick(column->exportButton(), Qt::LeftButton);
    delete watch;
    QVERIFY(QFile::exists(path));

    // The message may sit in the label's text or its tooltip, so both are searched.
    auto *footer = form.findChild<QLabel *>(QStringLiteral("StreamStatus"));
    QVERIFY(footer);
    const QString said = footer->text() + QLatin1Char('\n') + footer->toolTip();
    QVERIFY2(said.contains(QStringLiteral("Тарировочная таблица записана в файл")), qPrintable(said));
    QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
}

// The window resized while the calibration page is shown: the columns take
// a quarter of the page each (never under 336) at once, without a visit to
// the logger page.
void TestCalibrationWindow::columnsFollowAResizeOfTheirShownPage()
{
    // PROBEX_EXTRA_PORTS is set empty before the window is built.
    qputenv("PROBEX_EXTRA_PORTS", "");
    TForm1 form;
    form.resize(2000, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PC"));
    auto *tabTar = form.findChild<QWidget *>(QStringLiteral("tabTar"));
    QVERIFY(pages && tabTar);
    pages->setCurrentWidget(tabTar);
    QTRY_VERIFY(tabTar->isVisible());

    const auto columnWidths = [&form] {
        QList<int> widths;
        for (int k = 1; k <= CalibrationPage::kSensors; ++k)
            widths << form.findChild<QWidget *>(QStringLiteral("panDat%1").arg(k))->width();
        return widths;
    };
    // Integer division: the columns share the page's width in quarters, rounded down.
    const auto quarters = [](int width) { return QList<int>(CalibrationPage::kSensors, width / 4); };

    // 1344 is four columns of 336, so at this width a quarter is well above the minimum.
    QTRY_VERIFY(tabTar->width() > 1344 * 1.4);
    QTRY_COMPARE(columnWidths(), quarters(tabTar->width()));

    // The page stays wider than 1344, so the quarters shrink but still stay above 336.
    form.resize(1600, 700);
    QTRY_VERIFY(tabTar->width() < 1700);
    QVERIFY(tabTar->width() > 1344);
    QTRY_COMPARE(columnWidths(), quarters(tabTar->width()));

    // Below 1344 a quarter would be under 336, so each column stays at 336. The calibration page
    // is still the one shown.
    form.resize(1100, 700);
    QTRY_VERIFY(tabTar->width() < 1200);
    QTRY_COMPARE(columnWidths(), QList<int>(CalibrationPage::kSensors, 336));
    QCOMPARE(pages->currentWidget(), tabTar);
}

QTEST_MAIN(TestCalibrationWindow)
#include "tst_calibration_window.moc"
