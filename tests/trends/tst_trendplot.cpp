// The plot's views and mouse, and the window's pace: what is shown follows
// the buttons, the wheel and dragging; repaints come no faster than the view
// can change by a pixel, and none while the window is hidden.
#include "trends/TrendPlot.h"
#include "trends/model/TrendRecorder.h"
#include "trends/TrendWindow.h"
#include "widgets/FooterProgress.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Epoch milliseconds. Every test time is an offset from this value.
constexpr qint64 kStart = 1700000000000;
constexpr qint64 kMinute = 60 * 1000;

// Twenty minutes of a value a second.
void fillTwentyMinutes(TrendRecorder &recorder)
{
    // The <= gives 1201 values, from kStart to exactly twenty minutes later. The value is a 0–59
    // sawtooth.
    for (qint64 second = 0; second <= 20 * 60; ++second)
        recorder.recordNumber(QStringLiteral("LL_GS1"), kStart + second * 1000, double(second % 60));
}

} // namespace

class TestTrendPlot : public QObject
{
    Q_OBJECT
private slots:
    void viewsFollowTheNewestValues();
    void wheelZoomsAroundThePointer();
    void dragPansAndStopsFollowing();
    void repaintsAtTheViewsPace();
    void valuesBeyondTheirPrecisionStillDraw();
    void legendHidesAndRemovesSeries();
    void linesStayInTheirLanes_data();
    void linesStayInTheirLanes();
    void axesCarryUnits();
    void progressLeavesThePlotAlone();
};

