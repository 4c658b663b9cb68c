// The calibration page's plain functions: source names, the source list,
// the dashboard controls a source is read from, the row table, the cell rule,
// the lines and bytes of a table file and the name proposed for it.

#include "calibration/model/CalibrationExport.h"
#include "calibration/model/CalibrationModel.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

using namespace CalibrationModel;
using namespace CalibrationExport;

namespace {

// Returns the 28 source names in the order the source list is expected to keep them. That is the
// two kinds of inputs 0 to 7 (16 names), then the two kinds of sensors 0 to 5 (12 names). IN sorts
// before LLS, and within one number the analog word comes before the frequency word, and the level
// word before the frequency word.
QStringList allSourceNamesInOrder()
{
    QStringList names;
    for (int n = 0; n <= 7; ++n) {
        names << QStringLiteral("IN%1 (аналоговый)").arg(n);
        names << QStringLiteral("IN%1 (частотный)").arg(n);
    }
    for (int n = 0; n <= 5; ++n) {
        names << QStringLiteral("LLS%1 (уровень)").arg(n);
        names << QStringLiteral("LLS%1 (частота)").arg(n);
    }
    return names;
}

// Reads a file from the calibration folder under PROBEX_TEST_DATA. When the file cannot be opened
// it returns a marker that names the file, so a byte comparison against it fails and the failure
// shows which file was not found.
QByteArray readFixture(const QString &name)
{
    QFile f(QStringLiteral(PROBEX_TEST_DATA "/calibration/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing fixture ") + name.toUtf8() + '>';
    return f.readAll();
}

} // namespace

// Tests the calibration page's pure functions and small value types without any widgets: source
// naming, the source list, dashboard controls, the row table, the cell formatter, the table-file
// lines and bytes, and the proposed file name.
class TestCalibrationModel : public QObject
{
    Q_OBJECT

private slots:
    // Sets a known default locale for the whole run. Tests that switch it save and restore it
    // themselves, so every later test starts from this one.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void sourceName_data();
    void sourceName();
    void sourceList_sortsTheFeedsNames_data();
    void sourceList_sortsTheFeedsNames();
    void sourceList_ignoresCaseForOrderAndDuplicates();
    void dashboardControl_data();
    void dashboardControl();
    void offeredSources_skipOtherColumnsChoices();
    void rowTable_numbersShownRowsWithoutGaps();
    void timeText_data();
    void timeText();
    void datToStr_data();
    void datToStr();
    void fileLines_workedExample();
    void fileLines_edges();
    void dateTimeLine_data();
    void dateTimeLine();
    void proposedFileName_data();
    void proposedFileName();
};

// Each row pairs an input index and a kind code with the expected name. A, F, Y and Z each give a
// name; any other code gives an empty name. That includes the discrete D, lower-case letters and
// an empty kind. Only the first character of the kind decides, so "Ay" reads as A.
void TestCalibrationModel::sourceName_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("analog input") << "3" << "A" << "IN3 (аналоговый)";
    QTest::newRow("frequency input") << "7" << "F" << "IN7 (частотный)";
    QTest::newRow("sensor level") << "0" << "Y" << "LLS0 (уровень)";
    QTest::newRow("sensor frequency") << "5" << "Z" << "LLS5 (частота)";
    QTest::newRow("first character decides") << "1" << "Ay" << "IN1 (аналоговый)";
    QTest::newRow("discrete input kind") << "2" << "D" << "";
    QTest::newRow("lower-case code") << "2" << "a" << "";
    QTest::newRow("empty kind") << "2" << "" << "";
}

void TestCalibrationModel::sourceName()
{
    QFETCH(QString, index);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QCOMPARE(CalibrationModel::sourceName(index, kind), name);
}

// The same source list is built under three default locales. The expected order is identical in
// each, which shows the list's order does not follow the default locale.
void TestCalibrationModel::sourceList_sortsTheFeedsNames_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("russian") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("english") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("c") << QLocale::c();
}

