// The built probex-decode as a script meets it: a file in, JSON out, exit
// status 2 and one line on stderr for input that is not a session log.
#include "ToolProcess.h"
#include "../support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing fixture shows
// up as empty bytes rather than as an error.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when the file opens and every byte goes out in one write; a short write counts as
// failure. WriteOnly truncates a file that already exists.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The terminal lines of a saved log, counted here without the tool's parser:
// twelve stamp characters, then two blanks.
struct LogFigures
{
    // Lines whose characters 12 and 13 are the two blanks after a twelve-character stamp: the
    // lines the tool treats as terminal lines.
    qint64 lines = 0;
    // For each counted line, the text after the 14-character prefix plus 2 for the CR LF that
    // ended the frame.
    qint64 bytes = 0;
};

// Splits at LF and drops one trailing CR, so CR LF and bare LF logs give the same figures. The
// empty piece after the final LF is shorter than 14 characters and adds nothing.
LogFigures figuresOf(const QByteArray &log)
{
    LogFigures figures;
    // The line is taken by value, so chop() changes only the copy and never the log passed in.
    for (QByteArray line : log.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the place of the two blanks is checked, not the stamp's digits. Blank lines, note
        // lines and any line shorter than 14 characters are skipped.
        if (line.size() >= 14 && line.mid(12, 2) == "  ") {
            ++figures.lines;
            // Example: "10:00:00.000  >DS=5" has 19 characters, so it adds 19 - 14 + 2 = 7 bytes:
            // ">DS=5" plus CR LF.
            figures.bytes += line.size() - 14 + 2;
        }
    }
    return figures;
}

// The tool with its standard streams where a script may put them: input
// through a pipe (when `input` is not null), output into a file or device.
ToolRun runDecodeWith(const QStringList &arguments, const QByteArray &input, const QString &outputFile = {},
                      const QString &temporaryFolder = {})
{
    // With an output file, stdout goes straight to it, for example to /dev/full, and run.out stays
    // empty. Without one, stdout is buffered and read back after the run.
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    // Only TMPDIR is replaced and the rest of this process's environment is inherited, so the
    // tool's temporary files land in the given folder.
    if (!temporaryFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        process.setProcessEnvironment(environment);
    }
    // PROBEX_DECODE_PATH is used inside QStringLiteral, so it must be a string literal fixed when
    // the tests are built.
    process.start(QStringLiteral(PROBEX_DECODE_PATH), arguments);
    ToolRun run;
    // If the tool never starts, the ToolRun is returned as constructed, with nothing read from the
    // process.
    if (!process.waitForStarted())
        return run;
    // A null input writes nothing and leaves stdin open. A non-null input, even an empty one, is
    // written and then stdin is closed, which gives the tool end of file when it reads "-".
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    // finished records whether the tool ended within 30 seconds. Tests check it before they trust
    // the other fields.
    run.finished = process.waitForFinished(30000);
    // A crash maps to -1, so it can never pass for the exit statuses 0, 1 or 2 that the tests
    // compare against.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the wait. QProcess buffers them meanwhile, so a long report
    // does not block the tool.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A log of `count` lines whose records all fail to convert.
QByteArray logOfErrors(int count)
{
    // Each line is "10:00:SS.000  >ML3=x<i>". SS cycles through 10 to 59, so every stamp is a
    // valid time. For example i = 0 gives "10:00:10.000  >ML3=x0", and i = 50 gives seconds 10
    // again with field "x50".
    QByteArray log;
    for (int i = 0; i < count; ++i)
        log += QByteArray("10:00:") + QByteArray::number(10 + i % 50) + ".000  >ML3=x" + QByteArray::number(i)
               + "\r\n";
    return log;
}

// A missing "controls" member or a missing name both yield an empty object. Tests use emptiness to
// mean "not shown".
QJsonObject control(const QJsonObject &summary, const QString &name)
{
    return summary.value(QStringLiteral("controls")).toObject().value(name).toObject();
}

} // namespace

class TestDecodeTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void summaryShowsWhatTheDashboardWould_data();
    void summaryShowsWhatTheDashboardWould();
    void summaryCountsTerminalLinesAndFrameBytes();
    void secretsAreNeverReported();
    void conversionErrorsNameLineFieldAndRecord();
    void resetClearsWhatCameBefore();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void directoryIsRefusedByBothTools();
    void timelineStreamsEveryWriteInOrder();
    void rawCaptureIsFramedAtLineFeedsLikeTheWindow();
    void localeChoosesTheDecimalSeparator();
    void helpNamesTheOptions();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();
    void fullTemporaryFolderFailsInsteadOfLosingErrors();
    void pipesAndFifosReadLikeFiles();
    void endlessDevicesAreRefused_data();
    void endlessDevicesAreRefused();

private:
    // Summary of all-records.log, decoded once in initTestCase and only read by later tests, so
    // the tool runs once for all of them.
    QJsonObject m_allRecords;
};

void TestDecodeTool::initTestCase()
{
    // If any check here fails, QtTest runs none of the test functions, so none of them sees an
    // empty m_allRecords.
    const ToolRun run = runDecode({decodeFixture("all-records.log")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QJsonParseError error;
    // A reply that is not a JSON object leaves m_allRecords empty. The parse error is checked on
    // the next line.
    m_allRecords = QJsonDocument::fromJson(run.out, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
}

void TestDecodeTool::summaryShowsWhatTheDashboardWould_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    // Values of tests/data/decode/all-records.log, every record kind of
    // tests/data/telemetry/all-records.txt as the window logs it.
    QTest::newRow("satellites") << QStringLiteral("LL_GS0") << QStringLiteral("9") << QStringLiteral("#000000");
    // The point is used because this summary is made without --locale.
    // localeChoosesTheDecimalSeparator shows the same value with a comma under ru_RU.
    QTest::newRow("HDOP in tenths") << QStringLiteral("LL_GS3") << QStringLiteral("1.2") << QStringLiteral("#000000");
    QTest::newRow("gas as IEEE single") << QStringLiteral("LL_GAS1480") << QStringLiteral("1.0000") << QStringLiteral("#000000");
    QTest::newRow("another gas") << QStringLiteral("LL_GAS960") << QStringLiteral("1.2500") << QStringLiteral("#000000");
    // Texts and colours are compared as exact strings, so any change in a decoder's wording or
    // colour breaks its row.
    QTest::newRow("idle update job") << QStringLiteral("LL_DF0") << QStringLiteral("нет заданий") << QStringLiteral("#808080");
    QTest::newRow("job awaiting confirmation") << QStringLiteral("LL_DF1") << QStringLiteral("подтверждение") << QStringLiteral("#808000");
    QTest::newRow("supply voltage") << QStringLiteral("LL_PB0") << QStringLiteral("12.45 В") << QStringLiteral("#000000");
    QTest::newRow("operating time") << QStringLiteral("LL_TW1") << QStringLiteral("26:03:04") << QStringLiteral("#000000");
    QTest::newRow("unit ID in Windows-1251, the last one") << QStringLiteral("LL_DN") << QStringLiteral("ВЛ-12") << QStringLiteral("#000000");
    QTest::newRow("operator") << QStringLiteral("LL_MO") << QStringLiteral("MTS RUS [25001]") << QStringLiteral("#000000");
    QTest::newRow("signal from a frame with a CR inside") << QStringLiteral("LL_ML") << QStringLiteral("[23]") << QStringLiteral("#000000");
    QTest::newRow("modem stage from the same frame") << QStringLiteral("LL_MS7") << QStringLiteral("Ok") << QStringLiteral("#000000");
    QTest::newRow("input 7") << QStringLiteral("LL_I7") << QStringLiteral("активирован") << QStringLiteral("#000000");
    QTest::newRow("CAN version") << QStringLiteral("LL_CV1") << QStringLiteral("3456/7") << QStringLiteral("#000000");
    QTest::newRow("fuel sensor 6 level") << QStringLiteral("LL_LS5Y") << QStringLiteral("1005") << QStringLiteral("#000000");
    QTest::newRow("thermometer 6") << QStringLiteral("LL_OW5") << QStringLiteral("+25.5") << QStringLiteral("#000000");
    QTest::newRow("reefer container") << QStringLiteral("LL_ML3") << QStringLiteral("ABCU1234567") << QStringLiteral("#000000");
    QTest::newRow("bill acceptor") << QStringLiteral("LL_ICT1") << QStringLiteral("1500") << QStringLiteral("#000000");
    QTest::newRow("APN") << QStringLiteral("LL_SS01") << QStringLiteral("internet.mts.ru") << QStringLiteral("#000000");
    // The log already holds the masked "****", so these rows only show it passing through
    // unchanged. secretsAreNeverReported covers the raw capture that holds the clear values.
    QTest::newRow("masked PIN as it stands") << QStringLiteral("LL_SP") << QStringLiteral("****") << QStringLiteral("#000000");
    QTest::newRow("masked password as it stands") << QStringLiteral("LL_SS22") << QStringLiteral("****") << QStringLiteral("#000000");
    // The total takes the form "<n> B". The raw-capture test ties n to the byte count.
    QTest::newRow("received total") << QStringLiteral("LL_PIN") << QStringLiteral("1406 B") << QStringLiteral("#808080");
}

void TestDecodeTool::summaryShowsWhatTheDashboardWould()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, color);
    const QJsonObject shown = control(m_allRecords, name);
    // Checking emptiness first names the missing control in the failure, instead of a bare
    // mismatch against an empty text.
    QVERIFY2(!shown.isEmpty(), qPrintable(name + QLatin1String(" missing from the summary")));
    QCOMPARE(shown.value(QStringLiteral("text")).toString(), text);
    QCOMPARE(shown.value(QStringLiteral("color")).toString(), color);
}

