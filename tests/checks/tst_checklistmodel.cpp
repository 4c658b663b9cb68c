// The check list's announcements: a changed verdict repaints its row at
// once; evidence that only moved on to a newer line waits for an announcing
// judgement and then repaints its stamp cell alone, and nothing unchanged
// is announced. What the model gives is always the newest.
#include "checks/window/CheckListModel.h"
#include "sessionlog/model/LogText.h"

#include <QSignalSpy>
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
        QTest::newRow("reason, waiting") << Change::Reason << false << QStringList{row} << QStringList();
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

    // A verdict that changes while a moved stamp waits announces the whole
    // row, which carries the stamp: nothing is left waiting.
    void verdictTakesAWaitingStampAlong()
    {
        CheckListModel model;
        QList<Checks::Result> results = threeChecks();
        model.setResults(results);
        QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
        apply(results[2], Change::EvidenceLine);
        model.setResults(results, false);
        apply(results[2], Change::State);
        model.setResults(results, false);
        apply(results[0], Change::EvidenceStamp);
        model.setResults(results, true);
        QCOMPARE(announced(spy), (QStringList{QStringLiteral("2:0-%1").arg(CheckListModel::ColumnCount - 1),
                                              QStringLiteral("0:%1-%1").arg(CheckListModel::StampColumn)}));
    }
};

QTEST_MAIN(TestCheckListModel)
#include "tst_checklistmodel.moc"