void TestCalibrationModel::sourceList_sortsTheFeedsNames()
{
    QFETCH(QLocale, locale);
    // A default-constructed QLocale takes the current default, so this keeps the locale to put
    // back after the list is filled.
    const QLocale saved;
    QLocale::setDefault(locale);

    const QStringList expected = allSourceNamesInOrder();
    // Each of the 28 names is fed twice in random order. add must accept only the first copy, so
    // exactly 28 calls return true, whatever the order.
    QStringList shuffled = expected + expected; // every name fed twice
    // A fixed seed makes the shuffle, and so any failure, repeat on every run.
    QRandomGenerator random(20261214);
    std::shuffle(shuffled.begin(), shuffled.end(), random);

    SourceList list;
    int added = 0;
    for (const QString &name : std::as_const(shuffled))
        added += list.add(name) ? 1 : 0;
    // The locale is put back before the comparisons. A failing QCOMPARE returns at once and would
    // otherwise leave the changed locale to later tests.
    QLocale::setDefault(saved);

    QCOMPARE(added, int(expected.size()));
    QCOMPARE(list.names(), expected);
}

// The list treats names that differ only in letter case as one name, both for refusing duplicates
// and for ordering. The first spelling added is the one kept. After clear, a spelling refused
// earlier is accepted again.
void TestCalibrationModel::sourceList_ignoresCaseForOrderAndDuplicates()
{
    SourceList list;
    QVERIFY(list.add(QStringLiteral("LLS0 (уровень)")));
    QVERIFY(!list.add(QStringLiteral("lls0 (УРОВЕНЬ)")));
    QVERIFY(list.add(QStringLiteral("abc")));
    QVERIFY(list.add(QStringLiteral("ABD")));
    QVERIFY(list.add(QStringLiteral("Abb")));
    QVERIFY(!list.add(QStringLiteral("ABC")));
    // By code points "ABD" and "Abb" would come before "abc".
    QCOMPARE(list.names(), (QStringList{"Abb", "abc", "ABD", "LLS0 (уровень)"}));

    list.clear();
    QVERIFY(list.names().isEmpty());
    QVERIFY(list.add(QStringLiteral("lls0 (УРОВЕНЬ)")));
}

// Each IN name maps to LL_I plus its number for both kinds. An LLS name maps to LL_LS plus its
// number and Y for level or Z for frequency. The mapping goes by the first seven characters, so an
// unknown word after "IN2 (" still maps. Numbers beyond 7 or 5, a lower-case prefix, the
// placeholder item, a name shorter than seven characters and an empty name all give an empty
// control name.
void TestCalibrationModel::dashboardControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    for (int n = 0; n <= 7; ++n) {
        const QByteArray row = QByteArray::number(n);
        QTest::newRow("analog " + row) << QStringLiteral("IN%1 (аналоговый)").arg(n) << QStringLiteral("LL_I%1").arg(n);
        QTest::newRow("frequency " + row) << QStringLiteral("IN%1 (частотный)").arg(n) << QStringLiteral("LL_I%1").arg(n);
    }
    for (int n = 0; n <= 5; ++n) {
        const QByteArray row = QByteArray::number(n);
        QTest::newRow("level " + row) << QStringLiteral("LLS%1 (уровень)").arg(n) << QStringLiteral("LL_LS%1Y").arg(n);
        QTest::newRow("sensor frequency " + row) << QStringLiteral("LLS%1 (частота)").arg(n) << QStringLiteral("LL_LS%1Z").arg(n);
    }
    QTest::newRow("seven characters decide") << "IN2 (анекдот)" << "LL_I2";
    QTest::newRow("input 8") << "IN8 (аналоговый)" << "";
    QTest::newRow("sensor 6") << "LLS6 (уровень)" << "";
    QTest::newRow("letter case counts") << "in2 (аналоговый)" << "";
    QTest::newRow("selector item 0") << "выбрать" << "";
    QTest::newRow("shorter than seven") << "IN2 (" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCalibrationModel::dashboardControl()
{
    QFETCH(QString, name);
    QFETCH(QString, control);
    QCOMPARE(dashboardControlFor(name), control);
}

