// The calibration curve's plain model: which rows of a table warn and why,
// whether a source had settled before a save, and the X/Y pairs written as
// CSV and XML.

#include "calibration/model/CalibrationCurve.h"
#include "calibration/model/CalibrationExport.h"

#include <QLocale>
#include <QTest>
#include <QXmlStreamReader>

using namespace CalibrationCurve;

namespace {

// "reading/level", with a trailing "!" when the source had not settled.
QVector<Row> rowsOf(const QStringList &texts)
{
    // Splits each text at its first '/', with the reading before it and the level after it; a
    // trailing '!' is removed first and marks the row unsettled, so "150/20!" gives reading 150,
    // level 20, unsettled, while "/20" leaves the reading empty.
    QVector<Row> rows;
    for (QString text : texts) {
        Row row;
        if (text.endsWith(QLatin1Char('!'))) {
            row.unsettled = true;
            text.chop(1);
        }
        row.reading = text.section(QLatin1Char('/'), 0, 0);
        // section(…, 1) takes everything from the second field to the end, so a level that
        // contains '/' keeps it.
        row.level = text.section(QLatin1Char('/'), 1);
        rows.append(row);
    }
    return rows;
}

// Ties each warning flag to the short name the data rows use and to a fragment its tooltip must
// contain; warnings() requires each fragment to appear exactly when its flag is set.
const struct
{
    Warning warning;
    const char *name;
    const char *says; // a fragment of the tooltip sentence, UTF-8
} kWarnings[] = {
    {NoNumber, "no number", "Точки нет на графике"},
    {NotRising, "not rising", "кривая должна расти"},
    {RepeatedReading, "same reading", "такое же, как"},
    {RepeatedLevel, "same level", "такой же, как"},
    {Unsettled, "unsettled", "датчик не успокоился"},
};

// Joins the names of the set flags with '+' in the table's order, so expected strings must follow
// that order ("not rising+same reading", never the reverse); with no flags set it returns an empty
// string.
QString warningNames(unsigned warnings)
{
    QStringList names;
    for (const auto &w : kWarnings) {
        if (warnings & w.warning)
            names << QLatin1String(w.name);
    }
    return names.join(QLatin1Char('+'));
}

// Row 3 has no reading and row 5 holds a text that is no number; the CSV and XML tests expect both
// to be left out, which leaves three pairs.
QVector<CalibrationModel::TableRow> smallTable()
{
    return {
        {"1", "14:00:00", "100", "0"},
        {"2", "14:00:10", "250.5", "10"},
        {"3", "", "", "15"}, // saved before a reading came: no pair
        {"4", "14:00:30", "400,25", "20"},
        {"5", "14:00:40", "замкнут", "25"},
    };
}

} // namespace

class TestCalibrationCurve : public QObject
{
    Q_OBJECT

private slots:
    // The C locale is the default, so number parsing and the numbers in tooltips do not depend on
    // the machine; csv_data passes its locales explicitly.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void warnings_data();
    void warnings();
    void warningText_namesTheOtherRows();
    void points_skipRowsWithoutNumbers();
    void settleWatch_data();
    void settleWatch();
    void spread_data();
    void spread();
    void portionWarnings();
    void csv_data();
    void csv();
    void xml_bytes();
    void xml_escapesTheCommentAndParsesBack();
    void xyProposedFileName_followsTheFixedWidthName();
};

