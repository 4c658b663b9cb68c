// The check list's announcements: a changed state repaints its row at
// once; a changed reason or evidence that only moved on to a newer line
// waits for an announcing judgement and then repaints its own cell alone,
// and nothing unchanged is announced. What the model gives is always the
// newest.
#include "checks/window/CheckListModel.h"
#include "checks/window/PaintedAreaDelegate.h"
#include "sessionlog/model/LogText.h"

#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

namespace {

using State = Checks::State;

const QTime kStamp(8, 0, 0);

QList<Checks::Result> threeChecks()
{
    QList<Checks::Result> results;
    for (int i = 0; i < 3; ++i) {
        Checks::Result result;
        result.id = QStringLiteral("check.%1").arg(i);
        result.title = QStringLiteral("Проверка %1").arg(i);
        result.state = State::Warn;
        result.reason = QStringLiteral("причина %1").arg(i);
        result.evidence = {10 + i, kStamp.addSecs(i), QStringLiteral(">ML=%1").arg(i)};
        results << result;
    }
    return results;
}

// "row:first-last" for each dataChanged, in order.
QStringList announced(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy) {
        const auto from = args.at(0).value<QModelIndex>();
        const auto to = args.at(1).value<QModelIndex>();
        out << QStringLiteral("%1:%2-%3").arg(from.row()).arg(from.column()).arg(to.column());
    }
    return out;
}

enum class Change { Nothing, EvidenceLine, EvidenceStamp, Reason, State };

void apply(Checks::Result &result, Change change)
{
    switch (change) {
    case Change::Nothing: break;
    case Change::EvidenceLine: result.evidence.line += 5; break;
    case Change::EvidenceStamp: result.evidence.stamp = result.evidence.stamp.addMSecs(20); break;
    case Change::Reason: result.reason += QStringLiteral("!"); break;
    case Change::State: result.state = State::Fail; break;
    }
}

// The check window's delegate, noting each cell it paints as "row:column".
class NotingDelegate : public PaintedAreaDelegate
{
public:
    using PaintedAreaDelegate::PaintedAreaDelegate;
    mutable QStringList painted;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (inPaintedArea(painter, option.rect))
            painted << QStringLiteral("%1:%2").arg(index.row()).arg(index.column());
        PaintedAreaDelegate::paint(painter, option, index);
    }
};

