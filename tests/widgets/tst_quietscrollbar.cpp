// The memo's scroll bar: a range or value change that leaves the picture as
// it is costs no paint; one that moves the handle or reaches an end does.
#include "widgets/QuietScrollBar.h"

#include "../support/EventCounter.h"

#include <QTest>

namespace {

// Paints caused by `change` once the event loop has run.
template <typename Change>
int paintsAfter(EventCounter &counter, Change change)
{
    QCoreApplication::processEvents();
    counter.count = 0;
    change();
    QTest::qWait(20);
    QCoreApplication::processEvents();
    return counter.count;
}

} // namespace

class TestQuietScrollBar : public QObject
{
    Q_OBJECT
private slots:
    void repaintsOnlyWhenTheLookChanges_data();
    void repaintsOnlyWhenTheLookChanges();
};

void TestQuietScrollBar::repaintsOnlyWhenTheLookChanges_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("quiet") << true;
    // The same steps on a plain scroll bar show what the quiet one saves.
    QTest::newRow("plain") << false;
}

void TestQuietScrollBar::repaintsOnlyWhenTheLookChanges()
{
    QFETCH(bool, quiet);
    std::unique_ptr<QScrollBar> bar(quiet ? new QuietScrollBar(Qt::Vertical) : new QScrollBar(Qt::Vertical));
    bar->resize(16, 400);
    EventCounter counter(QEvent::Paint);
    bar->installEventFilter(&counter);
    bar->setRange(0, 100000);
    bar->setPageStep(40);
    bar->setValue(100000);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));

    // A log growing at its end: the handle stays at the bottom, at its
    // smallest length.
    const int grow = paintsAfter(counter, [&] {
        bar->setRange(0, 100003);
        bar->setValue(100003);
    });
    if (quiet)
        QCOMPARE(grow, 0);
    else
        QVERIFY(grow > 0);

    // The handle moves: painted, quiet or not.
    QVERIFY(paintsAfter(counter, [&] { bar->setValue(50000); }) > 0);
    // Back at the end it moves again.
    QVERIFY(paintsAfter(counter, [&] { bar->setValue(bar->maximum()); }) > 0);
    // A small range: the handle's length changes with it.
    QVERIFY(paintsAfter(counter, [&] { bar->setRange(0, 10); }) > 0);
    // Reaching the top end changes the arrows even where the handle would not move.
    QVERIFY(paintsAfter(counter, [&] { bar->setValue(0); }) > 0);
}

QTEST_MAIN(TestQuietScrollBar)
#include "tst_quietscrollbar.moc"