void TestCalibrationCurve::warnings_data()
{
    // The two columns run in parallel: expected[i] names the warnings of rows[i].
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expected"); // per row, the warnings by name

    QTest::newRow("rising") << QStringList{"100/10", "150/20", "210/30"} << QStringList{"", "", ""};
    QTest::newRow("draining: both fall") << QStringList{"210/30", "150/20", "100/10"}
                                         << QStringList{"", "", ""};
    QTest::newRow("reading falls while level grows")
        << QStringList{"100/10", "150/20", "140/30", "200/40"}
        << QStringList{"", "", "not rising", ""};
    QTest::newRow("reading grows while level falls")
        << QStringList{"300/30", "320/20"} << QStringList{"", "not rising"};
    // All three rows read 100, so each shares its reading with another row; rows 2 and 3 also have
    // a higher level without a higher reading, while row 1 has no row before it and is only a
    // repeat.
    QTest::newRow("flat") << QStringList{"100/10", "100/20", "100/30"}
                          << QStringList{"same reading", "not rising+same reading",
                                         "not rising+same reading"};
    // Rows 2 and 4 both read 150 with a row between them, so repeats are found across the whole
    // table; only row 4 is not rising, because it follows 200.
    QTest::newRow("repeated reading, rows apart")
        << QStringList{"100/10", "150/20", "200/30", "150/40"}
        << QStringList{"", "same reading", "", "not rising+same reading"};
    QTest::newRow("repeated level") << QStringList{"100/10", "150/20", "200/20"}
                                    << QStringList{"", "same level", "same level"};
    // Equal readings and equal levels give both repeat warnings on both rows but no "not rising",
    // so an equal level does not count as a rise.
    QTest::newRow("row saved twice") << QStringList{"100/10", "100/10"}
                                     << QStringList{"same reading+same level", "same reading+same level"};
    QTest::newRow("unsettled source") << QStringList{"100/10", "150/20!", "200/30"}
                                      << QStringList{"", "unsettled", ""};
    // Row 2 has no reading, so row 3 (150) is compared with row 1 (100) and counts as rising.
    QTest::newRow("no reading: next row compares with the one before")
        << QStringList{"100/10", "/20", "150/30"} << QStringList{"", "no number", ""};
    QTest::newRow("not a number") << QStringList{"замкнут/10", "150/20"}
                                  << QStringList{"no number", ""};
    // 3,5 and 3.5 parse to the same number, so they repeat, and the second row's higher level with
    // an equal reading is not rising.
    QTest::newRow("comma and point are the same number")
        << QStringList{"3,5/10", "3.5/20"}
        << QStringList{"same reading", "not rising+same reading"};
    QTest::newRow("decimals rising") << QStringList{"3,25/10", "3.5/20", "4/30"}
                                     << QStringList{"", "", ""};
}

void TestCalibrationCurve::warnings()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    Model model;
    model.setRows(rowsOf(rows));
    QCOMPARE(model.rowCount(), rows.size());
    QStringList found;
    for (int i = 0; i < model.rowCount(); ++i)
        found << warningNames(model.check(i).warnings);
    QCOMPARE(found, expected);

    // Saving the rows one by one, and deleting any one of them, gives what
    // a fresh look at the resulting table gives.
    const QVector<Row> all = rowsOf(rows);
    // Two models agree when their row counts, points, and every row's warning text and flags are
    // equal.
    const auto sameAs = [](const Model &a, const Model &b) {
        if (a.rowCount() != b.rowCount() || a.points() != b.points())
            return false;
        for (int i = 0; i < a.rowCount(); ++i) {
            if (a.warningText(i) != b.warningText(i) || a.check(i).warnings != b.check(i).warnings)
                return false;
        }
        return true;
    };
    Model saved;
    QVector<Row> prefix;
    for (const Row &row : all) {
        // A copy taken before the append, used to see which earlier rows had their text changed by
        // it.
        const Model before = saved;
        // Builds the model one append at a time and compares it after each append with a model
        // built by setRows from the same prefix; append's result must list every earlier row whose
        // text changed, for example row 0 when "100/10" is appended a second time.
        const QVector<int> changed = saved.append(row);
        prefix.append(row);
        Model fresh;
        fresh.setRows(prefix);
        QVERIFY(sameAs(saved, fresh));
        for (int i = 0; i + 1 < saved.rowCount(); ++i) {
            const bool differs = saved.warningText(i) != before.warningText(i);
            QVERIFY2(!differs || changed.contains(i), qPrintable(QStringLiteral("row %1 not reported").arg(i + 1)));
        }
    }
    // Removing any single row must give the same model as building from the remaining rows, so
    // remove() has to recompute the rows that referred to the removed one.
    for (int gone = 0; gone < all.size(); ++gone) {
        Model deleted = model;
        deleted.remove(gone);
        QVector<Row> rest = all;
        rest.remove(gone);
        Model fresh;
        fresh.setRows(rest);
        QVERIFY2(sameAs(deleted, fresh), qPrintable(QStringLiteral("without row %1").arg(gone + 1)));
    }

    // Every warning says itself in the row's tooltip; a good row has none.
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString text = model.warningText(i);
        // The text is empty exactly when hasWarnings is false.
        QCOMPARE(text.isEmpty(), !model.hasWarnings(i));
        for (const auto &w : kWarnings) {
            const bool says = text.contains(QString::fromUtf8(w.says));
            QVERIFY2(says == bool(model.check(i).warnings & w.warning),
                     qPrintable(QStringLiteral("row %1 (%2): %3").arg(i + 1).arg(w.name, text)));
        }
    }
}