void TestDecodeTool::summaryCountsTerminalLinesAndFrameBytes()
{
    // The figures come from figuresOf, not from the tool, so the tool's line and byte counting is
    // checked against a separate count.
    const LogFigures figures = figuresOf(readFile(decodeFixture("all-records.log")));
    QVERIFY(figures.lines > 90);
    // "source" echoes the path exactly as it was given on the command line.
    QCOMPARE(m_allRecords.value(QStringLiteral("source")).toString(), decodeFixture("all-records.log"));
    QCOMPARE(m_allRecords.value(QStringLiteral("lines")).toInteger(), figures.lines);
    QCOMPARE(m_allRecords.value(QStringLiteral("bytes")).toInteger(), figures.bytes);
    QCOMPARE(m_allRecords.value(QStringLiteral("errors")).toArray(), QJsonArray());
    // Every control is reported with a text and a colour in the window's form.
    const QJsonObject controls = m_allRecords.value(QStringLiteral("controls")).toObject();
    // Any parsed object passes the loop below, so the size check makes sure it actually ran over a
    // real set of controls.
    QVERIFY(controls.size() > 100);
    // Lowercase hexadecimal only: "#808080" matches, "#80808G" and "#ABCDEF" do not.
    const QRegularExpression rgb(QStringLiteral("^#[0-9a-f]{6}$"));
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        QVERIFY2(it.key().startsWith(QLatin1String("LL_")), qPrintable(it.key()));
        QVERIFY2(rgb.match(it.value().toObject().value(QStringLiteral("color")).toString()).hasMatch(),
                 qPrintable(it.key()));
        QVERIFY(it.value().toObject().value(QStringLiteral("text")).isString());
    }
}

void TestDecodeTool::secretsAreNeverReported()
{
    // The log holds them masked, so "****" is decoded as it stands; a raw
    // capture holds them in the clear, and they are still reported masked.
    for (const QString &name : {QStringLiteral("LL_SP"), QStringLiteral("LL_SP2"), QStringLiteral("LL_SS21"),
                                QStringLiteral("LL_SS22")})
        QCOMPARE(control(m_allRecords, name).value(QStringLiteral("text")).toString(), QStringLiteral("****"));
    const QByteArray capture = readFile(decodeFixture("all-records.bin"));
    // These checks prove that the capture holds the PIN and password in the clear, so the masked
    // results below are not vacuous.
    QVERIFY(capture.contains(">PIN1=1234\r\n"));
    QVERIFY(capture.contains(";mts;mts\r\n"));
    const QStringList secrets{QStringLiteral("LL_SP"), QStringLiteral("LL_SP2"), QStringLiteral("LL_SS21"),
                              QStringLiteral("LL_SS22")};
    const ToolRun summary = runDecode({QStringLiteral("--raw"), decodeFixture("all-records.bin")});
    QCOMPARE(summary.exitCode, 0);
    for (const QString &name : secrets)
        QCOMPARE(control(summary.json(), name).value(QStringLiteral("text")).toString(), QStringLiteral("****"));
    // A quoted "1234" anywhere in the summary would mean the PIN reached some control's text.
    QVERIFY2(!summary.out.contains("\"1234\""), "a PIN in the clear");

    const ToolRun timeline = runDecode({QStringLiteral("--raw"), QStringLiteral("--timeline"),
                                        decodeFixture("all-records.bin")});
    QCOMPARE(timeline.exitCode, 0);
    int secretWrites = 0;
    // The timeline is one JSON object per line. trimmed() drops the final LF, so split yields no
    // empty trailing record.
    for (const QByteArray &record : timeline.out.trimmed().split('\n')) {
        const QJsonObject write = QJsonDocument::fromJson(record).object();
        // Only writes to the four secret controls are checked. All other writes are skipped.
        if (!secrets.contains(write.value(QStringLiteral("control")).toString()))
            continue;
        ++secretWrites;
        QCOMPARE(write.value(QStringLiteral("text")).toString(), QStringLiteral("****"));
    }
    // Requiring exactly four writes means the loop cannot pass just because it found no secret
    // writes at all.
    QCOMPARE(secretWrites, 4);
}

