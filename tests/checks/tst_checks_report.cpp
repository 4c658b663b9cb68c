// The report: terminal text escaped in the HTML, the PDF an A4 PDF, the
// proposed name following the saved log's rules; and the checks' tables
// against the logger page's own (titles are the status rows' captions).
#include "checks/BoardFeed.h"
#include "checks/CheckBoard.h"
#include "checks/Checks.h"
#include "checks/ValueSections.h"
#include "checks/report/CheckReport.h"
#include "dashboard/DashboardTables.h"
#include "telemetry/ReceivePath.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The same chain as the checks test, with frame i stamped 09:30:00 plus i seconds; member order
// again makes each part exist before the next one takes it.
struct Fed
{
    CheckBoard board;
    BoardFeed feed{board};
    ReceivePath receive{feed};

    void frames(const QList<QByteArray> &frames)
    {
        for (int i = 0; i < frames.size(); ++i) {
            feed.setLine(i + 1, QTime(9, 30, 0).addSecs(i));
            const QByteArray bytes = frames.at(i) + "\r\n";
            receive.receive(bytes.constData(), int(bytes.size()));
        }
    }

    // Bundles the board, its results at the newest line's time and a PC time one minute after the
    // first frame.
    CheckReport::Input input()
    {
        CheckReport::Input in;
        in.board = &board;
        in.checks = Checks::evaluate(board, board.lastLineMs());
        in.pcTime = QDateTime(QDate(2026, 12, 17), QTime(9, 31, 0));
        return in;
    }
};

// A unit name full of markup and an already escaped entity; the HTML must show it as text, so its
// & becomes &amp;amp;.
const QByteArray kHostileUnit = "<img src=x onerror=alert(1)><script>alert(2)</script>&amp;";

// Dashboard captions end in a colon and report titles do not, so the colon is cut before
// comparing.
QString withoutColon(const QString &caption)
{
    return caption.endsWith(QLatin1Char(':')) ? caption.chopped(1) : caption;
}

} // namespace

class TestChecksReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void htmlEscapesEveryTerminalText()
    {
        Fed fed;
        // Unit name, IMEI, a modem-error status, a record carrying markup and a PIN: every piece
        // of terminal text that can reach the report.
        fed.frames({">DN=" + kHostileUnit, ">MN=352099001761481", ">DS=69191", ">SA=<b>bold</b>", ">PIN1=4321"});
        CheckReport::Input input = fed.input();
        // A sent command carrying both a PIN and markup; it must come out masked and escaped.
        input.commands = {QStringLiteral("12:00:00.000  >PIN1=<i>")};
        const QString html = CheckReport::html(input);
        QVERIFY(!html.contains(QLatin1String("<img"), Qt::CaseInsensitive));
        QVERIFY(!html.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        QVERIFY(!html.contains(QLatin1String("<b>bold")));
        QVERIFY(!html.contains(QLatin1String("<i>")));
        QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;&lt;script&gt;alert(2)&lt;/script&gt;&amp;amp;")));
        // No external resource, no script: the file stands alone.
        QVERIFY(!html.contains(QLatin1String("src=\"")));
        QVERIFY(!html.contains(QLatin1String("href=")));
        // The secret stays masked in the last lines.
        QVERIFY(!html.contains(QLatin1String("4321")));
        QVERIFY(html.contains(QStringLiteral("&gt;PIN1=****")));
        // The verdict and the failed check with its line.
        QVERIFY(html.contains(QStringLiteral("ошибка: 1")));
        QVERIFY(html.contains(QStringLiteral("GSM модем")));
        QVERIFY(html.contains(QStringLiteral("3: <code>09:30:02.000  &gt;DS=69191</code>")));
        QVERIFY(html.contains(QStringLiteral("<h2>Команды</h2>")));
        // Every dashboard value with its colour.
        QVERIFY(html.contains(QStringLiteral("<td style=\"color:#ff0000\">Ошибка</td>")));
    }

    void pdfIsAnA4Pdf()
    {
        Fed fed;
        fed.frames({">DN=" + kHostileUnit, ">DS=69239", ">PB=13820;4160"});
        const QByteArray pdf = CheckReport::pdf(fed.input());
        QVERIFY(pdf.startsWith("%PDF-"));
        // A4 is 595 × 842 points.
        QVERIFY(pdf.contains("/MediaBox [0 0 595"));
    }

    void writesThroughTheCheckedWriter()
    {
        Fed fed;
        fed.frames({">DS=69239"});
        QTemporaryDir dir;
        QString error;
        // The extension is in capitals, and a PDF is still what gets written.
        const QString pdf = dir.filePath(QStringLiteral("r.PDF"));
        QVERIFY2(CheckReport::write(pdf, fed.input(), &error), qPrintable(error));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
        // The folder does not exist, so the write must fail and leave a message in error.
        QVERIFY(!CheckReport::write(dir.filePath(QStringLiteral("none/r.html")), fed.input(), &error));
        QVERIFY(!error.isEmpty());
    }

    void proposedNameFollowsTheSavedLog()
    {
        const QDateTime at(QDate(2026, 12, 17), QTime(9, 5, 7));
        const QString html = CheckReport::proposedFileName(QStringLiteral("VT/04:51"), QStringLiteral("3520 99"),
                                                           at, CheckReport::Format::Html);
        // Slashes and colons in the unit name become underscores, the space in the IMEI stays, and
        // the parts are joined with hyphens.
        QVERIFY2(html.startsWith(QStringLiteral("VT_04_51-3520 99-")), qPrintable(html));
        QVERIFY(html.endsWith(QLatin1String(".html")));
        QVERIFY(!html.contains(QLatin1Char('/')));
        const QString pdf = CheckReport::proposedFileName(QString(300, QLatin1Char('x')), QStringLiteral("35"), at,
                                                          CheckReport::Format::Pdf);
        QVERIFY(pdf.endsWith(QLatin1String(".pdf")));
        // A 300-character unit name must be cut so the whole name fits in 255 UTF-8 bytes, with
        // the extension kept.
        QVERIFY(pdf.toUtf8().size() <= 255);
        // The format is taken from the extension regardless of case, and .htm counts as HTML.
        QCOMPARE(CheckReport::formatOf(QStringLiteral("a.Pdf")), CheckReport::Format::Pdf);
        QCOMPARE(CheckReport::formatOf(QStringLiteral("a.htm")), CheckReport::Format::Html);
    }

    void selfTestTitlesAreTheStatusCaptions()
    {
        // Maps each dashboard control to its row caption, so self-test titles can be matched
        // against what the page shows.
        QHash<QString, QString> captionOf; // control → caption without its colon
        for (const DashboardTables::SectionSpec &section : DashboardTables::sections()) {
            for (const DashboardTables::RowSpec &row : section.rows) {
                if (!row.control.isEmpty())
                    captionOf.insert(row.control, withoutColon(row.caption));
            }
        }
        Fed fed;
        int selfTests = 0;
        for (const Checks::Result &result : Checks::evaluate(fed.board, 0)) {
            if (!result.id.startsWith(QLatin1String("selftest.")))
                continue;
            ++selfTests;
            QCOMPARE(result.controls.size(), 1);
            // Each self-test watches exactly one control, and its title is that control's
            // dashboard caption.
            QCOMPARE(result.title, captionOf.value(result.controls.first()));
        }
        // An empty board still yields every check, so this counts the self-tests in the table,
        // which must be ten.
        QCOMPARE(selfTests, 10);
    }

    void reportSectionsSpeakAsThePage()
    {
        QHash<QString, QString> captionOf;
        QHash<QString, QString> sectionOf;
        for (const DashboardTables::SectionSpec &section : DashboardTables::sections()) {
            for (const DashboardTables::RowSpec &row : section.rows) {
                // An input row's caption is the terminal's name for it.
                if (!row.control.isEmpty() && row.kind != DashboardTables::RowKind::Input) {
                    captionOf.insert(row.control, withoutColon(row.caption));
                    sectionOf.insert(row.control, section.title);
                }
            }
        }
        // Sensor groups are read after the sections, so a control in both takes the sensor group's
        // title.
        for (const DashboardTables::SensorGroupSpec &group : DashboardTables::sensorGroups()) {
            for (const DashboardTables::SensorRowSpec &row : group.rows) {
                sectionOf.insert(row.control, group.title);
                if (!row.caption.isEmpty())
                    captionOf.insert(row.control, withoutColon(row.caption));
            }
        }
        int compared = 0;
        for (const ValueSections::Section &section : ValueSections::sections()) {
            for (const ValueSections::Row &row : section.rows) {
                const QString name = controlName(row.control);
                // The value sections must never list a secret control.
                QVERIFY2(!LogTextSecret(name), qPrintable(name));
                if (captionOf.contains(name)) {
                    QCOMPARE(row.caption, captionOf.value(name));
                    ++compared;
                }
                if (sectionOf.contains(name))
                    QCOMPARE(section.title, sectionOf.value(name));
            }
        }
        // Guards against the comparison passing vacuously because few names matched.
        QVERIFY(compared > 60);
    }

private:
    // The secrets never stand in the report's value sections.
    static bool LogTextSecret(const QString &name)
    {
        // The controls treated here as secrets.
        return name == QLatin1String("LL_SP") || name == QLatin1String("LL_SP2") || name == QLatin1String("LL_SS21")
            || name == QLatin1String("LL_SS22");
    }
};

QTEST_MAIN(TestChecksReport)
#include "tst_checks_report.moc"