// offeredSources puts the placeholder first, then every source that no entry in the choices list
// has taken. Placeholder entries in the choices take nothing. The match is exact text, so a choice
// that differs in case hides nothing. With no sources the result is the placeholder alone.
void TestCalibrationModel::offeredSources_skipOtherColumnsChoices()
{
    const QStringList sources{"IN0 (аналоговый)", "IN1 (частотный)", "LLS0 (уровень)"};
    QCOMPARE(offeredSources(sources, {"выбрать", "IN1 (частотный)", "выбрать"}),
             (QStringList{"выбрать", "IN0 (аналоговый)", "LLS0 (уровень)"}));
    // Exact comparison: another letter case is another text.
    QCOMPARE(offeredSources(sources, {"in0 (аналоговый)"}),
             (QStringList{"выбрать", "IN0 (аналоговый)", "IN1 (частотный)", "LLS0 (уровень)"}));
    QCOMPARE(offeredSources({}, {"IN0 (аналоговый)"}), QStringList{"выбрать"});
}

// Rows are added at indexes 0, 1, 2, ... and stay in the table when hidden. hide succeeds once per
// valid index and fails for an index already hidden or out of range. numberOf gives a shown row's
// 1-based number and 0 for a hidden one. After hiding index 1, indexes 0, 2 and 3 are numbered 1,
// 2 and 3. clear starts the indexes again at 0.
void TestCalibrationModel::rowTable_numbersShownRowsWithoutGaps()
{
    RowTable table;
    QCOMPARE(table.add("14:00:01", "100", "10"), 0);
    QCOMPARE(table.add("14:00:02", "200", "20"), 1);
    QCOMPARE(table.add("14:00:03", "300", "30"), 2);
    QCOMPARE(table.shownCount(), 3);

    QVERIFY(table.hide(1));
    QVERIFY(!table.hide(1));
    QVERIFY(!table.hide(3));
    QVERIFY(!table.hide(-1));
    QCOMPARE(table.size(), 3); // the hidden row stays in the table
    QCOMPARE(table.shownCount(), 2);
    QCOMPARE(table.numberOf(0), 1);
    QCOMPARE(table.numberOf(1), 0);
    QCOMPARE(table.numberOf(2), 2);

    // A row may have no time and no value, only a level. It still takes the next index, 3, and the
    // next shown number, 3.
    QCOMPARE(table.add("", "", "40"), 3);
    const QVector<TableRow> rows = table.shownRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).number, QStringLiteral("1"));
    QCOMPARE(rows.at(1).number, QStringLiteral("2"));
    QCOMPARE(rows.at(1).value, QStringLiteral("300"));
    QCOMPARE(rows.at(2).number, QStringLiteral("3"));
    QCOMPARE(rows.at(2).level, QStringLiteral("40"));
    QVERIFY(rows.at(2).time.isEmpty());

    table.clear();
    QCOMPARE(table.size(), 0);
    QCOMPARE(table.add("", "", "1"), 0);
}

// Times are always written in 24-hour form as hours, minutes and seconds with the default locale's
// time separator. Milliseconds are dropped: 23:59:59.999 gives 23:59:59. The English row stays
// 21:07:03 rather than an AM/PM form, and the Finnish row uses its period separator.
void TestCalibrationModel::timeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    QTest::newRow("afternoon") << ru << QTime(14, 5, 9) << "14:05:09";
    QTest::newRow("midnight") << ru << QTime(0, 0, 0) << "00:00:00";
    QTest::newRow("milliseconds dropped") << ru << QTime(23, 59, 59, 999) << "23:59:59";
    // Twenty-four hours even where the locale shows AM and PM.
    QTest::newRow("english evening") << QLocale(QLocale::English, QLocale::UnitedStates) << QTime(21, 7, 3) << "21:07:03";
    QTest::newRow("finnish separator") << QLocale(QLocale::Finnish, QLocale::Finland) << QTime(8, 30, 0) << "08.30.00";
}