void TestCalibrationCurve::warningText_namesTheOtherRows()
{
    Model model;
    model.setRows(rowsOf({"100/10", "150/20", "200/30", "150/40", "/50"}));
    // Indices are zero-based but the texts count rows from one: warningText(1) is row 2, and it
    // names row 4.
    QCOMPARE(model.warningText(1), QStringLiteral("Показание 150 такое же, как в строке 4."));
    QCOMPARE(model.warningText(3),
             QStringLiteral("Уровень больше, чем в строке 3, а показание не больше (200 → 150): "
                            "кривая должна расти.\n"
                            "Показание 150 такое же, как в строке 2."));
    QVERIFY(model.warningText(4).startsWith(QStringLiteral("Нет показания")));
    QVERIFY(model.warningText(0).isEmpty());
    // Index 5 is past the five rows and gives an empty text rather than failing.
    QVERIFY(model.warningText(5).isEmpty()); // no such row

    // A long run of equal levels names a few rows and counts the rest.
    QStringList same;
    // Nine rows all at level 7 with readings 100 to 108: row 1 names rows 2 to 6 and counts the
    // other three (rows 7, 8 and 9).
    for (int i = 0; i < 9; ++i)
        same << QStringLiteral("%1/7").arg(100 + i);
    model.setRows(rowsOf(same));
    QCOMPARE(model.warningText(0), QStringLiteral("Уровень 7 такой же, как в строках 2, 3, 4, 5, 6 и ещё 3."));
}

void TestCalibrationCurve::points_skipRowsWithoutNumbers()
{
    Model model;
    model.setRows(rowsOf({"100/10", "/20", "3,5/30", "abc/40", "200/50"}));
    // "/20" and "abc/40" yield no point; pointRows maps each point back to its row index, here 0,
    // 2 and 4.
    QCOMPARE(model.points(), (QVector<QPointF>{{100, 10}, {3.5, 30}, {200, 50}}));
    QCOMPARE(model.pointRows(), (QVector<int>{0, 2, 4}));
    model.clear();
    QVERIFY(model.points().isEmpty());
    QCOMPARE(model.rowCount(), 0);
}

