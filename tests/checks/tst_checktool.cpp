// probex-decode --check and --report over small saved logs, run as a script
// runs them: a sound session, and the same session whose last cycle brings
// a GSM modem self-test error, a supply of 6.9 V, an HDOP of 3.5, a weak
// signal, with an IMEI whose check digit is wrong (tests/data/checks,
// written by make-fixtures.py there).
#include "../tools/ToolProcess.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Appends the name to PROBEX_TEST_DATA, which must be a string literal because it is joined to
// "/checks/" at compile time; only the file name is added at run time.
QString fixture(const char *name)
{
    return QStringLiteral(PROBEX_TEST_DATA "/checks/") + QLatin1String(name);
}

// id → the check's JSON object.
QHash<QString, QJsonObject> checksById(const QJsonObject &out)
{
    // Keys each entry of the "checks" array by its "id". A missing or non-array "checks" gives an
    // empty hash, and a repeated id keeps only the last entry, because insert replaces.
    QHash<QString, QJsonObject> checks;
    for (const QJsonValue &value : out.value(QStringLiteral("checks")).toArray())
        checks.insert(value.toObject().value(QStringLiteral("id")).toString(), value.toObject());
    return checks;
}

} // namespace

class TestCheckTool : public QObject
{
    Q_OBJECT

private slots:
    // The sound log must exit 0, and every check must be "pass" or "none". Each check must carry a
    // title, a reason, a controls array, and both the line and stamp keys, and at least 14 checks
    // must pass.
    void soundSessionHasNoWarningOrFailure()
    {
        const ToolRun run = runDecode({QStringLiteral("--check"), fixture("sound.log")});
        // An unfinished run leaves the exit code and output meaningless, so its stderr becomes the
        // failure message.
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject out = run.json();
        // The tool must echo back the exact path it was given.
        QCOMPARE(out.value(QStringLiteral("source")).toString(), fixture("sound.log"));
        const QJsonArray checks = out.value(QStringLiteral("checks")).toArray();
        QVERIFY(checks.size() >= 14);
        int pass = 0;
        for (const QJsonValue &value : checks) {
            const QJsonObject check = value.toObject();
            const QString state = check.value(QStringLiteral("state")).toString();
            // The message names the check's id and reason, so a newly broken check is identified
            // from the test log alone.
            QVERIFY2(state == QLatin1String("pass") || state == QLatin1String("none"),
                     qPrintable(check.value(QStringLiteral("id")).toString() + QLatin1String(": ")
                                + check.value(QStringLiteral("reason")).toString()));
            pass += state == QLatin1String("pass") ? 1 : 0;
            QVERIFY(!check.value(QStringLiteral("title")).toString().isEmpty());
            QVERIFY(!check.value(QStringLiteral("reason")).toString().isEmpty());
            QVERIFY(check.value(QStringLiteral("controls")).isArray());
            // contains() requires both keys to exist even when their value is null, which isNull
            // on a missing key would not tell apart.
            QVERIFY(check.contains(QStringLiteral("line")) && check.contains(QStringLiteral("stamp")));
            // A passing check tied to a log line must have a 12-character stamp, the length of
            // "10:00:03.100" (hh:mm:ss.zzz).
            if (state == QLatin1String("pass") && !check.value(QStringLiteral("line")).isNull())
                QVERIFY(check.value(QStringLiteral("stamp")).toString().size() == 12);
        }
        // "none" is accepted above, so this floor keeps a run that judges almost nothing from
        // passing.
        QVERIFY(pass >= 14);
    }

