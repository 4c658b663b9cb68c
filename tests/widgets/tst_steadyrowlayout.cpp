// A row's layout and its labels' texts: a new text that cannot move
// anything lays nothing out again; every other change still does.
#include "widgets/SteadyRowLayout.h"

#include "../support/EventCounter.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

enum class Width { IgnoredHint, Fixed, Preferred };

// A window with one row: a caption of fixed width and the value label.
struct RowWindow
{
    QWidget window;
    QWidget *row = new QWidget;
    QLabel *caption = new QLabel(QStringLiteral("Спутники:"));
    QLabel *value = new QLabel(QStringLiteral("-"));
    EventCounter counter{QEvent::LayoutRequest};

    RowWindow(bool fixedHeight, Width width)
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(row);
        column->addStretch(1);
        if (fixedHeight)
            row->setFixedHeight(20);
        auto *layout = new SteadyRowLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        caption->setFixedWidth(80);
        layout->addWidget(caption);
        if (width == Width::IgnoredHint)
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        else if (width == Width::Fixed)
            value->setFixedWidth(120);
        layout->addWidget(value, width == Width::Preferred ? 0 : 1);
        if (width == Width::Preferred)
            layout->addStretch(1);
        window.resize(400, 100);
        window.show();
        row->installEventFilter(&counter);
    }

    // Layout requests the row received for `change`, once the loop has run.
    template <typename Change>
    int requestsFor(Change change)
    {
        QCoreApplication::processEvents();
        counter.count = 0;
        change();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return counter.count;
    }
};

} // namespace

class TestSteadyRowLayout : public QObject
{
    Q_OBJECT

private slots:
    void aNewTextLaysTheRowOutOnlyWhenItCanMoveSomething_data()
    {
        QTest::addColumn<bool>("fixedHeight");
        QTest::addColumn<Width>("width");
        QTest::addColumn<bool>("laidOut");
        QTest::newRow("ignored hint, fixed row") << true << Width::IgnoredHint << false;
        QTest::newRow("fixed width, fixed row") << true << Width::Fixed << false;
        QTest::newRow("preferred width, fixed row") << true << Width::Preferred << true;
        QTest::newRow("ignored hint, row of free height") << false << Width::IgnoredHint << true;
    }

    void aNewTextLaysTheRowOutOnlyWhenItCanMoveSomething()
    {
        QFETCH(bool, fixedHeight);
        QFETCH(Width, width);
        QFETCH(bool, laidOut);
        RowWindow w(fixedHeight, width);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QRect before = w.value->geometry();
        const QString longer = QStringLiteral("55.751244 and a good deal more text");
        const int requests = w.requestsFor([&] { SteadyRowLayout::setText(w.value, longer); });

        QCOMPARE(w.value->text(), longer);
        QCOMPARE(requests > 0, laidOut);
        if (laidOut && width == Width::Preferred)
            QVERIFY2(w.value->width() > before.width(), "a label of preferred width grows with its text");
        else
            QCOMPARE(w.value->geometry(), before);
    }

    // The label's text alone is spared: a sibling hidden or shown, or a text
    // set the usual way, still lays the row out.
    void otherChangesStillLayTheRowOut()
    {
        RowWindow w(true, Width::IgnoredHint);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const int wide = w.value->width();

        QVERIFY(w.requestsFor([&] { w.caption->hide(); }) > 0);
        QCOMPARE(w.value->width(), wide + 80 + w.row->layout()->spacing());
        QVERIFY(w.requestsFor([&] { w.caption->show(); }) > 0);
        QCOMPARE(w.value->width(), wide);
        QVERIFY(w.requestsFor([&] { w.value->setText(QStringLiteral("9")); }) > 0);
    }
};

QTEST_MAIN(TestSteadyRowLayout)
#include "tst_steadyrowlayout.moc"