// This test checks the ranges. The whole-session range spans the first to the newest value. The
// last-minutes button shows five minutes ending at the newest value and keeps following it as new
// values arrive. The whole-session button brings the first value back into view.
void TestTrendPlot::viewsFollowTheNewestValues()
{
    TrendRecorder recorder;
    fillTwentyMinutes(recorder);
    TrendWindow window(recorder);
    window.showSeries(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    TrendPlot *plot = window.plot();
    const qint64 newest = kStart + 20 * kMinute;
    QCOMPARE(plot->range(), TrendPlot::Range::WholeSession);
    QCOMPARE(plot->shownFrom(), kStart);
    QCOMPARE(plot->shownTo(), newest);

    // The buttons are found by object name, so renaming them in the window breaks this lookup.
    window.findChild<QPushButton *>(QStringLiteral("TrendLastMinutes"))->click();
    QCOMPARE(plot->shownFrom(), newest - 5 * kMinute);
    QCOMPARE(plot->shownTo(), newest);
    // A value recorded after the window exists moves the view's end 30 s on, with no call on the
    // plot.
    recorder.recordNumber(QStringLiteral("LL_GS1"), newest + 30000, 1);
    QCOMPARE(plot->shownTo(), newest + 30000);

    window.findChild<QPushButton *>(QStringLiteral("TrendWholeSession"))->click();
    QCOMPARE(plot->shownFrom(), kStart);
}

void TestTrendPlot::wheelZoomsAroundThePointer()
{
    TrendRecorder recorder;
    fillTwentyMinutes(recorder);
    TrendPlot plot(recorder);
    // With a width of 820 and the plot area running from x 80 to 812, the area is 732 px wide. Its
    // middle is at 80 + 366 = 446.
    plot.resize(820, 300);
    plot.setCurves({{QStringLiteral("LL_GS1"), QStringLiteral("Скорость"), Qt::blue, true}});
    const qint64 from = plot.shownFrom();
    const qint64 to = plot.shownTo();
    // The middle of the plot area (which starts 80 px in).
    const QPointF middle(80 + (820 - 88) / 2.0, 150);
    // An angle delta of (0, 120) is one notch of the wheel turned forward.
    QWheelEvent wheel(middle, plot.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    QCOMPARE(plot.range(), TrendPlot::Range::Fixed);
    const qint64 span = plot.shownTo() - plot.shownFrom();
    // One notch scales the span by 0.8. Twenty minutes is 1,200,000 ms, so the expected span is
    // 960,000 ms, give or take 2 s.
    QVERIFY2(qAbs(span - qint64(double(to - from) * 0.8)) < 2000, qPrintable(QString::number(span)));
    const qint64 centre = (plot.shownFrom() + plot.shownTo()) / 2;
    // The pointer sits in the middle, so the zoom must keep the centre within 5 s of where it was.
    QVERIFY(qAbs(centre - (from + to) / 2) < 5000);
}

void TestTrendPlot::dragPansAndStopsFollowing()
{
    TrendRecorder recorder;
    fillTwentyMinutes(recorder);
    TrendWindow window(recorder);
    window.resize(1000, 500);
    window.showSeries(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    window.show();
    TrendPlot *plot = window.plot();
    const qint64 from = plot->shownFrom();
    const qint64 span = plot->shownTo() - from;
    // The drag starts in the middle of the plot and ends 100 px to the right.
    const QPoint start(plot->width() / 2, plot->height() / 2);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, start);
    // The move is built by hand so that its buttons carry the held left button, as a real drag
    // does.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(100, 0), plot->mapToGlobal(start + QPoint(100, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, start + QPoint(100, 0));
    // Dragged right: earlier times come into view, the span stays.
    QVERIFY(plot->shownFrom() < from);
    // Panning moves both ends by the same amount, so the span stays exactly as it was.
    QCOMPARE(plot->shownTo() - plot->shownFrom(), span);
    QCOMPARE(plot->range(), TrendPlot::Range::Fixed);
    // After a drag, neither range button may stay checked, since the view is now Fixed.
    for (const char *name : {"TrendWholeSession", "TrendLastMinutes"})
        QVERIFY(!window.findChild<QPushButton *>(QLatin1String(name))->isChecked());
    // New values no longer move a fixed view.
    const qint64 shownTo = plot->shownTo();
    // A value ten minutes past the end of the data.
    recorder.recordNumber(QStringLiteral("LL_GS1"), kStart + 30 * kMinute, 1);
    QCOMPARE(plot->shownTo(), shownTo);
}

void TestTrendPlot::repaintsAtTheViewsPace()
{
    TrendRecorder recorder;
    fillTwentyMinutes(recorder);
    TrendWindow window(recorder);
    window.resize(1000, 500);
    window.showSeries(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    // The repaint timer is found by its object name.
    auto *pace = window.findChild<QTimer *>(QStringLiteral("TrendPace"));
    QVERIFY(pace);
    // The timer runs only while the window is shown: not before show() here, and not after hide()
    // at the end.
    QVERIFY(!pace->isActive());
    window.show();
    QVERIFY(pace->isActive());
    // Twenty minutes over some 700 pixels: more than a second a pixel.
    QCOMPARE(pace->interval(), 1000);
    window.findChild<QPushButton *>(QStringLiteral("TrendLastMinutes"))->click();
    // Five minutes over about 700 px is about 430 ms a pixel, which falls in this window. QTRY
    // retries until the new interval is in place.
    QTRY_VERIFY(pace->interval() >= 300 && pace->interval() < 1000);
    // A short session moves fast, but never faster than the display.
    TrendRecorder shortSession;
    // Three seconds over about 700 px would be a few milliseconds a pixel. The expected 33 ms is
    // the lower bound instead.
    shortSession.recordNumber(QStringLiteral("LL_GS1"), kStart, 1);
    shortSession.recordNumber(QStringLiteral("LL_GS1"), kStart + 3000, 2);
    TrendWindow fresh(shortSession);
    fresh.resize(1000, 500);
    fresh.showSeries(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    fresh.show();
    QCOMPARE(fresh.findChild<QTimer *>(QStringLiteral("TrendPace"))->interval(), 33);
    window.hide();
    QVERIFY(!pace->isActive());
}

// An IMEI-sized number with a tiny spread: axis steps below what a double
// can add to it must not stall the paint.
void TestTrendPlot::valuesBeyondTheirPrecisionStillDraw()
{
    // Doubles near 1e15 are spaced 0.125 apart, so 1e15 + 0.01 rounds back to 1e15. The series has
    // no spread at all.
    TrendRecorder recorder;
    recorder.recordNumber(QStringLiteral("LL_MN"), kStart, 1e15);
    recorder.recordNumber(QStringLiteral("LL_MN"), kStart + 1000, 1e15 + 0.01);
    TrendPlot plot(recorder);
    plot.resize(600, 300);
    plot.setCurves({{QStringLiteral("LL_MN"), QStringLiteral("IMEI"), Qt::blue, true}});
    for (bool normalised : {false, true}) {
        plot.setNormalised(normalised);
        // A non-null grab means the paint returned, in both the lanes and the normalised layouts.
        QVERIFY(!plot.grab().isNull());
    }
}

void TestTrendPlot::legendHidesAndRemovesSeries()
{
    TrendRecorder recorder;
    fillTwentyMinutes(recorder);
    // A second series with a single value at the newest time.
    recorder.recordNumber(QStringLiteral("LL_PB0"), kStart + 20 * kMinute, 12.5);
    TrendWindow window(recorder);
    window.showSeries(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    window.addSeries(QStringLiteral("LL_PB0"), QStringLiteral("Внешнее питание"));
    window.show();
    auto *legend = window.findChild<QListWidget *>(QStringLiteral("TrendLegend"));
    // The legend has a row per series, in the order added, showing the display name rather than
    // the series name.
    QCOMPARE(legend->count(), 2);
    QCOMPARE(legend->item(1)->text(), QStringLiteral("Внешнее питание"));
    // Unchecking the first row hides the first curve only. The check state is read back through
    // curves().
    legend->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!window.plot()->curves().at(0).visible);
    QVERIFY(window.plot()->curves().at(1).visible);
    legend->setCurrentRow(1);
    // Delete is sent only once the window is active and the legend has focus, so the key reaches
    // the legend.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    legend->setFocus();
    // Delete removes the series of the current row, row 1, which leaves only LL_GS1 in the window.
    QTest::keyClick(legend, Qt::Key_Delete);
    QCOMPARE(window.seriesNames(), QStringList{QStringLiteral("LL_GS1")});
    QCOMPARE(legend->count(), 1);
}

void TestTrendPlot::linesStayInTheirLanes_data()
{
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("height");
    // Fourteen lanes in 200 px leave under 15 px a lane, before any margins.
    QTest::newRow("two in a tall plot") << 2 << 500;
    QTest::newRow("eight in a low plot") << 8 << 200;
    QTest::newRow("fourteen in the lowest plot") << 14 << 200;
}

// Whatever the number of lanes, each curve's pixels stay in its own band
// and every band inside the plot.
void TestTrendPlot::linesStayInTheirLanes()
{
    QFETCH(int, lanes);
    QFETCH(int, height);
    TrendRecorder recorder;
    std::vector<TrendCurve> curves;
    // Saw teeth of different heights, each in a colour of its own; the
    // recorder's clock runs forward, so the values come second by second.
    for (int second = 0; second <= 120; ++second) {
        // The values are (second % 7) × 1000 × (lane + 1) − 3000. Lane 0 spans −3000 to 3000,
        // while lane 2 reaches 15000, so each lane has its own scale.
        for (int lane = 0; lane < lanes; ++lane)
            recorder.recordNumber(QStringLiteral("LL_S%1").arg(lane), kStart + second * 1000,
                                  (second % 7) * 1000.0 * (lane + 1) - 3000);
    }
    for (int lane = 0; lane < lanes; ++lane) {
        const QString name = QStringLiteral("LL_S%1").arg(lane);
        // Hues are spread evenly: eight lanes get 0, 45, …, 315. toRgb() lets pixels be compared
        // exactly with color.rgb() below.
        curves.push_back({name, name, QColor::fromHsv(lane * 360 / lanes, 255, 200).toRgb(), true});
    }
    TrendPlot plot(recorder);
    plot.resize(600, height);
    plot.setCurves(curves);
    const QImage picture = plot.grab().toImage();
    // The grab is in device pixels and laneRect in widget pixels, so y is divided by this ratio
    // before comparing.
    const int scale = int(plot.devicePixelRatio());
    QRect all;
    for (int lane = 0; lane < lanes; ++lane) {
        const QRect band = plot.laneRect(lane);
        QVERIFY(band.height() > 0);
        all = all.united(band);
        int inside = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Only exact colour matches count. Antialiased edge pixels are blended and
                // skipped.
                if (picture.pixel(x, y) != curves[std::size_t(lane)].color.rgb())
                    continue;
                QVERIFY2(y / scale >= band.top() && y / scale <= band.bottom(),
                         qPrintable(QStringLiteral("lane %1 drawn at y %2 outside %3..%4")
                                        .arg(lane).arg(y / scale).arg(band.top()).arg(band.bottom())));
                // Right of the legends: the curve itself, not its swatch.
                if (x >= picture.width() / 2)
                    ++inside;
            }
        }
        QVERIFY2(inside > 0, qPrintable(QStringLiteral("lane %1 not drawn").arg(lane)));
        // Each band starts below the one before it, so lanes run top to bottom without overlap.
        if (lane > 0)
            QVERIFY(band.top() > plot.laneRect(lane - 1).bottom());
    }
    // The union of all bands must lie inside the widget.
    QVERIFY(all.bottom() < plot.height());
    QVERIFY(all.top() >= 0);
}

// The unit comes from the recorded texts. "0" then "12,5 KB" gives B, and a plain number leaves
// the unit empty.
void TestTrendPlot::axesCarryUnits()
{
    TrendRecorder recorder;
    recorder.record(QStringLiteral("LL_PB0"), kStart, QStringLiteral("12.45 В"));
    recorder.record(QStringLiteral("LL_PB0"), kStart + 1000, QStringLiteral("11.90 В"));
    recorder.record(QStringLiteral("LL_MT1"), kStart, QStringLiteral("0"));
    recorder.record(QStringLiteral("LL_MT1"), kStart + 1000, QStringLiteral("12,5 KB"));
    recorder.record(QStringLiteral("LL_GS1"), kStart, QStringLiteral("45"));
    QCOMPARE(recorder.series(QStringLiteral("LL_PB0"))->unit(), QStringLiteral("В"));
    QCOMPARE(recorder.series(QStringLiteral("LL_MT1"))->unit(), QStringLiteral("B"));
    QCOMPARE(recorder.series(QStringLiteral("LL_GS1"))->unit(), QString());
}


// An export's progress comes and goes in the status row without resizing
// the plot: a resize repaints every series shown.
void TestTrendPlot::progressLeavesThePlotAlone()
{
    TrendRecorder recorder;
    fillTwentyMinutes(recorder);
    TrendWindow window(recorder);
    window.showSeries(QStringLiteral("LL_GS1"), QStringLiteral("Скорость"));
    window.resize(900, 600);
    window.show();
    // The check waits for the window to be exposed, then processes events, so the geometry taken
    // as the baseline is the settled one.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *progress = window.findChild<FooterProgress *>(QStringLiteral("FooterProgress"));
    QVERIFY(progress);
    QVERIFY(progress->isHidden());
    QApplication::processEvents();
    const QRect plot = window.plot()->geometry();

    // begin() shows the bar with its label. QTRY waits in case it appears later.
    progress->begin(QStringLiteral("Экспорт рядов"));
    QTRY_VERIFY(progress->isVisible());
    QApplication::processEvents();
    QCOMPARE(window.plot()->geometry(), plot);
    // The bar is whole inside the window, not cut by the row.
    QVERIFY(window.rect().contains(QRect(progress->mapTo(&window, QPoint(0, 0)), progress->size())));
    QCOMPARE(progress->height(), progress->sizeHint().height());
    // The export tells no fraction: the bar is busy, not standing at 0 %.
    QCOMPARE(progress->bar()->maximum(), 0);
    // One of four gives a value of maximum / 4 and a text that starts with the label and 25.
    progress->setProgress(1, 4);
    QVERIFY(progress->bar()->maximum() > 0);
    QCOMPARE(progress->bar()->value(), progress->bar()->maximum() / 4);
    QVERIFY(progress->bar()->text().startsWith(QStringLiteral("Экспорт рядов: 25")));

    progress->end();
    QApplication::processEvents();
    QVERIFY(progress->isHidden());
    // Hiding the bar again must leave the plot exactly where it was.
    QCOMPARE(window.plot()->geometry(), plot);
}

// QTEST_MAIN builds the QApplication that the widgets need.
QTEST_MAIN(TestTrendPlot)
#include "tst_trendplot.moc"