// What the window shows of `widget` now, as the screen has it.
QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestCheckListModel : public QObject
{
    Q_OBJECT

private slots:
    void announcements_data()
    {
        const QString stamp = QStringLiteral("1:%1-%1").arg(CheckListModel::StampColumn);
        const QString row = QStringLiteral("1:0-%1").arg(CheckListModel::ColumnCount - 1);
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QStringList>("first");  // announced by the changing judgement
        QTest::addColumn<QStringList>("second"); // by the next, announcing one, with nothing new
        QTest::newRow("nothing") << Change::Nothing << true << QStringList() << QStringList();
        QTest::newRow("line, announcing") << Change::EvidenceLine << true << QStringList{stamp} << QStringList();
        QTest::newRow("line, waiting") << Change::EvidenceLine << false << QStringList() << QStringList{stamp};
        QTest::newRow("stamp, waiting") << Change::EvidenceStamp << false << QStringList() << QStringList{stamp};
        const QString reason = QStringLiteral("1:%1-%1").arg(CheckListModel::ReasonColumn);
        QTest::newRow("reason, announcing") << Change::Reason << true << QStringList{reason} << QStringList();
        QTest::newRow("reason, waiting") << Change::Reason << false << QStringList() << QStringList{reason};
        QTest::newRow("state, waiting") << Change::State << false << QStringList{row} << QStringList();
        QTest::newRow("state, announcing") << Change::State << true << QStringList{row} << QStringList();
    }

    void announcements()
    {
        QFETCH(Change, change);
        QFETCH(bool, announce);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        CheckListModel model;
        QList<Checks::Result> results = threeChecks();
        model.setResults(results);
        QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);

        apply(results[1], change);
        model.setResults(results, announce);
        QCOMPARE(announced(spy), first);
        // The model gives the newest whether it was announced or not.
        const QModelIndex stampCell = model.index(1, CheckListModel::StampColumn);
        QCOMPARE(stampCell.data().toString(), LogText::stamp(results.at(1).evidence.stamp));
        QCOMPARE(model.index(1, 0).data(CheckListModel::LineRole).toLongLong(), results.at(1).evidence.line);
        QCOMPARE(model.index(1, CheckListModel::ReasonColumn).data().toString(), results.at(1).reason);

        spy.clear();
        model.setResults(results, true);
        QCOMPARE(announced(spy), second);
        spy.clear();
        model.setResults(results, true);
        QCOMPARE(announced(spy), QStringList());
    }

    // A state that changes while a moved stamp and a changed reason wait
    // announces the whole row, which carries both: nothing is left waiting.
    void stateTakesWaitingCellsAlong()
    {
        CheckListModel model;
        QList<Checks::Result> results = threeChecks();
        model.setResults(results);
        QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
        apply(results[2], Change::EvidenceLine);
        model.setResults(results, false);
        apply(results[2], Change::Reason);
        model.setResults(results, false);
        apply(results[2], Change::State);
        model.setResults(results, false);
        apply(results[0], Change::EvidenceStamp);
        model.setResults(results, true);
        QCOMPARE(announced(spy), (QStringList{QStringLiteral("2:0-%1").arg(CheckListModel::ColumnCount - 1),
                                              QStringLiteral("0:%1-%1").arg(CheckListModel::StampColumn)}));
    }

    // A stamp that moved on or a reason that changed repaints its own cell
    // and no other of its row; a changed state repaints its whole row. What the screen shows after
    // such partial repaints is what a full painting shows.
    void repaintsOnlyTheCellsThatChanged_data()
    {
        const QString stamp = QString::number(CheckListModel::StampColumn);
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("painted");
        QTest::newRow("stamp") << Change::EvidenceStamp << QStringList{QStringLiteral("1:") + stamp};
        QTest::newRow("line") << Change::EvidenceLine << QStringList{QStringLiteral("1:") + stamp};
        QStringList row;
        for (int column = 0; column < CheckListModel::ColumnCount; ++column)
            row << QStringLiteral("1:%1").arg(column);
        QTest::newRow("reason") << Change::Reason << QStringList{QStringLiteral("1:%1").arg(CheckListModel::ReasonColumn)};
        QTest::newRow("state") << Change::State << row;
    }

    void repaintsOnlyTheCellsThatChanged()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, painted);
        CheckListModel model;
        QList<Checks::Result> results = threeChecks();
        model.setResults(results);
        QTreeView view;
        view.setModel(&model);
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.setAlternatingRowColors(true);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.header()->setStretchLastSection(false);
        view.header()->setSectionResizeMode(CheckListModel::ReasonColumn, QHeaderView::Stretch);
        auto *delegate = new NotingDelegate(&view);
        view.setItemDelegate(delegate);
        view.resize(700, 200);
        // The changing row selected: its cells are painted highlighted.
        view.setCurrentIndex(model.index(1, 0));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(!delegate->painted.isEmpty());
        QTest::qWait(50);

        delegate->painted.clear();
        apply(results[1], change);
        model.setResults(results, true);
        QTRY_VERIFY(!delegate->painted.isEmpty());
        QTest::qWait(50);
        QCOMPARE(delegate->painted, painted);

        QWidget *cells = view.viewport();
        const QImage shown = onScreen(cells);
        const QImage full = cells->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), full.size());
        QVERIFY(shown == full);
    }
};

QTEST_MAIN(TestCheckListModel)
#include "tst_checklistmodel.moc"