void TestDecodeTool::conversionErrorsNameLineFieldAndRecord()
{
    const ToolRun run = runDecode({decodeFixture("errors-and-reset.log")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject summary = run.json();
    // The file has eight lines, one of them a note line. Only the seven terminal lines count.
    QCOMPARE(summary.value(QStringLiteral("lines")).toInteger(), 7);
    const QJsonArray errors = summary.value(QStringLiteral("errors")).toArray();
    QCOMPARE(errors.size(), 2);
    // In both errors, "record" holds the record's text before the failing field, and "field" holds
    // the value that failed to convert.
    QCOMPARE(errors.at(0).toObject().value(QStringLiteral("line")).toInteger(), 2);
    QCOMPARE(errors.at(0).toObject().value(QStringLiteral("field")).toString(), QStringLiteral("1.5"));
    QCOMPARE(errors.at(0).toObject().value(QStringLiteral("record")).toString(), QStringLiteral(">GAS=1480;"));
    // Line numbers count every line of the file, the note line too.
    QCOMPARE(errors.at(1).toObject().value(QStringLiteral("line")).toInteger(), 7);
    QCOMPARE(errors.at(1).toObject().value(QStringLiteral("field")).toString(), QStringLiteral("x"));
    QCOMPARE(errors.at(1).toObject().value(QStringLiteral("record")).toString(), QStringLiteral(">ML3="));
}

void TestDecodeTool::resetClearsWhatCameBefore()
{
    // ">SERV=0" resets the dashboard: what came before it is no longer shown.
    const QJsonObject summary = runDecode({decodeFixture("errors-and-reset.log")}).json();
    QVERIFY(control(summary, QStringLiteral("LL_GS0")).isEmpty());
    QCOMPARE(control(summary, QStringLiteral("LL_DN")).value(QStringLiteral("text")).toString(),
             QStringLiteral("AFTER"));
    QCOMPARE(control(summary, QStringLiteral("LL_GK0")).value(QStringLiteral("text")).toString(),
             QStringLiteral("55.755831"));
}

void TestDecodeTool::badInputIsRefused_data()
{
    // A null array means no file is created. The "empty file" row passes QByteArray(""), which is
    // empty but not null, so it writes a zero-length file.
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("message");    // after "probex-decode: FILE"

    // %1 is the number of the first offending line. The message follows the path.
    const QString notALog = QStringLiteral(":%1: не журнал сеанса: строка без метки времени «чч:мм:сс.ммм» и двух "
                                           "пробелов");
    QTest::newRow("no stamp") << QByteArray("10:00:00.000  >GK=1;2\r\n10:00:00.100  >DS=5\r\n>GS=9;45\r\n")
                              << notALog.arg(3);
    QTest::newRow("one blank after the stamp") << QByteArray("10:00:00.000 >GK=1;2\r\n") << notALog.arg(1);
    // Hour 24 is refused even though the stamp has the right shape, so the tool checks the stamp's
    // value too.
    QTest::newRow("hour 24") << QByteArray("10:00:00.000  >GK=1;2\r\n24:00:00.000  >GK=1;2\r\n") << notALog.arg(2);
    QTest::newRow("short stamp") << QByteArray("10:00:00.00  >GK=1;2\r\n") << notALog.arg(1);
    QTest::newRow("stamp alone") << QByteArray("10:00:00.000\r\n") << notALog.arg(1);
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 256);
    QTest::newRow("binary garbage") << garbage << notALog.arg(1);
    // The capture's frames carry no stamps, so the first line already fails.
    QTest::newRow("raw capture given as a log") << readFile(decodeFixture("all-records.bin")) << notALog.arg(1);
    QTest::newRow("blank line inside")
        << QByteArray("10:00:00.000  >GK=1;2\r\n\r\n10:00:00.100  >DS=5\r\n")
        << QStringLiteral(":2: не журнал сеанса: пустая строка внутри журнала");
    QTest::newRow("empty file") << QByteArray("") << QStringLiteral(":1: пустой файл");
    // A missing file gets no line number: the message follows the path directly after a colon.
    QTest::newRow("missing file") << QByteArray() << QStringLiteral(": файл не найден");
}

void TestDecodeTool::badInputIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("session.log"));
    if (!content.isNull())
        QVERIFY(writeFile(path, content));

    // Both the summary and --timeline modes must refuse in the same way.
    for (const QStringList &mode : {QStringList(), QStringList{QStringLiteral("--timeline")}}) {
        const ToolRun run = runDecode(mode + QStringList{path});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        // The whole of stderr is compared: the program name, the path, the message and exactly one
        // LF.
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("probex-decode: ") + path + message + u'\n');
        // Empty stdout means a script never receives partial JSON before the refusal.
        QVERIFY2(run.out.isEmpty(), "nothing on stdout for a refused file");
    }
}