void TestCalibrationCurve::settleWatch_data()
{
    // Events at milliseconds after 14:05:00: "v@ms" a reading, "R:v" a new
    // source showing v; the save is judged at `saveMs`.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("saveMs");
    QTest::addColumn<bool>("unsettled");
    QTest::addColumn<QString>("text"); // a part of the tooltip
    QTest::newRow("steady") << QStringList{"R:100", "100@0", "100@1000"} << 3000 << false << "";
    QTest::newRow("reported once, unchanged since") << QStringList{"R:", "512@2900"} << 3000 << false << "";
    QTest::newRow("new source's first text then the same reading")
        << QStringList{"R:512", "512@2500"} << 3000 << false << "";
    QTest::newRow("jitter of 2 counts") << QStringList{"R:100", "102@2500", "100@2800"} << 3000 << false << "";
    // A change of 2 counts passes, but 103 against 100 at 1.5 s before the save is flagged, and
    // the text gives the size, both values and the time.
    QTest::newRow("3 counts within 2 s") << QStringList{"R:100", "103@1500"} << 3000 << true
                                         << "изменилось на 3 (100 → 103) за 1.5 с до сохранения";
    // A move 2 s before the save is not flagged while one 1.5 s before it is, so the rows put the
    // watched span between those two.
    QTest::newRow("moved 2 s before the save") << QStringList{"R:100", "140@1000"} << 3000 << false << "";
    // The last change, at 3000 ms, is 6 s before the save at 9000 ms, so the save counts as
    // settled.
    QTest::newRow("moved while the level was held, long before the save")
        << QStringList{"R:100", "140@1000", "150@3000"} << 9000 << false << "";
    // The range seen so far is 0 to 3000, so 1 % is 30: a final move of 25 passes and one of 40 is
    // flagged, with the 30 stated in the text.
    QTest::newRow("within 1 % of the range so far")
        << QStringList{"R:0", "1000@0", "2000@100", "3000@200", "3025@9000"} << 10000 << false << "";
    QTest::newRow("over 1 % of the range so far")
        << QStringList{"R:0", "1000@0", "2000@100", "3000@200", "3040@9000"} << 10000 << true
        << "обычный разброс не больше 30";
    // A text that is no number counts as a change whenever it differs; no count threshold applies.
    QTest::newRow("a text that is no number changed")
        << QStringList{"R:100", "замкнут@2500"} << 3000 << true << "(100 → замкнут)";
    // R:7 after the change at 2500 ms starts a new source, so the earlier change is forgotten and
    // the save counts as settled.
    QTest::newRow("restart forgets the old source") << QStringList{"R:1", "200@2500", "R:7"} << 3000 << false << "";
}

void TestCalibrationCurve::settleWatch()
{
    QFETCH(QStringList, events);
    QFETCH(int, saveMs);
    QFETCH(bool, unsettled);
    QFETCH(QString, text);
    const QDateTime start(QDate(2026, 12, 14), QTime(14, 5, 0));
    SettleWatch watch;
    // "R:v" calls restart with v (empty for "R:"), and "v@ms" calls reading with v at the start
    // time plus ms, so "3040@9000" is reading 3040 at 14:05:09.
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("R:"))) {
            watch.restart(event.mid(2));
            continue;
        }
        watch.reading(event.section(QLatin1Char('@'), 0, 0),
                      start.addMSecs(event.section(QLatin1Char('@'), 1).toInt()));
    }
    const SettleWatch::Verdict verdict = watch.judge(start.addMSecs(saveMs));
    QCOMPARE(verdict.unsettled, unsettled);
    // An empty expected fragment is contained in any text, so for settled rows only the check that
    // the text is empty really applies.
    QVERIFY2(verdict.text.contains(text), qPrintable(verdict.text));
    QCOMPARE(verdict.text.isEmpty(), !unsettled);
}

void TestCalibrationCurve::spread_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("atMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << QStringList{"R:"} << 0 << "";
    QTest::newRow("one value") << QStringList{"R:512"} << 5000 << "Разброс показания за 30 с: 0 (512…512), без изменений";
    // 500, 504 and 501 give a spread of 4 from 500 to 504; the last change, at 9 s, is 1.0 s
    // before 10 s, and the text asks the user to wait.
    QTest::newRow("moving") << QStringList{"R:500", "504@4000", "501@9000"} << 10000
                            << "Разброс показания за 30 с: 4 (500…504), изменилось 1.0 с назад — подождите";
    // The last change, at 5 s, is 5.0 s before 10 s, and the text reports that time with no
    // change.
    QTest::newRow("quiet") << QStringList{"R:500", "504@4000", "503@5000"} << 10000
                           << "Разброс показания за 30 с: 4 (500…504), без изменений 5.0 с";
    // At 40 s the 30 s span keeps only the last value, 1000, so the spread is 0; the last change
    // was at 2 s, 38.0 s before.
    QTest::newRow("old values leave the window")
        << QStringList{"R:500", "900@1000", "1000@2000"} << 40000
        << "Разброс показания за 30 с: 0 (1000…1000), без изменений 38.0 с";
}