// The locale is switched only around the call and put back before comparing, so a failing row
// cannot leak its locale into the next row.
void TestCalibrationModel::timeText()
{
    QFETCH(QLocale, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    const QLocale saved;
    QLocale::setDefault(locale);
    const QString shown = CalibrationModel::timeText(time);
    QLocale::setDefault(saved);
    QCOMPARE(shown, text);
}

// DatToStr fills width-1 characters and ends with a bar. Text shorter than that is centred, with
// the odd blank on the left. "Время" in width 11 has 10 - 5 = 5 blanks: 3 left and 2 right. Text
// of width-1 characters or more is cut to width-1. Width 1 leaves only the bar, and width 0 gives
// an empty cell.
void TestCalibrationModel::datToStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("cell");
    QTest::newRow("even room") << "50" << 11 << "    50    |";
    QTest::newRow("odd room, blank more on the left") << "Время" << 11 << "   Время  |";
    QTest::newRow("number cell") << "№" << 6 << "  №  |";
    QTest::newRow("one short") << "1234567890" << 11 << "1234567890|";
    QTest::newRow("exact width is cut") << "12345678901" << 11 << "1234567890|";
    QTest::newRow("too long is cut") << "123456789012" << 11 << "1234567890|";
    QTest::newRow("empty") << "" << 11 << "          |";
    QTest::newRow("bar inside stays") << "a|b" << 6 << " a|b |";
    QTest::newRow("width one") << "x" << 1 << "|";
    QTest::newRow("width zero") << "x" << 0 << "";
}

void TestCalibrationModel::datToStr()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, cell);
    const QString result = DatToStr(text, width);
    QCOMPARE(result, cell);
    // Whatever the text, the cell's length equals the width, taken as zero when the width is below
    // zero.
    QCOMPARE(int(result.size()), qMax(0, width));
}

// Three rows: a full one, one with only a level, and one whose 12-digit value must be cut to fit
// its cell. Indexes 3 to 11 are the boxed part: header lines, title separator, the three rows and
// the closing separator. Each must be exactly kLineWidth wide. The encoded bytes must match the
// stored file byte for byte.
void TestCalibrationModel::fileLines_workedExample()
{
    const QVector<TableRow> rows{
        {"1", "14:05:09", "1234", "50"},
        {"2", "", "", "60"},
        {"3", "14:06:00", "123456789012", "70"},
    };
    const QStringList lines = fileLines(QStringLiteral("U1"), QStringLiteral("LLS0 (уровень)"), rows,
                                        QString(), QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)));
    for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 11})
        QCOMPARE(lines.at(i).size(), kLineWidth);
    QCOMPARE(lines.last(), QStringLiteral("Комментарии: "));
    QCOMPARE(fileBytes(lines), readFixture(QStringLiteral("lls0-three-rows.txt")));
}

void TestCalibrationModel::fileLines_edges()
{
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 0, 0));
    // No rows: the closing separator follows the title separator at once.
    const QStringList empty = fileLines("-", "IN0 (аналоговый)", {}, "бак 2", when);
    QCOMPARE(empty.size(), 11);
    QCOMPARE(empty.at(0), QStringLiteral("ID устройства: -"));
    QCOMPARE(empty.at(7), QString(39, '-'));
    QCOMPARE(empty.at(8), QString(39, '-'));
    QCOMPARE(empty.at(9), QString());
    QCOMPARE(empty.at(10), QStringLiteral("Комментарии: бак 2"));

    // A long source is cut to 38 characters and "|".
    const QString longSource = QStringLiteral("LLS0 (уровень) очень длинное имя");
    // The source line is boxed like the rows. Its label and name are cut to 38 characters and
    // closed with a bar, as DatToStr does for width 39.
    const QString line5 = fileLines("U1", longSource, {}, {}, when).at(4);
    QCOMPARE(line5, (QStringLiteral("Датчик: ") + longSource).left(38) + '|');

    // Bytes: Windows-1251, CR LF after every line, no byte-order mark.
    const QByteArray bytes = fileBytes({QStringLiteral("ID устройства: U1"), QString()});
    QCOMPARE(bytes, QByteArray("ID \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0: U1\r\n\r\n"));
    // An empty line list encodes to no bytes at all, not to a lone line end.
    QCOMPARE(fileBytes({}), QByteArray());
}

