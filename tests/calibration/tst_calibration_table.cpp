// Calibration tables in every layout: each reader and writer on small
// cases, every layout into every other over the fixture tables with the
// points compared as decimal text, the segments' exactness, the portion
// rule and what is not a table.

#include "calibration/model/CalibrationTable.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using namespace CalibrationTable;
using CalibrationModel::TableRow;

// Registers Layout with the meta-type system so it can be a QTest data column and be taken back
// out with QFETCH.
Q_DECLARE_METATYPE(CalibrationTable::Layout)

namespace {

// Returns the empty array when the file cannot be opened, so a missing fixture fails later, when
// read() reports an empty file, rather than here.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(PROBEX_TEST_DATA "/calibration/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// "x y;x y" for comparing points at a glance.
QString pointsText(const QVector<Point> &pts)
{
    // A Point's x and y are text, so two point lists compare digit for digit with no floating
    // rounding; no points give the empty string.
    QStringList out;
    for (const Point &p : pts)
        out << p.x + QLatin1Char(' ') + p.y;
    return out.join(QLatin1Char(';'));
}

// Rows are numbered from 1 and stamped a second apart from 10:00:00. The first of each pair
// becomes the row's reading (the point's x) and the second its level (y), both kept exactly as
// written, such as "2,5".
Table tableOf(const QVector<QPair<QString, QString>> &pairs)
{
    Table t;
    t.unitId = QStringLiteral("U1");
    t.source = QStringLiteral("LLS0 (уровень)");
    t.comment = QStringLiteral("бак");
    for (int i = 0; i < pairs.size(); ++i)
        t.rows.append(TableRow{QString::number(i + 1), QStringLiteral("10:00:0%1").arg(i), pairs.at(i).first,
                               pairs.at(i).second});
    return t;
}

// A fixed moment, so any layout that writes a date or time gives the same bytes on every run; the
// text fixture is compared byte for byte.
WriteContext context(const QLocale &locale = QLocale::c())
{
    return WriteContext{QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)), locale};
}

// The files that roundTrips crosses with every pair of layouts.
const char *const kFixtures[] = {"comma-seven-rows.txt", "negative-offsets.txt", "one-point.txt",
                                 "many-points.txt", "lls0-three-rows.txt"};

} // namespace