void TestCalibrationCurve::spread()
{
    QFETCH(QStringList, events);
    QFETCH(int, atMs);
    QFETCH(QString, text);
    const QDateTime start(QDate(2026, 12, 14), QTime(14, 5, 0));
    SettleWatch watch;
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("R:"))) {
            watch.restart(event.mid(2));
            continue;
        }
        watch.reading(event.section(QLatin1Char('@'), 0, 0),
                      start.addMSecs(event.section(QLatin1Char('@'), 1).toInt()));
    }
    QCOMPARE(watch.spreadText(start.addMSecs(atMs)), text);
}

void TestCalibrationCurve::portionWarnings()
{
    Model model;
    model.setPortion(10);
    // Each reading is the level times 41; with a portion of 10, the step from level 10 to level 30
    // adds 20, which flags index 2, while every other step adds 10.
    for (const char *level : {"0", "10", "30", "40"})
        model.append(Row{QString::number(QByteArray(level).toInt() * 41), QString::fromLatin1(level)});
    QVERIFY(!model.hasWarnings(0));
    QVERIFY(!model.hasWarnings(1));
    QCOMPARE(model.check(2).warnings, unsigned(PortionOff));
    QCOMPARE(model.warningText(2), QStringLiteral("Порция: добавлено 20 л, ожидалось 10 л."));
    QVERIFY(!model.hasWarnings(3));
    // Without a portion, nothing is said of it.
    model.setPortion(0);
    QVERIFY(!model.hasWarnings(2));
    // A first level too high is noted on the first row as rows come.
    Model high;
    high.setPortion(10);
    high.append(Row{QStringLiteral("100"), QStringLiteral("30")});
    QVERIFY(!high.hasWarnings(0));
    // A first level of 30 alone draws no warning; once the second row arrives, row 0 gets
    // FirstPortion and append lists index 0 among the changed rows.
    const QVector<int> changed = high.append(Row{QStringLiteral("500"), QStringLiteral("40")});
    QVERIFY(changed.contains(0));
    QCOMPARE(high.check(0).warnings, unsigned(FirstPortion));
}

void TestCalibrationCurve::csv_data()
{
    // Locales that use a comma decimal separate fields with ';' and those that use a point
    // separate them with ','; every line ends with CRLF, and row 3 and row 5 of the table are left
    // out.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("comma decimal: ru_RU")
        << QLocale(QLocale::Russian, QLocale::Russia)
        << QByteArray("\xD0\x9F\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5;"
                      "\xD0\xA3\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD0\xBD\xD1\x8C\r\n"
                      "100;0\r\n250,5;10\r\n400,25;20\r\n");
    QTest::newRow("comma decimal: de_DE")
        << QLocale(QLocale::German, QLocale::Germany)
        << (QStringLiteral("Показание;Уровень\r\n").toUtf8() + "100;0\r\n250,5;10\r\n400,25;20\r\n");
    QTest::newRow("point decimal: en_US")
        << QLocale(QLocale::English, QLocale::UnitedStates)
        << (QStringLiteral("Показание,Уровень\r\n").toUtf8() + "100,0\r\n250.5,10\r\n400.25,20\r\n");
    QTest::newRow("point decimal: C") << QLocale::c()
                                      << (QStringLiteral("Показание,Уровень\r\n").toUtf8()
                                          + "100,0\r\n250.5,10\r\n400.25,20\r\n");
}

