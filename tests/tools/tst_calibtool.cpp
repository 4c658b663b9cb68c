// probex-calib run as a script runs it: conversions proven by reading the
// written files back, the checks as JSON, and the exit codes.

#include "ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the tool under runTool's default 30-second limit.
ToolRun runCalib(const QStringList &arguments)
{
    return runTool(QStringLiteral(PROBEX_CALIB_PATH), arguments);
}

QString calibFixture(const char *name)
{
    return QStringLiteral(PROBEX_TEST_DATA "/calibration/") + QLatin1String(name);
}

} // namespace

class TestCalibTool : public QObject
{
    Q_OBJECT

private slots:
    // --help must exit 0 and mention the convert command, the segments layout and the --portion
    // option.
    void help()
    {
        const ToolRun run = runCalib({QStringLiteral("--help")});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("convert"));
        QVERIFY(run.out.contains("segments"));
        QVERIFY(run.out.contains("--portion"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("content"); // written to a file; "-" for no file at all
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reason");
        // Sixteen bytes with embedded zero bytes, hence the explicit length.
        const QByteArray binary("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
        // Every refusal is checked for both commands that read a table.
        for (const char *command : {"convert", "check"}) {
            QTest::addRow("%s missing file", command) << QByteArray("-") << command << "файл не найден";
            QTest::addRow("%s empty", command) << QByteArray() << command << "пустой файл";
            QTest::addRow("%s binary", command) << binary << command << "двоичный файл";
            // A header row and a row of words, so no row yields a number.
            QTest::addRow("%s no numeric row", command)
                << QByteArray("Показание;Уровень\r\nпусто;пусто\r\n") << command << "нет ни одной строки";
        }
    }
    void refused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, command);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("table.txt"));
        // For "-" no file is written, so the path names a file that does not exist; an empty array
        // writes an empty file.
        if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QStringList args{command, path};
        // convert needs --to, otherwise it would fail on its arguments rather than on the file.
        if (command == QLatin1String("convert"))
            args << QStringLiteral("--to") << QStringLiteral("json");
        const ToolRun run = runCalib(args);
        QVERIFY(run.finished);
        // A refused file gives exit code 2 and nothing on standard output. The message must begin
        // with the tool name and the path and contain the row's reason.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        const QString err = QString::fromLocal8Bit(run.err);
        QVERIFY2(err.startsWith(QStringLiteral("probex-calib: ") + path + QStringLiteral(": ")), qPrintable(err));
        QVERIFY2(err.contains(reason), qPrintable(err));
    }

    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each of these is an argument error: exit 2, with the tool-name prefix on standard error.
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"merge", calibFixture("one-point.txt")};
        QTest::newRow("convert without --to") << QStringList{"convert", calibFixture("one-point.txt")};
        QTest::newRow("unknown layout") << QStringList{"convert", calibFixture("one-point.txt"), "--to", "pdf"};
        QTest::newRow("portion not a number") << QStringList{"check", calibFixture("one-point.txt"), "--portion", "x"};
    }
    void wrongArguments()
    {
        QFETCH(QStringList, args);
        const ToolRun run = runCalib(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.startsWith("probex-calib: "));
    }

    // The table with a level typed "55,5", into every layout through a file
    // and back to the fixed-width table: the same seven points.
    void convertEveryLayoutAndBack_data()
    {
        QTest::addColumn<QString>("layout");
        for (const char *layout : {"txt", "csv", "xml", "xy", "json", "segments"})
            QTest::newRow(layout) << QString::fromLatin1(layout);
    }
    void convertEveryLayoutAndBack()
    {
        QFETCH(QString, layout);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("table.") + layout);
        // Converts into a file through -o; standard error must stay empty on success.
        const ToolRun there = runCalib({"convert", calibFixture("comma-seven-rows.txt"), "--to", layout, "-o", out});
        QCOMPARE(there.exitCode, 0);
        QVERIFY2(there.err.isEmpty(), there.err.constData());
        QVERIFY(QFile::exists(out));
        // Reads the written file back and prints it as xy on standard output.
        const ToolRun back = runCalib({"convert", out, "--to", "xy"});
        QCOMPARE(back.exitCode, 0);
        // 815.5 and 55.5 show that fractions survive every layout and that the input's "55,5" was
        // read as 55.5.
        QCOMPARE(back.out, QByteArray("0 0\r\n410 10\r\n815.5 20\r\n1220 30\r\n1630 40\r\n2040 55.5\r\n2455 60\r\n"));
    }

    void jsonIsJsonNumbers()
    {
        const ToolRun run = runCalib({"convert", calibFixture("comma-seven-rows.txt"), "--to", "json"});
        QCOMPARE(run.exitCode, 0);
        // The output is a JSON array with one object per point, holding in and out.
        const QJsonArray points = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(points.size(), 7);
        // The level must be a JSON number, not a string.
        QVERIFY(points.at(5).toObject().value("out").isDouble());
        QCOMPARE(points.at(5).toObject().value("out").toDouble(), 55.5);
        QCOMPARE(points.at(2).toObject().value("in").toDouble(), 815.5);
    }

    void segmentsGiveEveryPoint()
    {
        const ToolRun run = runCalib({"convert", calibFixture("comma-seven-rows.txt"), "--to", "segments"});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray segments = QJsonDocument::fromJson(run.out).array();
        // One segment per point, seven in all.
        QCOMPARE(segments.size(), 7);
        const double ys[] = {0, 10, 20, 30, 40, 55.5, 60};
        for (int i = 0; i < segments.size(); ++i) {
            const QJsonObject s = segments.at(i).toObject();
            // Each segment's a*x+b at its own x must give that point's level to within 1e-9, e.g.
            // the sixth gives 55.5.
            const double y = s.value("a").toDouble() * s.value("x").toDouble() + s.value("b").toDouble();
            QVERIFY2(qAbs(y - ys[i]) < 1e-9, qPrintable(QString::number(i)));
        }
    }

    void check_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("rowsAndKinds");
        // rowsAndKinds holds the expected warnings as "row:kind" joined by spaces, and is empty
        // when there are none.
        QTest::newRow("clean") << calibFixture("comma-seven-rows.txt") << QStringList{} << 7 << "";
        QTest::newRow("doubled portion") << calibFixture("doubled-portion.txt") << QStringList{"--portion", "10"} << 5
                                         << "4:portion";
        // The portion typed with a comma, "10,0", must give the same result as 10.
        QTest::newRow("portion with a comma") << calibFixture("doubled-portion.txt")
                                              << QStringList{"--portion", "10,0"} << 5 << "4:portion";
        // Row 2 has no reading, so only 2 points remain and row 2 is warned about.
        QTest::newRow("row without reading") << calibFixture("row-without-reading.txt") << QStringList{} << 2
                                             << "2:no_number";
    }
    void check()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, extra);
        QFETCH(int, points);
        QFETCH(QString, rowsAndKinds);
        // check exits 0 even when it warns, and prints its result as JSON on standard output.
        const ToolRun run = runCalib(QStringList{"check", file} + extra);
        QCOMPARE(run.exitCode, 0);
        const QJsonObject result = run.json();
        QCOMPARE(result.value("points").toInt(), points);
        QStringList found;
        for (const QJsonValue &w : result.value("warnings").toArray()) {
            found << QStringLiteral("%1:%2").arg(w.toObject().value("row").toInt()).arg(w.toObject().value("kind").toString());
            // Every warning must carry a non-empty text besides its row and kind.
            QVERIFY(!w.toObject().value("text").toString().isEmpty());
        }
        QCOMPARE(found.join(QLatin1Char(' ')), rowsAndKinds);
    }

    // A row that cannot be a point is named and the status says so.
    void rowLeftOutIsNamed()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("t.json"));
        const ToolRun run = runCalib({"convert", calibFixture("row-without-reading.txt"), "--to", "json", "-o", out});
        // A row left out gives exit 1, yet the file is still written with the 2 rows that
        // converted, and standard error names row 2.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(QStringLiteral("строка 2")), run.err.constData());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(f.readAll()).array().size(), 2);
    }

    void outputIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        // A path under folders that do not exist inside the temporary directory.
        const QString out = dir.filePath(QStringLiteral("no/such/folder/t.json"));
        const ToolRun run = runCalib({"convert", calibFixture("one-point.txt"), "--to", "json", "-o", out});
        QCOMPARE(run.exitCode, 2);
        // The failure is reported against the output path, with exit 2.
        QVERIFY(run.err.startsWith("probex-calib: " + out.toLocal8Bit() + ": "));
    }
};

QTEST_GUILESS_MAIN(TestCalibTool)
#include "tst_calibtool.moc"