class TestCalibrationTable : public QObject
{
    Q_OBJECT

private slots:
    // The fixed-width table's date follows the locale, as in the window.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A number is made canonical as text: a comma or point becomes '.', a sign of plus and zeros
    // at either end are dropped, and "-0,0" loses its sign. More digits than a double holds
    // survive, so no conversion to double takes place. Anything that is not one plain decimal
    // gives the empty string.
    void canonicalNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("integer") << "1234" << "1234";
        QTest::newRow("decimal comma") << "55,5" << "55.5";
        QTest::newRow("decimal point") << "55.5" << "55.5";
        QTest::newRow("blanks around") << "  7 " << "7";
        QTest::newRow("negative") << "-60,25" << "-60.25";
        QTest::newRow("plus dropped") << "+5" << "5";
        QTest::newRow("leading zeros") << "007.50" << "7.5";
        QTest::newRow("bare fraction") << ",5" << "0.5";
        QTest::newRow("trailing point") << "5." << "5";
        QTest::newRow("negative zero") << "-0,0" << "0";
        QTest::newRow("many digits kept") << "123456789012345678901.000000000000000001"
                                          << "123456789012345678901.000000000000000001";
        // Empty input and every rejected form below give the same empty result.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("word") << "замкнут" << "";
        QTest::newRow("exponent") << "1e3" << "";
        QTest::newRow("two separators") << "1,2.3" << "";
        QTest::newRow("sign alone") << "-" << "";
        QTest::newRow("inner blank") << "1 234" << "";
    }
    void canonicalNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QCOMPARE(CalibrationTable::canonicalNumber(text), canonical);
    }

    // Each reader on small files: the layout it takes the file for, the
    // points and how many lines or rows it reports.
    void reader_data()
    {
        // "problems" counts the lines, rows or items the reader skipped and reported while still
        // reading the rest.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("problems");
        // No layout is named to read(): it must recognise it from the bytes. CRLF endings are
        // accepted.
        QTest::newRow("xy") << QByteArray("0 0\r\n410 10\r\n815.5 20\r\n") << Layout::Xy << "0 0;410 10;815.5 20" << 0;
        QTest::newRow("xy tabs, comment, LF") << QByteArray("# tank\n1\t2\n3\t4,5\n") << Layout::Xy << "1 2;3 4.5" << 0;
        // "three 4" is dropped and counted once, while the lines around it still give points.
        QTest::newRow("xy bad line reported") << QByteArray("1 2\nthree 4\n5 6\n") << Layout::Xy << "1 2;5 6" << 1;
        // Any run of spaces, tabs, vertical tabs and form feeds separates the two fields.
        QTest::newRow("xy runs of mixed blanks")
            << QByteArray("  1 \t  2  \r\n3\t\t\v4\f\n5    6\n7 8\n9 10\n11 12\n13 14\n15 16\n") << Layout::Xy
            << "1 2;3 4;5 6;7 8;9 10;11 12;13 14;15 16" << 0;
        // A line with three fields is no point and is counted as a problem.
        QTest::newRow("xy three fields reported") << QByteArray("1 2\n3 4 5\n6 7\n") << Layout::Xy << "1 2;6 7" << 1;
        // A no-break space is no separator: "1\u00A02" is one word.
        QTest::newRow("xy no-break space joins") << QByteArray("1 2\n3\xC2\xA0" "4\n5 6\n") << Layout::Xy << "1 2;5 6"
                                                 << 1;
        // Semicolon as the separator with a decimal comma inside the fields.
        QTest::newRow("csv comma locale") << QByteArray("Показание;Уровень\r\n410;10\r\n815,5;55,5\r\n")
                                          << Layout::Csv << "410 10;815.5 55.5" << 0;
        // Here the comma separates fields, so the reader must tell it apart from a decimal comma
        // by the layout of the header.
        QTest::newRow("csv point locale") << QByteArray("Показание,Уровень\r\n410,10\r\n815.5,55.5\r\n")
                                          << Layout::Csv << "410 10;815.5 55.5" << 0;
        // A leading UTF-8 byte order mark is skipped and the quotes around fields are removed.
        QTest::newRow("csv with BOM and quotes") << QByteArray("\xEF\xBB\xBFX;Y\r\n\"1\";\"2\"\r\n")
                                                 << Layout::Csv << "1 2" << 0;
        QTest::newRow("csv bad row reported") << QByteArray("X;Y\r\n1;2\r\n3;x\r\n") << Layout::Csv << "1 2" << 1;
        QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?>\n<calibration unitId=\"U1\" sensor=\"S\" "
                                           "comment=\"c\"><point x=\"-5\" y=\"0.5\"/><point x=\"7\" y=\"9\"/>"
                                           "</calibration>")
                             << Layout::Xml << "-5 0.5;7 9" << 0;
        // Keys may come in either order inside an item.
        QTest::newRow("json") << QByteArray("[{\"in\": 410, \"out\": 10},\n {\"out\":55.5,\"in\":815.5}]")
                              << Layout::Json << "410 10;815.5 55.5" << 0;
        // Numbers given as strings go through the same canonical form, so "1,5" reads as 1.5.
        QTest::newRow("json numbers as strings") << QByteArray("[{\"in\":\"1,5\",\"out\":\"2\"}]") << Layout::Json
                                                 << "1.5 2" << 0;
        // An item whose "in" is null is skipped and counted, and the other item still gives its
        // point.
        QTest::newRow("json item without numbers") << QByteArray("[{\"in\":1,\"out\":2},{\"in\":null,\"out\":3}]")
                                                   << Layout::Json << "1 2" << 1;
        // Each item gives the point (x, a*x + b): 0.5*0 + 1 = 1 and 0.5*10 + 1 = 6.
        QTest::newRow("segments") << QByteArray("[{\"x\":0,\"a\":0.5,\"b\":1},{\"x\":10,\"a\":0.5,\"b\":1}]")
                                  << Layout::Segments << "0 1;10 6" << 0;
        // 0.333333333333333*3 + 0.000000000000001 is exactly 1 in decimal, and "3 1" is expected,
        // so the sum is done without binary rounding.
        QTest::newRow("segments exact thirds")
            << QByteArray("[{\"x\":0,\"a\":0.333333333333333,\"b\":0},"
                          "{\"x\":3,\"a\":0.333333333333333,\"b\":0.000000000000001}]")
            << Layout::Segments << "0 0;3 1" << 0;
        QTest::newRow("txt comma level") << fixture(QStringLiteral("comma-seven-rows.txt")) << Layout::Txt
                                         << "0 0;410 10;815.5 20;1220 30;1630 40;2040 55.5;2455 60" << 0;
        // A row without a reading gives no point and one problem, and the rows around it still
        // count.
        QTest::newRow("txt row without reading") << fixture(QStringLiteral("row-without-reading.txt")) << Layout::Txt
                                                 << "100 0;300 20" << 1;
    }
    void reader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Layout, layout);
        QFETCH(QString, points);
        QFETCH(int, problems);
        // read() is given only the bytes; the expected layout is what it must recognise.
        const ReadResult r = read(bytes);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Compared as integers.
        QCOMPARE(int(r.layout), int(layout));
        QCOMPARE(pointsText(CalibrationTable::points(r.table.rows)), points);
        QCOMPARE(r.problems.size(), problems);
    }

    // The header's unit, source and comment survive reading, and row texts stay as written: the
    // level stays "55,5", not "55.5".
    void txtKeepsNamesAndTexts()
    {
        // Fails at once if the fixture cannot be opened, because an empty array does not read.
        const ReadResult r = read(fixture(QStringLiteral("comma-seven-rows.txt")));
        QVERIFY(r.ok);
        QCOMPARE(r.table.unitId, QStringLiteral("U1"));
        QCOMPARE(r.table.source, QStringLiteral("LLS0 (уровень)"));
        QCOMPARE(r.table.comment, QStringLiteral("бак 60 л, порции по 10 л"));
        QCOMPARE(r.table.rows.size(), 7);
        QCOMPARE(r.table.rows.at(5).level, QStringLiteral("55,5"));
        QCOMPARE(r.table.rows.at(5).time, QStringLiteral("14:10:14"));
        // Written again as the fixed-width table, byte for byte the same.
        QCOMPARE(write(r.table, Layout::Txt, context()), fixture(QStringLiteral("comma-seven-rows.txt")));
    }

    // Every row writes the same three-row table. Xy, Json and Segments write canonical numbers
    // with a decimal point ("2,5" becomes 2.5) and end lines with CRLF.
    void writer_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("xy") << Layout::Xy << QLocale::c() << QByteArray("-5 0\r\n10 2.5\r\n40 10\r\n");
        QTest::newRow("json") << Layout::Json << QLocale::c()
                              << QByteArray("[{\"in\":-5,\"out\":0},\r\n{\"in\":10,\"out\":2.5},\r\n"
                                            "{\"in\":40,\"out\":10}]\r\n");
        // Each item carries the segment to the next point, and the last repeats the one before.
        // First: a = (2.5 - 0)/(10 - (-5)) = 1/6, and b is picked so that -5*0.166666666666666 +
        // 0.83333333333333 = 0 exactly. Then a = (10 - 2.5)/(40 - 10) = 0.25, and b = 2.5 -
        // 0.25*10 = 0.
        QTest::newRow("segments") << Layout::Segments << QLocale::c()
                                  << QByteArray("[{\"x\":-5,\"a\":0.166666666666666,\"b\":0.83333333333333},\r\n"
                                                "{\"x\":10,\"a\":0.25,\"b\":0},\r\n"
                                                "{\"x\":40,\"a\":0.25,\"b\":0}]\r\n");
        // The locale decides the CSV: a decimal comma brings a semicolon as separator, and the C
        // locale brings a point and a comma. Both begin with a byte order mark.
        QTest::newRow("csv decimal comma") << Layout::Csv << QLocale(QLocale::Russian, QLocale::Russia)
                                           << QByteArray("\xEF\xBB\xBFПоказание;Уровень\r\n-5;0\r\n10;2,5\r\n40;10\r\n");
        QTest::newRow("csv decimal point") << Layout::Csv << QLocale::c()
                                           << QByteArray("\xEF\xBB\xBFПоказание,Уровень\r\n-5,0\r\n10,2.5\r\n40,10\r\n");
    }
    void writer()
    {
        QFETCH(Layout, layout);
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, bytes);
        const Table t = tableOf({{QStringLiteral("-5"), QStringLiteral("0")},
                                 {QStringLiteral("10"), QStringLiteral("2,5")},
                                 {QStringLiteral("40"), QStringLiteral("10")}});
        QCOMPARE(write(t, layout, context(locale)), bytes);
    }

    // A comment holding quotes and angle brackets must come back unchanged after the XML writer
    // escapes it and the reader undoes that.
    void xmlCarriesTheNames()
    {
        Table t = tableOf({{QStringLiteral("1"), QStringLiteral("2")}});
        t.comment = QStringLiteral("a \"b\" <c>");
        const ReadResult r = read(write(t, Layout::Xml, context()));
        QVERIFY(r.ok);
        QCOMPARE(r.table.unitId, t.unitId);
        QCOMPARE(r.table.source, t.source);
        QCOMPARE(r.table.comment, t.comment);
    }

    // Every fixture, written in every layout and read back, then written in
    // every other layout and read back: the same points every time.
    void roundTrips_data()
    {
        // One row per fixture and ordered pair of layouts, from a layout to itself included, named
        // after each LayoutInfo's name.
        QTest::addColumn<QString>("file");
        QTest::addColumn<Layout>("from");
        QTest::addColumn<Layout>("to");
        for (const char *file : kFixtures)
            for (const LayoutInfo &from : layouts())
                for (const LayoutInfo &to : layouts())
                    QTest::addRow("%s %s->%s", file, from.name, to.name)
                        << QString::fromLatin1(file) << from.layout << to.layout;
    }
    // For each locale: the original table is written in `from` and read back. That read must
    // recognise `from` and give the original points. The table it gives is then written in `to`,
    // and that read must give the same points again.
    void roundTrips()
    {
        QFETCH(QString, file);
        QFETCH(Layout, from);
        QFETCH(Layout, to);
        const ReadResult original = read(fixture(file));
        QVERIFY2(original.ok, qPrintable(original.error));
        const QString expected = pointsText(points(original.table.rows));
        // Both locales, so the CSV is written with each of its separators and decimal marks.
        for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
            const QByteArray first = write(original.table, from, context(locale));
            const ReadResult middle = read(first);
            QVERIFY2(middle.ok, qPrintable(middle.error));
            // Compared by name, so a mismatch prints the layout names.
            QCOMPARE(info(middle.layout).name, info(from).name);
            QCOMPARE(pointsText(points(middle.table.rows)), expected);
            const ReadResult last = read(write(middle.table, to, context(locale)));
            QVERIFY2(last.ok, qPrintable(last.error));
            QCOMPARE(pointsText(points(last.table.rows)), expected);
        }
    }

    // a*x + b at each point's own x gives its Y, digit for digit, for
    // slopes that no decimal writes out.
    void segmentsHitEveryPoint()
    {
        // Slopes such as (3.333 - 1)/(10 - 3) have no finite decimal, yet each point's Y must come
        // back exactly.
        const Table t = tableOf({{QStringLiteral("0"), QStringLiteral("0")},
                                 {QStringLiteral("3"), QStringLiteral("1")},
                                 {QStringLiteral("10"), QStringLiteral("3,333")},
                                 {QStringLiteral("17,7"), QStringLiteral("22")}});
        const QByteArray bytes = write(t, Layout::Segments, context());
        // One item per point, so the last point has an item of its own.
        QCOMPARE(bytes.count("\"x\""), 4);
        const ReadResult r = read(bytes);
        QCOMPARE(int(r.layout), int(Layout::Segments));
        QCOMPARE(pointsText(points(r.table.rows)), QStringLiteral("0 0;3 1;10 3.333;17.7 22"));
    }

    // "reason" needs only to be contained in the error text.
    void notATable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Empty input and lines of blanks alone both count as an empty file.
        QTest::newRow("empty") << QByteArray() << "пустой файл";
        QTest::newRow("blank lines") << QByteArray("\r\n  \r\n") << "пустой файл";
        // The length is given because the bytes hold NULs, at which a plain C-string constructor
        // would stop.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10) << "двоичный файл";
        QTest::newRow("prose") << QByteArray("Это письмо, а не таблица.\r\n") << "нет ни одной строки";
        QTest::newRow("csv header only") << QByteArray("Показание;Уровень\r\n") << "нет ни одной строки";
        // A header line and a rule of 39 dashes, with no rows under them.
        QTest::newRow("txt without rows") << QByteArray("ID устройства: U1\r\n" + QByteArray(39, '-') + "\r\n")
                                          << "нет ни одной строки";
        // A truncated array is a JSON error, while a complete empty one below is a table with no
        // rows.
        QTest::newRow("broken json") << QByteArray("[{\"in\":1,") << "ошибка JSON";
        QTest::newRow("json of nothing") << QByteArray("[]") << "нет ни одной строки";
    }
    void notATable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const ReadResult r = read(bytes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(reason), qPrintable(r.error));
    }

    void portions_data()
    {
        // The row numbers are 1, 2 and so on in order. "expected" lists the findings as
        // "row:kind", separated by spaces, and is empty when none.
        QTest::addColumn<QVector<double>>("levels");
        QTest::addColumn<double>("portion");
        QTest::addColumn<QString>("expected"); // "row:kind" ...
        // A portion of 0 turns the rule off, so even a repeated 50 passes.
        QTest::newRow("even portions") << QVector<double>{0, 10, 20, 30} << 10.0 << "";
        QTest::newRow("no portion set") << QVector<double>{0, 50, 50} << 0.0 << "";
        // A step may be up to 20 % away from the portion: 0→12 is a step of 12, just at the limit,
        // and passes. In the next case 10→22.5 is a step of 12.5 and is flagged at row 3.
        QTest::newRow("within 20 %") << QVector<double>{0, 12, 20, 28} << 10.0 << "";
        QTest::newRow("doubled") << QVector<double>{0, 10, 30, 40} << 10.0 << "3:off";
        // A step of zero and a fall are flagged like a step that is too large, at the row where
        // the step lands.
        QTest::newRow("nothing added") << QVector<double>{0, 10, 10, 20} << 10.0 << "3:off";
        QTest::newRow("just over 20 %") << QVector<double>{0, 10, 22.5} << 10.0 << "3:off";
        QTest::newRow("level fell") << QVector<double>{0, 10, 5} << 10.0 << "3:off";
        // A first level of 10 with a portion of 10 is flagged as "first", but a first level of 2
        // is not.
        QTest::newRow("first too high") << QVector<double>{10, 20, 30} << 10.0 << "1:first";
        QTest::newRow("first at 10 % of the last") << QVector<double>{2, 12, 22} << 10.0 << "";
        QTest::newRow("one row is not judged") << QVector<double>{40} << 10.0 << "";
        // With a portion of 2.5 the step 5→10 is 5, too large, and is flagged at row 4.
        QTest::newRow("fractional portion") << QVector<double>{0, 2.5, 5, 10} << 2.5 << "4:off";
    }
    void portions()
    {
        QFETCH(QVector<double>, levels);
        QFETCH(double, portion);
        QFETCH(QString, expected);
        QVector<LevelRow> rows;
        for (int i = 0; i < levels.size(); ++i)
            rows.append(LevelRow{i + 1, levels.at(i)});
        QStringList found;
        for (const PortionFinding &f : portionFindings(rows, portion))
            found << QStringLiteral("%1:%2").arg(f.row).arg(f.kind == PortionKind::Off ? "off" : "first");
        QCOMPARE(found.join(QLatin1Char(' ')), expected);
    }

    void portionText()
    {
        // The step 10→30 is 20 against a portion of 10, and the finding's text states both
        // amounts.
        const QVector<PortionFinding> f = portionFindings({{1, 0}, {2, 10}, {3, 30}}, 10);
        QCOMPARE(f.size(), 1);
        QCOMPARE(f.first().text, QStringLiteral("добавлено 20 л, ожидалось 10 л"));
    }

    void checks_data()
    {
        // check() runs the portion rule and the per-row checks together. Its kinds are names such
        // as "portion" and "no_number".
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("portion");
        QTest::addColumn<QString>("expected");
        // A portion of 0 leaves the portion rule out.
        QTest::newRow("clean") << "comma-seven-rows.txt" << 0.0 << "";
        QTest::newRow("doubled portion") << "doubled-portion.txt" << 10.0 << "4:portion";
        QTest::newRow("row without reading") << "row-without-reading.txt" << 0.0 << "2:no_number";
    }
    void checks()
    {
        QFETCH(QString, file);
        QFETCH(double, portion);
        QFETCH(QString, expected);
        const ReadResult r = read(fixture(file));
        QVERIFY(r.ok);
        QStringList found;
        for (const Finding &f : check(r.table.rows, portion))
            found << QStringLiteral("%1:%2").arg(f.row).arg(f.kind);
        QCOMPARE(found.join(QLatin1Char(' ')), expected);
    }

    // Readings 10, 20, 15, "20,0": 15 falls below 20 (row 3), and "20,0" equals 20 as a number
    // (row 4). So the readings are compared as numbers, not as text.
    void readingOrderNamesRows()
    {
        const Table t = tableOf({{QStringLiteral("10"), QStringLiteral("0")},
                                 {QStringLiteral("20"), QStringLiteral("1")},
                                 {QStringLiteral("15"), QStringLiteral("2")},
                                 {QStringLiteral("20,0"), QStringLiteral("3")}});
        QStringList found;
        for (const Finding &f : check(t.rows))
            found << QStringLiteral("%1:%2").arg(f.row).arg(f.kind);
        QCOMPARE(found.join(QLatin1Char(' ')), QStringLiteral("3:reading_falls 4:reading_repeats"));
    }
};

// Runs without widgets.
QTEST_GUILESS_MAIN(TestCalibrationTable)
#include "tst_calibration_table.moc"