void TestCalibrationCurve::csv()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, bytes);
    // The byte-order mark first: a Russian spreadsheet takes UTF-8 only with it.
    QCOMPARE(CalibrationExport::xyCsvBytes(smallTable(), locale), QByteArray("\xEF\xBB\xBF") + bytes);
}

void TestCalibrationCurve::xml_bytes()
{
    // Only rows with numeric readings are written, and "400,25" is written as 400.25; the sensor
    // text and the comment are written as given.
    const QByteArray expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<calibration unitId=\"U1\" sensor=\"LLS0 (уровень)\" comment=\"бак 2\">\n"
        "  <point x=\"100\" y=\"0\"/>\n"
        "  <point x=\"250.5\" y=\"10\"/>\n"
        "  <point x=\"400.25\" y=\"20\"/>\n"
        "</calibration>\n").toUtf8();
    QCOMPARE(CalibrationExport::xyXmlBytes(QStringLiteral("U1"), QStringLiteral("LLS0 (уровень)"),
                                           smallTable(), QStringLiteral("бак 2")),
             expected);
}

void TestCalibrationCurve::xml_escapesTheCommentAndParsesBack()
{
    // The comment holds each of < > & " and ', so all the escapes are exercised; the unit id
    // carries an ampersand as well.
    const QString comment = QStringLiteral("бак <2> & \"левый\" 'A'");
    const QString unitId = QStringLiteral("U&1");
    const QByteArray bytes = CalibrationExport::xyXmlBytes(unitId, QStringLiteral("IN0 (аналоговый)"),
                                                           smallTable(), comment);
    // The raw bytes must hold the escaped forms of the comment's special characters, and so must
    // the unit id's.
    QVERIFY2(bytes.contains("comment=\"\xD0\xB1\xD0\xB0\xD0\xBA &lt;2&gt; &amp; &quot;"), bytes.constData());
    QVERIFY(bytes.contains("unitId=\"U&amp;1\""));

    QXmlStreamReader reader(bytes);
    QString rootComment;
    QString rootUnit;
    QVector<QPointF> pairs;
    // After the root is read, readNextStartElement steps into it, so continue moves on to the
    // first point; skipCurrentElement then steps past each point.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("calibration")) {
            rootComment = reader.attributes().value(QLatin1String("comment")).toString();
            rootUnit = reader.attributes().value(QLatin1String("unitId")).toString();
            continue; // into its children
        }
        QCOMPARE(reader.name().toString(), QStringLiteral("point"));
        pairs.append(QPointF(reader.attributes().value(QLatin1String("x")).toDouble(),
                             reader.attributes().value(QLatin1String("y")).toDouble()));
        reader.skipCurrentElement();
    }
    // A parse error fails the test with the reader's message before any value is compared.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(rootComment, comment);
    QCOMPARE(rootUnit, unitId);
    QCOMPARE(pairs, (QVector<QPointF>{{100, 0}, {250.5, 10}, {400.25, 20}}));
}

void TestCalibrationCurve::xyProposedFileName_followsTheFixedWidthName()
{
    const QDate date(2026, 12, 14);
    // The proposed name joins the unit and the sensor with '_' and drops the space in the sensor
    // text, then adds the date as day-month-two-digit year and the extension for the chosen
    // format.
    QCOMPARE(CalibrationExport::xyProposedFileName("U1", "LLS0 (уровень)", date, CalibrationExport::XyFormat::Csv),
             QStringLiteral("U1_LLS0(уровень)_14-12-26.csv"));
    QCOMPARE(CalibrationExport::xyProposedFileName("U1", "LLS0 (уровень)", date, CalibrationExport::XyFormat::Xml),
             QStringLiteral("U1_LLS0(уровень)_14-12-26.xml"));
}

QTEST_MAIN(TestCalibrationCurve)
#include "tst_calibration_curve.moc"