// At exactly midnight only the date is written. One second later the time appears as well.
void TestCalibrationModel::dateTimeLine_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)) << "14.12.2026 14:05:09";
    QTest::newRow("midnight: date alone") << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0)) << "14.12.2026";
    QTest::newRow("one second past") << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1)) << "14.12.2026 00:00:01";
}

void TestCalibrationModel::dateTimeLine()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(dateTimeText(when), text);
    // The second line of the file carries the same text as dateTimeText.
    QCOMPARE(fileLines("U1", "IN0 (аналоговый)", {}, {}, when).at(1), QStringLiteral("Дата и время: ") + text);
}

// The proposed name is the unit ID, the source without blanks and the date, joined by underscores
// and ending in .txt. Blanks are removed. Slashes, backslashes, quotes, control and C1 characters
// each become an underscore. So "../x" keeps its dots but can no longer climb, giving ".._x".
void TestCalibrationModel::proposedFileName_data()
{
    QTest::addColumn<QString>("unitId");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    const QDate day(2026, 12, 14);
    QTest::newRow("worked example") << "U1" << "LLS0 (уровень)" << day << "U1_LLS0(уровень)_14-12-26.txt";
    QTest::newRow("before the unit ID is known") << "-" << "IN3 (частотный)" << day << "-_IN3(частотный)_14-12-26.txt";
    QTest::newRow("blanks in the ID") << " U 1 " << "IN0 (аналоговый)" << QDate(2005, 1, 2) << "U1_IN0(аналоговый)_02-01-05.txt";
    QTest::newRow("hostile ID climbing up") << "../x" << "LLS0 (уровень)" << day << ".._x_LLS0(уровень)_14-12-26.txt";
    QTest::newRow("backslash and control") << "a\\b\x01" << "LLS0 (уровень)" << day << "a_b__LLS0(уровень)_14-12-26.txt";
    QTest::newRow("separator in source") << "U1" << "IN/0" << day << "U1_IN_0_14-12-26.txt";
    // The name is cut to 255 UTF-8 bytes. The tail "_LLS0(уровень)" takes 6 + 14 + 1 = 21 bytes
    // (the Cyrillic letters take two each), and the underscore, the eight-character date and
    // ".txt" add 13. That makes 34, leaving 221 bytes for the A's.
    QTest::newRow("3000-character ID cut to 255 bytes") << QString(3000, 'A') << "LLS0 (уровень)" << day
                                                        << QString(221, 'A') + "_LLS0(уровень)_14-12-26.txt";
    // The quote, x, quote, blank, quote, y, C1 sequence becomes "_x__y_": each quote and the C1
    // character turn into an underscore and the blank is dropped.
    QTest::newRow("quotes and C1 in the ID") << QString("\"x\" \"y") + QChar(0x98) << "LLS0 (уровень)" << day
                                             << "_x__y__LLS0(уровень)_14-12-26.txt";
}

void TestCalibrationModel::proposedFileName()
{
    QFETCH(QString, unitId);
    QFETCH(QString, source);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    const QString proposed = CalibrationExport::proposedFileName(unitId, source, date);
    QCOMPARE(proposed, name);
    // The proposal must be a bare file name: QFileInfo finds no folder part in it.
    QCOMPARE(QFileInfo(proposed).fileName(), proposed);
}

// GUI-less main: these tests build no widgets.
QTEST_GUILESS_MAIN(TestCalibrationModel)
#include "tst_calibration_model.moc"