void TestDecodeTool::directoryIsRefusedByBothTools()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both tools share this message tail. Only the program name in front differs.
    const QString expected = QStringLiteral(": %1: это каталог, а не файл\n").arg(dir.path());
    const ToolRun decode = runDecode({dir.path()});
    QCOMPARE(decode.exitCode, 2);
    QCOMPARE(QString::fromUtf8(decode.err), QStringLiteral("probex-decode") + expected);
#ifdef PROBEX_SIM_PATH
    // The simulator is checked only when PROBEX_SIM_PATH is defined for the build.
    const ToolRun sim = runTool(QStringLiteral(PROBEX_SIM_PATH), {QStringLiteral("--replay"), dir.path()});
    QCOMPARE(sim.exitCode, 2);
    QCOMPARE(QString::fromUtf8(sim.err), QStringLiteral("probex-sim") + expected);
#endif
}

void TestDecodeTool::timelineStreamsEveryWriteInOrder()
{
    const ToolRun run = runDecode({QStringLiteral("--timeline"), decodeFixture("errors-and-reset.log")});
    QCOMPARE(run.exitCode, 0);
    // Every record, the last one included, ends with LF.
    QVERIFY(run.out.endsWith('\n'));
    const QList<QByteArray> records = run.out.trimmed().split('\n');
    // Every frame writes the received total first; the first line's record
    // then writes its five values.
    QCOMPARE(records.value(0), QByteArray(R"({"time":"10:00:00.000","line":1,"control":"LL_PIN","text":"21 B",)"
                                          R"("color":"#808080"})"));
    QCOMPARE(records.value(1), QByteArray(R"({"time":"10:00:00.000","line":1,"control":"LL_GS0","text":"9",)"
                                          R"("color":"#000000"})"));
    QStringList controlsOfLine;
    QList<qint64> lines;
    for (const QByteArray &record : records) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(record, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, record.constData());
        // Each record has exactly five keys: time, line, control, text and color.
        QCOMPARE(object.keys().size(), 5);
        const qint64 line = object.value(QStringLiteral("line")).toInteger();
        // A new entry is added only when the line number changes. Runs collapse, but a line that
        // came back later would appear twice, so the comparison also checks order.
        if (lines.isEmpty() || lines.last() != line)
            lines << line;
        if (line == 1)
            controlsOfLine << object.value(QStringLiteral("control")).toString();
    }
    QCOMPARE(controlsOfLine, QStringList({QStringLiteral("LL_PIN"), QStringLiteral("LL_GS0"),
                                          QStringLiteral("LL_GS1"), QStringLiteral("LL_GS2"),
                                          QStringLiteral("LL_GS3"), QStringLiteral("LL_GS4")}));
    // Every terminal line writes at least the total; the note (line 4) none.
    QCOMPARE(lines, QList<qint64>({1, 2, 3, 5, 6, 7, 8}));
    // A prefix match leaves the colour value out.
    QVERIFY(run.out.contains(R"({"time":"10:00:00.600","line":8,"control":"LL_DN","text":"AFTER","color":)"));
}

void TestDecodeTool::rawCaptureIsFramedAtLineFeedsLikeTheWindow()
{
    // The capture holds the same frames as the log, and after them a record
    // without its line feed, which the window would still be waiting on.
    const ToolRun run = runDecode({QStringLiteral("--raw"), decodeFixture("all-records.bin")});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject raw = run.json();
    const QByteArray capture = readFile(decodeFixture("all-records.bin"));
    // The capture must end without LF. Its last record is the one still waiting for its line feed.
    QVERIFY(!capture.endsWith('\n'));
    // The unterminated trailing record is not counted, so the line count equals the log's.
    QCOMPARE(raw.value(QStringLiteral("lines")), m_allRecords.value(QStringLiteral("lines")));
    // Bytes count up to and including the last LF. For example, "AB\nC" has its last LF at index
    // 2, giving 3 bytes, and "C" is left out.
    QCOMPARE(raw.value(QStringLiteral("bytes")).toInteger(), capture.lastIndexOf('\n') + 1);
    // The same values, but for the total: the capture's secrets are longer
    // or shorter than the log's "****".
    QJsonObject rawControls = raw.value(QStringLiteral("controls")).toObject();
    QJsonObject logControls = m_allRecords.value(QStringLiteral("controls")).toObject();
    // take() removes LL_PIN while reading it, so the comparison below covers every other control.
    QCOMPARE(rawControls.take(QStringLiteral("LL_PIN")).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("%1 B").arg(capture.lastIndexOf('\n') + 1));
    logControls.remove(QStringLiteral("LL_PIN"));
    QCOMPARE(rawControls, logControls);
    QCOMPARE(raw.value(QStringLiteral("errors")).toArray(), QJsonArray());

    const ToolRun timeline = runDecode({QStringLiteral("--raw"), QStringLiteral("--timeline"),
                                        decodeFixture("all-records.bin")});
    QCOMPARE(timeline.exitCode, 0);
    // Raw frames carry no stamp, so "time" is null. The first frame alone totals 9 bytes.
    QVERIFY(timeline.out.startsWith(R"({"time":null,"line":1,"control":"LL_PIN","text":"9 B",)"));
    // A raw capture that is empty has nothing to decode.
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    QVERIFY(writeFile(empty, QByteArray()));
    // An empty raw capture is refused with status 2, like an empty log.
    QCOMPARE(runDecode({QStringLiteral("--raw"), empty}).exitCode, 2);
}

void TestDecodeTool::localeChoosesTheDecimalSeparator()
{
    QCOMPARE(control(m_allRecords, QStringLiteral("LL_GS3")).value(QStringLiteral("text")).toString(),
             QStringLiteral("1.2"));
    const QJsonObject russian = runDecode({QStringLiteral("--locale"), QStringLiteral("ru_RU"),
                                           decodeFixture("all-records.log")}).json();
    QCOMPARE(control(russian, QStringLiteral("LL_GS3")).value(QStringLiteral("text")).toString(),
             QStringLiteral("1,2"));
    QCOMPARE(control(russian, QStringLiteral("LL_GAS1480")).value(QStringLiteral("text")).toString(),
             QStringLiteral("1,0000"));
    // An unknown locale is refused with status 2 and no output, rather than decoded in some
    // fallback locale.
    const ToolRun unknown = runDecode({QStringLiteral("--locale"), QStringLiteral("xx_nowhere"),
                                       decodeFixture("all-records.log")});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY(unknown.out.isEmpty());
}

void TestDecodeTool::helpNamesTheOptions()
{
    const ToolRun run = runDecode({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // The options are searched in the raw bytes. They are ASCII, so they match whatever the
    // surrounding language is.
    for (const char *option : {"--timeline", "--raw", "--locale"})
        QVERIFY2(run.out.contains(option), option);
    // In Russian, as probex speaks, Qt's own words included.
    const QString help = QString::fromUtf8(run.out);
    QVERIFY2(help.contains(QStringLiteral("Использование")), qPrintable(help));
    QVERIFY(help.contains(QStringLiteral("Разбирает сохранённый журнал")));
    const ToolRun unknown = runDecode({QStringLiteral("--no-such-option")});
    // An unknown option exits with 1, unlike refused input, which exits with 2.
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY2(QString::fromUtf8(unknown.err).contains(QStringLiteral("Неизвестный параметр")),
             unknown.err.constData());
}

void TestDecodeTool::outputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("summary") << QStringList{decodeFixture("all-records.log")};
    QTest::newRow("timeline") << QStringList{QStringLiteral("--timeline"), decodeFixture("all-records.log")};
    QTest::newRow("raw") << QStringList{QStringLiteral("--raw"), decodeFixture("all-records.bin")};
}

void TestDecodeTool::outputThatCannotBeWrittenFails()
{
    // Every write to /dev/full fails with ENOSPC, so the tool's write of its result must fail.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    QFETCH(QStringList, arguments);
    // The null input leaves stdin open. The tool reads the file named in the arguments.
    const ToolRun run = runDecodeWith(arguments, QByteArray(), QStringLiteral("/dev/full"));
    QVERIFY(run.finished);
    // Status 1 tells a failed write apart from refused input.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("probex-decode: не удаётся записать результат: Нет места на устройстве\n"));
}

void TestDecodeTool::fullTemporaryFolderFailsInsteadOfLosingErrors()
{
    SmallTmpfs disk;
    // SmallTmpfs mounts only when the process has the rights to do so. Without them the test is
    // skipped.
    if (!disk.mounted())
        QSKIP("mounting a small tmpfs needs root (CI runs as root)");
    // This directory is under the test process's own temporary folder, not on the small disk. Only
    // the tool's TMPDIR points there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.log"));
    // 20 000 conversion errors: far more than 64 KiB of report.
    const QByteArray log = logOfErrors(20000);
    QVERIFY(writeFile(path, log));

    // With room, every error is reported.
    const ToolRun whole = runDecode({path});
    QCOMPARE(whole.exitCode, 0);
    // With the default temporary folder, all 20 000 errors reach the report.
    QCOMPARE(whole.json().value(QStringLiteral("errors")).toArray().size(), 20000);

    // Without room, the tool says so and fails; no report that lost errors.
    const QString expected = QStringLiteral("probex-decode: не удаётся записать временный файл: Нет места на "
                                            "устройстве\n");
    // TMPDIR now points at the small disk, so the tool's temporary file cannot hold the error
    // report.
    const ToolRun full = runDecodeWith({path}, QByteArray(), QString(), disk.path());
    QCOMPARE(full.exitCode, 1);
    QCOMPARE(QString::fromUtf8(full.err), expected);
    // Output may have begun before the failure, but it must not contain an "errors" member. On
    // failure only its first 200 bytes are shown.
    QVERIFY2(!full.out.contains("\"errors\""), full.out.left(200).constData());
    // A pipe is copied to the temporary folder first: that copy is checked too.
    const ToolRun piped = runDecodeWith({QStringLiteral("-")}, log, QString(), disk.path());
    QCOMPARE(piped.exitCode, 1);
    QCOMPARE(QString::fromUtf8(piped.err), expected);
    QVERIFY(piped.out.isEmpty());
    // No files are left on the disk after either failure.
    QCOMPARE(disk.entries(), QStringList()); // nothing left behind
}

void TestDecodeTool::pipesAndFifosReadLikeFiles()
{
    const QString path = decodeFixture("errors-and-reset.log");
    const QByteArray log = readFile(path);
    // "source" differs between runs, so it is removed before any comparison.
    QJsonObject expected = runDecode({path}).json();
    QVERIFY(!expected.isEmpty());
    expected.remove(QStringLiteral("source"));

    // Both the log reading and --raw reading must give the same summary from a pipe as from the
    // file. Only "source" differs, and it is "-" for the pipe.
    for (const QStringList &mode : {QStringList(), QStringList{QStringLiteral("--raw")}}) {
        const ToolRun fromFile = runDecode(mode + QStringList{path});
        const ToolRun piped = runDecodeWith(mode + QStringList{QStringLiteral("-")}, log);
        QCOMPARE(piped.exitCode, 0);
        QJsonObject pipedSummary = piped.json();
        QCOMPARE(pipedSummary.take(QStringLiteral("source")).toString(), QStringLiteral("-"));
        QJsonObject fileSummary = fromFile.json();
        fileSummary.remove(QStringLiteral("source"));
        QCOMPARE(pipedSummary, fileSummary);
    }
    const ToolRun timeline = runDecodeWith({QStringLiteral("--timeline"), QStringLiteral("-")}, log);
    QCOMPARE(timeline.exitCode, 0);
    // The timeline read from a pipe must be byte for byte the one read from the file.
    QCOMPARE(timeline.out, runDecode({QStringLiteral("--timeline"), path}).out);
    // A bad log through a pipe is refused as a bad file is.
    const ToolRun bad = runDecodeWith({QStringLiteral("-")}, "10:00:00.000  >GK=1;2\r\n>GS=9;45\r\n");
    QCOMPARE(bad.exitCode, 2);
    QCOMPARE(QString::fromUtf8(bad.err), QStringLiteral("probex-decode: -:2: не журнал сеанса: строка без метки "
                                                        "времени «чч:мм:сс.ммм» и двух пробелов\n"));

#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("session.fifo"));
    // 0600 lets only the owner read and write. mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess decode;
    decode.start(QStringLiteral(PROBEX_DECODE_PATH), {fifo});
    QVERIFY(decode.waitForStarted());
    QFile writer(fifo);
    // Opening a FIFO for writing blocks until a reader opens it, so this waits for the tool.
    QVERIFY(writer.open(QIODevice::WriteOnly)); // waits for the tool to open its end
    // In pieces, as a program writing a log would.
    for (qsizetype at = 0; at < log.size(); at += 40) {
        QCOMPARE(writer.write(log.mid(at, 40)), qMin<qint64>(40, log.size() - at));
        QVERIFY(writer.flush());
    }
    // Closing the write end gives the tool end of file, which ends its reading.
    writer.close();
    QVERIFY(decode.waitForFinished(30000));
    QCOMPARE(decode.exitCode(), 0);
    QJsonObject fromFifo = QJsonDocument::fromJson(decode.readAllStandardOutput()).object();
    // "source" names the FIFO path. The rest must equal the summary of the file itself.
    QCOMPARE(fromFifo.take(QStringLiteral("source")).toString(), fifo);
    QCOMPARE(fromFifo, expected);
#endif
}

void TestDecodeTool::endlessDevicesAreRefused_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("mode");
    QTest::addColumn<QString>("reason");
    const QString noStamps = QStringLiteral("не журнал сеанса: нет строк с отметкой времени в первых 64 КиБ");
    // Each device gets three rows. The summary and --timeline modes give the no-stamps reason, and
    // --raw gives the endless-device reason.
    for (const char *device : {"/dev/zero", "/dev/urandom"}) {
        QTest::addRow("%s", device) << QString::fromLatin1(device) << QStringList() << noStamps;
        QTest::addRow("%s timeline", device) << QString::fromLatin1(device)
                                             << QStringList{QStringLiteral("--timeline")} << noStamps;
        QTest::addRow("%s raw", device) << QString::fromLatin1(device) << QStringList{QStringLiteral("--raw")}
                                        << QStringLiteral("это устройство, а не запись порта: у него нет конца");
    }
}

void TestDecodeTool::endlessDevicesAreRefused()
{
    QFETCH(QString, device);
    QFETCH(QStringList, mode);
    QFETCH(QString, reason);
    if (!QFile::exists(device))
        QSKIP("no such device here");
    // The device never ends, so only a tool that decides from the head can finish and set
    // "finished".
    const ToolRun run = runDecode(mode + QStringList{device});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("probex-decode: %1: %2\n").arg(device, reason));
    QVERIFY(run.out.isEmpty());
    // Through a pipe the same holds: the head tells, not the end that never comes.
    if (mode.isEmpty()) {
        QByteArray endless;
        QFile source(device);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // 1 << 20 is 1 048 576 bytes, far more than the 64 KiB head that the message names. The
        // pipe then ends, but the tool must still refuse.
        endless = source.read(1 << 20);
        const ToolRun piped = runDecodeWith({QStringLiteral("-")}, endless);
        QCOMPARE(piped.exitCode, 2);
        // "-" stands where the device path stood, and the reason is the same.
        QCOMPARE(QString::fromUtf8(piped.err), QStringLiteral("probex-decode: -: %1\n").arg(reason));
    }
}

QTEST_GUILESS_MAIN(TestDecodeTool)
#include "tst_decodetool.moc"
