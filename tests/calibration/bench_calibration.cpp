// Figures, not a test: what the calibration page costs the receive path (a
// reading for every input and sensor of a busy terminal while all four
// columns follow a source) and how saving and deleting scale with long tables.

#include "calibration/CalibrationColumn.h"
#include "calibration/CalibrationPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

// One page serves every slot, so state carries over between them: feed() creates the sources and
// chooses a source for each column, then longTable() and fourColumnsOf500() work on that same page
// in declaration order.
class BenchCalibration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default locale is set before the page is built, so anything the page formats through
        // QLocale() uses it.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_window.resize(1024, 540);
        auto *layout = new QVBoxLayout(&m_window);
        auto *scb2 = new QScrollArea(&m_window);
        layout->addWidget(scb2);
        m_page = new CalibrationPage(scb2, new QFileDialog(&m_window), &m_window);
        // A fixed clock makes the time stamps the same on every run.
        m_page->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)); });
        m_page->InitTar();
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void feed()
    {
        const QStringList kinds{"A", "F", "Y", "Z"};
        // One reading of each kind from input "0" gives the page sources to list before the
        // columns choose theirs.
        for (const QString &kind : kinds)
            m_page->SendTarDat("0", kind, "1");
        // Points columns 1 to 4 at the first four listed sources through the same drop-down and
        // change handlers the combo uses; k++ moves on only after the column has been set.
        int k = 1;
        for (const QString &source : m_page->sourceList()) {
            if (k > 4)
                break;
            m_page->cmbDatDropDown(k);
            auto *selector = m_page->column(k)->selector();
            selector->setCurrentIndex(selector->findText(source));
            m_page->cmbDatChange(k++);
        }

        constexpr int kReadings = 200000;
        QElapsedTimer timer;
        timer.start();
        // i / 4 % 6 cycles through six inputs, each held for four readings, while i % 4 cycles
        // through the four kinds: i = 0..3 give input 0 with A, F, Y and Z, i = 4 gives input 1
        // with A, and i = 24 wraps back to input 0; six inputs by four kinds make the 24 sources
        // checked below.
        for (int i = 0; i < kReadings; ++i)
            m_page->SendTarDat(QString::number(i / 4 % 6), kinds.at(i % 4), QString::number(i));
        const qint64 ns = timer.nsecsElapsed();
        // Only prints the figures; no time is compared against a limit.
        qInfo("feed: %d readings in %.1f ms, %.2f us per reading (4 columns following)", kReadings,
              ns / 1e6, ns / 1e3 / kReadings);
        QCOMPARE(m_page->sourceList().size(), 24);
    }

    void longTable()
    {
        constexpr int kRows = 2000;
        CalibrationColumn *column = m_page->column(1);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRows; ++i)
            column->addRow("14:05:09", QString::number(i), QString::number(i));
        // Pending layout and paint events are handled here so the add time includes them.
        QApplication::processEvents();
        const qint64 addNs = timer.nsecsElapsed();

        timer.restart();
        for (int i = 0; i < 100; ++i)
            column->deleteRow(column->rowContainers().at(i)->findChild<QPushButton *>());
        const qint64 deleteNs = timer.nsecsElapsed();

        timer.restart();
        m_page->ClearTarDat(1);
        const qint64 clearNs = timer.nsecsElapsed();
        qInfo("rows: %d saved in %.1f ms (%.1f us each), 100 deleted in %.1f ms, column emptied in %.1f ms",
              kRows, addNs / 1e6, addNs / 1e3 / kRows, deleteNs / 1e6, clearNs / 1e6);
        QCOMPARE(column->table().size(), 0);
    }

    // A full calibration in every column: 500 rows each, saved through the
    // Save button as the technician does, then 50 deletions per column.
    void fourColumnsOf500()
    {
        constexpr int kRows = 500;
        const QStringList kinds{"A", "F", "Y", "Z"};
        QElapsedTimer timer;
        QElapsedTimer lastRound;
        timer.start();
        for (int i = 0; i < kRows; ++i) {
            // The last-round clock starts only at i = 499, so lastNs covers the final four saves
            // against full tables, before processEvents lays them out.
            if (i == kRows - 1)
                lastRound.start();
            for (int k = 1; k <= 4; ++k) {
                CalibrationColumn *column = m_page->column(k);
                // Readings rise by 3 per row, with a dip of 5 on every seventh row (i = 0, 7, 14,
                // ...): i = 6 gives 1018 and i = 7 gives 1000 + 21 - 5 = 1016, so some rows read
                // below the row before them.
                column->setEntry("14:05:09", QString::number(1000 + 3 * i + (i % 7 == 0 ? -5 : 0)));
                column->levelEdit()->setText(QString::number(i));
                column->saveButton()->click();
            }
        }
        const qint64 lastNs = lastRound.nsecsElapsed();
        QApplication::processEvents();
        const qint64 saveNs = timer.nsecsElapsed();

        timer.restart();
        for (int k = 1; k <= 4; ++k) {
            CalibrationColumn *column = m_page->column(k);
            for (int i = 0; i < 50; ++i)
                column->deleteRow(column->rowContainers().at(2 * i)->findChild<QPushButton *>());
        }
        QApplication::processEvents();
        const qint64 deleteNs = timer.nsecsElapsed();

        timer.restart();
        constexpr int kReadings = 20000;
        for (int i = 0; i < kReadings; ++i)
            m_page->SendTarDat("0", kinds.at(i % 4), QString::number(i));
        QApplication::processEvents();
        const qint64 feedNs = timer.nsecsElapsed();

        timer.restart();
        // repaint() paints synchronously, so the elapsed time covers one full paint of the page.
        m_window.repaint();
        const qint64 paintNs = timer.nsecsElapsed();
        qInfo("4 x %d rows: saved in %.1f ms (%.2f ms a save on average, %.2f ms for the 500th before layout), "
              "4 x 50 deleted in %.1f ms, %d readings fed in %.1f ms, page repainted in %.1f ms",
              kRows, saveNs / 1e6, saveNs / 1e6 / (4 * kRows), lastNs / 1e6 / 4, deleteNs / 1e6,
              kReadings, feedNs / 1e6, paintNs / 1e6);
        for (int k = 1; k <= 4; ++k) {
            // Each column must show 450 rows; ClearTarDat then empties it.
            QCOMPARE(m_page->column(k)->table().shownCount(), kRows - 50);
            m_page->ClearTarDat(k);
        }
    }

private:
    // The top-level window, 1024 by 540, that holds the scroll area the page is built into.
    QWidget m_window;
    CalibrationPage *m_page = nullptr;
};

QTEST_MAIN(BenchCalibration)
#include "bench_calibration.moc"
