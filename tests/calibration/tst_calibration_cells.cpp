#include "calibration/model/CalibrationCells.h"

#include <QtTest>

// The column's grid at the widths the page gives it: the row, title and entry
// cells must tile their lines in order, keep the three middle cells equal and
// line up the row's text columns under the titles, and nothing may run past
// the line's end or go negative on a narrow column.
class TestCalibrationCells : public QObject
{
    Q_OBJECT

private:
    // The widths the column gives its fixed cells.
    static constexpr int kNumber = CalibrationCells::kNumberWidth;
    static constexpr int kDelete = CalibrationCells::kDeleteWidth;
    static constexpr int kAction = CalibrationCells::kActionWidth;
    static constexpr int kHeight = CalibrationCells::kLineHeight;

private slots:
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest column") << 336;
        QTest::newRow("odd width") << 337;
        QTest::newRow("quarter of 1366") << 341;
        QTest::newRow("wide") << 480;
        QTest::newRow("very wide") << 1000;
    }

    void rowCellsTileTheRow_data() { widths_data(); }
    void rowCellsTileTheRow()
    {
        QFETCH(int, width);
        const auto cells = CalibrationCells::rowCells({kNumber, kDelete, width}, kAction, kHeight);
        QCOMPARE(cells.number.left(), 0);
        QCOMPARE(cells.number.width(), kNumber);
        QCOMPARE(cells.time.left(), cells.number.right() + 1);
        QCOMPARE(cells.value.left(), cells.time.right() + 1);
        QCOMPARE(cells.level.left(), cells.value.right() + 1);
        QCOMPARE(cells.time.width(), cells.value.width());
        QCOMPARE(cells.time.width(), (width - kNumber - kDelete) / 3);
        // The level runs up to the action cell, which ends the row.
        QCOMPARE(cells.level.right() + 1, cells.action.left());
        QCOMPARE(cells.action.right() + 1, width);
        QCOMPARE(cells.action.width(), kAction);
        for (const QRect &cell : {cells.number, cells.time, cells.value, cells.level, cells.action})
            QCOMPARE(cell.height(), kHeight);
    }

    void titlesStandOverTheRowsCells_data() { widths_data(); }
    void titlesStandOverTheRowsCells()
    {
        QFETCH(int, width);
        const CalibrationCells::Grid grid{kNumber, kAction, width};
        const auto titles = CalibrationCells::titleCells(grid, width, kHeight);
        // Each title is followed by its rule, and the next title starts
        // right after the rule: no gap, no overlap.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(titles.rules[size_t(i)].left(), titles.titles[size_t(i)].right() + 1);
            QCOMPARE(titles.rules[size_t(i)].width(), CalibrationCells::kTitleRule);
            if (i > 0)
                QCOMPARE(titles.titles[size_t(i)].left(), titles.rules[size_t(i - 1)].right() + 1);
        }
        QCOMPARE(titles.titles[4].right() + 1, width);
        // The middle titles start within a rule's width of the row cells
        // under them (the rows use the same grid).
        const auto row = CalibrationCells::rowCells(grid, kAction, kHeight);
        const QRect under[3] = {row.time, row.value, row.level};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(titles.titles[size_t(i + 1)].left() - under[i].left()) <= CalibrationCells::kTitleRule,
                     qPrintable(QStringLiteral("title %1 at %2, cells at %3")
                                    .arg(i + 1)
                                    .arg(titles.titles[size_t(i + 1)].left())
                                    .arg(under[i].left())));
    }

    void entryLineEndsWithTheSaveButton_data() { widths_data(); }
    void entryLineEndsWithTheSaveButton()
    {
        QFETCH(int, width);
        const auto entry = CalibrationCells::entryCells({kNumber, kAction, width}, width, kHeight);
        QCOMPARE(entry.rules[0].left(), entry.number.right() + 1);
        QCOMPARE(entry.time.left(), entry.rules[0].right() + 1);
        QCOMPARE(entry.rules[1].left(), entry.time.right() + 1);
        QCOMPARE(entry.value.left(), entry.rules[1].right() + 1);
        QVERIFY(entry.level.left() > entry.value.left());
        QVERIFY(entry.save.left() >= entry.level.right());
        QCOMPARE(entry.save.right() + 1, width);
        QCOMPARE(entry.save.height(), CalibrationCells::kSaveHeight);
        QVERIFY(entry.save.top() >= 0 && entry.save.bottom() < kHeight);
    }

    void narrowLinesGiveNoNegativeSizes()
    {
        for (int width = 0; width < 160; width += 7) {
            const CalibrationCells::Grid grid{kNumber, kAction, width};
            const auto entry = CalibrationCells::entryCells(grid, width, kHeight);
            const auto titles = CalibrationCells::titleCells(grid, width, kHeight);
            for (const QRect &cell : {entry.number, entry.time, entry.value, entry.level, entry.save})
                QVERIFY2(cell.width() >= 0, qPrintable(QString::number(width)));
            for (const QRect &cell : titles.titles)
                QVERIFY2(cell.width() >= 0, qPrintable(QString::number(width)));
        }
    }

    void commentEditKeepsClearOfItsLabel_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<int>("editLeft");
        QTest::addColumn<int>("editWidth");
        // Wide enough: the edit is the bar less 95, flush right (4 px margin).
        QTest::newRow("designed font") << 336 << 80 << 91 << 241;
        // A wider label pushes the edit's left edge and narrows it.
        QTest::newRow("wide label") << 336 << 100 << 108 << 224;
        QTest::newRow("narrow bar, wide label") << 120 << 90 << 98 << 18;
    }
    void commentEditKeepsClearOfItsLabel()
    {
        QFETCH(int, barWidth);
        QFETCH(int, labelWidth);
        QFETCH(int, editLeft);
        QFETCH(int, editWidth);
        const auto cells = CalibrationCells::commentCells(barWidth, 41, labelWidth, 21);
        QCOMPARE(cells.label, QRect(4, 10, labelWidth, 21));
        QCOMPARE(cells.edit.left(), editLeft);
        QCOMPARE(cells.edit.width(), editWidth);
        QVERIFY(cells.edit.left() > cells.label.right());
    }

    void curvePaneHeight_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("rowArea");
        QTest::addColumn<int>("height");
        QTest::newRow("folded: the bar") << false << 600 << 24;
        QTest::newRow("small area: the minimum") << true << 200 << 24 + 150;
        QTest::newRow("tall area: all but three rows") << true << 600 << 600 - 3 * 25;
    }
    void curvePaneHeight()
    {
        QFETCH(bool, shown);
        QFETCH(int, rowArea);
        QFETCH(int, height);
        const CalibrationCells::CurvePaneMetrics metrics{24, 25, 3, 150};
        QCOMPARE(CalibrationCells::curvePaneHeight(metrics, shown, rowArea), height);
    }
};

QTEST_APPLESS_MAIN(TestCalibrationCells)
#include "tst_calibration_cells.moc"