    // Exit code 1 marks failed checks, apart from 0 for the sound log and 2 for input the tool
    // refuses.
    void faultySessionFailsExactlyItsFaults()
    {
        const ToolRun run = runDecode({QStringLiteral("--check"), fixture("faulty.log")});
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 1);
        const QHash<QString, QJsonObject> checks = checksById(run.json());
        // id → state and the log line that decided it.
        const QHash<QString, QPair<QString, int>> expected{
            {QStringLiteral("selftest.gsm_modem"), {QStringLiteral("fail"), 31}},
            {QStringLiteral("power"), {QStringLiteral("fail"), 32}},
            {QStringLiteral("navigation.fix"), {QStringLiteral("fail"), 27}},
            {QStringLiteral("gsm.signal"), {QStringLiteral("warn"), 28}},
            {QStringLiteral("identity"), {QStringLiteral("warn"), 3}},
        };
        // Any reported check outside the table must be "pass" or "none", so a stray warning
        // anywhere fails the test. Listed checks must match both state and deciding line exactly.
        for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
            const QString state = it->value(QStringLiteral("state")).toString();
            if (!expected.contains(it.key())) {
                QVERIFY2(state == QLatin1String("pass") || state == QLatin1String("none"),
                         qPrintable(it.key() + QLatin1String(": ") + it->value(QStringLiteral("reason")).toString()));
                continue;
            }
            QCOMPARE(state, expected.value(it.key()).first);
            QCOMPARE(it->value(QStringLiteral("line")).toInt(), expected.value(it.key()).second);
        }
        // Titles are compared in the Russian text the tool emits.
        QCOMPARE(checks.value(QStringLiteral("selftest.gsm_modem")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("GSM модем"));
        QCOMPARE(checks.value(QStringLiteral("selftest.gsm_modem")).value(QStringLiteral("stamp")).toString(),
                 QStringLiteral("10:00:03.100"));
        QCOMPARE(checks.value(QStringLiteral("selftest.gsm_modem")).value(QStringLiteral("controls")).toArray(),
                 QJsonArray{QStringLiteral("LL_DS4")});
        // The voltage appears with two decimals and its unit, so 6.9 V must read "6.90 В".
        QVERIFY(checks.value(QStringLiteral("power")).value(QStringLiteral("reason")).toString().contains(
            QStringLiteral("6.90 В")));
        // The HDOP of 3.5 must appear in the reason as written.
        QVERIFY(checks.value(QStringLiteral("navigation.fix")).value(QStringLiteral("reason")).toString().contains(
            QStringLiteral("3.5")));
    }

    void clockIsJudgedAgainstTheLogsDate()
    {
        // 1718000042 is 2024-06-10 06:14:02; the line came at 10:00:00.060.
        const ToolRun behind = runDecode({QStringLiteral("--check"), QStringLiteral("--date"),
                                          QStringLiteral("2024-06-10"), fixture("sound.log")});
        // By the numbers in the comment above, the device clock is about 3 h 46 min behind the
        // log's time of day (10:00:00.060 − 06:14:02). Clock therefore fails, and even the sound
        // log exits 1.
        QCOMPARE(behind.exitCode, 1);
        QCOMPARE(checksById(behind.json()).value(QStringLiteral("clock")).value(QStringLiteral("state")).toString(),
                 QStringLiteral("fail"));
        QCOMPARE(checksById(behind.json()).value(QStringLiteral("clock")).value(QStringLiteral("line")).toInt(), 4);

        // The date from a saved log's proposed name.
        QTemporaryDir dir;
        // The copy's name holds the same day as the --date run, written day-month-year before the
        // time of day, so clock must fail the same way with no option given.
        const QString named = dir.filePath(QStringLiteral("VT-0451-352099001761481-10-06-2024-10-00-00.log"));
        // QFile::copy does not overwrite, but the fresh temporary directory holds no file of that
        // name.
        QVERIFY(QFile::copy(fixture("sound.log"), named));
        const ToolRun fromName = runDecode({QStringLiteral("--check"), named});
        QCOMPARE(checksById(fromName.json()).value(QStringLiteral("clock")).value(QStringLiteral("state")).toString(),
                 QStringLiteral("fail"));
        // The plain file name carries no date, so with nothing to judge against clock is "none"
        // rather than "fail".
        const ToolRun undated = runDecode({QStringLiteral("--check"), fixture("sound.log")});
        QCOMPARE(checksById(undated.json()).value(QStringLiteral("clock")).value(QStringLiteral("state")).toString(),
                 QStringLiteral("none"));
    }

    // Input the tool cannot use must give exit 2: a file that is not a log, a missing file, an
    // unknown option, or a date not in year-month-day form.
    void badInputIsRefused()
    {
        QTemporaryDir dir;
        const QString notALog = dir.filePath(QStringLiteral("x.log"));
        QFile file(notALog);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A single line that is not a log record; the error must point at it as "x.log:1".
        file.write("hello\r\n");
        file.close();
        const ToolRun run = runDecode({QStringLiteral("--check"), notALog});
        QCOMPARE(run.exitCode, 2);
        // Nothing is written to stdout, so a caller never gets partial JSON to parse.
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("x.log:1"));
        QCOMPARE(runDecode({QStringLiteral("--check"), dir.filePath(QStringLiteral("missing.log"))}).exitCode, 2);
        // An unknown option is bad input too, never taken for a failed check.
        QCOMPARE(runDecode({QStringLiteral("--check"), QStringLiteral("--no-such"), fixture("sound.log")}).exitCode, 2);
        // Day.month.year order is refused; --date takes the year-month-day form used in
        // clockIsJudgedAgainstTheLogsDate.
        QCOMPARE(runDecode({QStringLiteral("--check"), QStringLiteral("--date"), QStringLiteral("17.12.2026"),
                            fixture("sound.log")}).exitCode,
                 2);
    }

    // --report chooses the format from the output suffix: ".html" must start with the doctype and
    // ".pdf" with "%PDF-". A path whose folder does not exist gives exit 2 with a message.
    void reportIsWrittenAsHtmlAndPdf()
    {
        QTemporaryDir dir;
        const QString html = dir.filePath(QStringLiteral("report.html"));
        const ToolRun htmlRun = runDecode({QStringLiteral("--report"), html, fixture("faulty.log")});
        QVERIFY2(htmlRun.exitCode == 0, htmlRun.err.constData());
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(htmlFile.readAll());
        QVERIFY(text.startsWith(QLatin1String("<!DOCTYPE html>")));
        QVERIFY(text.contains(QStringLiteral("GSM модем")));
        QVERIFY(text.contains(QStringLiteral("352099001761487")));
        // The evidence line is quoted as its stamp, two spaces and the raw record, with ">"
        // escaped as "&gt;".
        QVERIFY(text.contains(QStringLiteral("10:00:03.100  &gt;DS=69191")));
        QVERIFY(!text.contains(QLatin1String("<script"), Qt::CaseInsensitive));

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        const ToolRun pdfRun = runDecode({QStringLiteral("--report"), pdf, fixture("faulty.log")});
        QVERIFY2(pdfRun.exitCode == 0, pdfRun.err.constData());
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        QVERIFY(pdfFile.read(5) == "%PDF-");
        // The size floor rejects a file that has the PDF header and little else.
        QVERIFY(pdfFile.size() > 1000);

        const ToolRun unwritable = runDecode({QStringLiteral("--report"),
                                              dir.filePath(QStringLiteral("no/such/folder/r.html")),
                                              fixture("faulty.log")});
        QCOMPARE(unwritable.exitCode, 2);
        // stderr must explain the refusal, not just the exit code.
        QVERIFY(!unwritable.err.isEmpty());
    }
};

// No GUI is needed here: the tool runs as a separate process through runDecode.
QTEST_GUILESS_MAIN(TestCheckTool)
#include "tst_checktool.moc"
