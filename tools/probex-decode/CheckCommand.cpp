/*
 * Runs the log checks over a saved session log. It first picks an application object, a GUI one on
 * the offscreen platform only when a PDF report is asked for, then parses the options. Each frame
 * of the log then passes through ReceivePath into a CheckBoard via BoardFeed, tagged with its line
 * number and stamp. Only after the whole log has read does it evaluate the checks at the time of
 * the last line, write the report if asked, and print the results as JSON with --check. parse
 * reads the arguments from the application object, so it runs after that object is made.
 */
#include "CheckCommand.h"

#include "JsonText.h"
#include "LogDecoder.h"

#include "checks/BoardFeed.h"
#include "checks/CheckBoard.h"
#include "checks/Checks.h"
#include "checks/report/CheckReport.h"
#include "core/CheckedFile.h"
#include "sessionlog/model/SessionLogLine.h"
#include "telemetry/ReceivePath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <memory>

namespace CheckCommand {

namespace {

// Exit status for bad input or a file that could not be written; 1 is left for a failed check.
constexpr int kBadInput = 2;

int refuse(const QString &message)
{
    std::fprintf(stderr, "probex-decode: %s\n", message.toLocal8Bit().constData());
    return kBadInput;
}

// The date of a saved log from its proposed name (unit-imei-date-time.log):
// day-month-year as a Russian system writes it, or year-month-day.
std::optional<QDate> dateFromFileName(const QString &path)
{
    // Tries day-month-year over the whole name first, and tries year-month-day only if no
    // day-month-year match is a valid date. The lookarounds stop a match from starting or ending
    // inside a longer run of digits. When several valid dates match, the last wins:
    // "a-12-03-2024-b-01-04-2024.log" gives 1 April 2024. A name with no valid date gives an empty
    // optional.
    const QString name = QFileInfo(path).fileName();
    static const QRegularExpression dmy(QStringLiteral("(?<!\\d)(\\d{1,2})-(\\d{1,2})-(\\d{4})(?!\\d)"));
    static const QRegularExpression ymd(QStringLiteral("(?<!\\d)(\\d{4})-(\\d{1,2})-(\\d{1,2})(?!\\d)"));
    QRegularExpressionMatchIterator it = dmy.globalMatch(name);
    std::optional<QDate> found;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // QDate is invalid for impossible dates such as 31-02-2024, so such matches are skipped.
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (date.isValid())
            found = date;
    }
    if (found)
        return found;
    it = ymd.globalMatch(name);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (date.isValid())
            found = date;
    }
    return found;
}

// Writes the JSON by hand in a fixed layout: keys in the order shown, one check per line indented
// by eight spaces, and every string passed through JsonText::string. An empty result list gives an
// empty "checks" array.
QByteArray checksJson(const QString &source, const QList<Checks::Result> &results)
{
    QByteArray out = "{\n    \"source\": " + JsonText::string(source) + ",\n    \"checks\": [";
    bool first = true;
    for (const Checks::Result &result : results) {
        out += first ? "\n        " : ",\n        ";
        first = false;
        QByteArray controls;
        for (const QString &control : result.controls)
            controls += (controls.isEmpty() ? "" : ", ") + JsonText::string(control);
        // line and stamp are null when the result has no valid evidence; otherwise the stamp
        // prints as hh:mm:ss.zzz.
        const bool evidence = result.evidence.isValid();
        out += "{\"id\": " + JsonText::string(result.id) + ", \"title\": " + JsonText::string(result.title)
               + ", \"state\": " + JsonText::string(Checks::stateKey(result.state))
               + ", \"reason\": " + JsonText::string(result.reason) + ", \"controls\": [" + controls + "]"
               + ", \"line\": " + (evidence ? QByteArray::number(result.evidence.line) : QByteArray("null"))
               + ", \"stamp\": "
               + (evidence ? JsonText::string(result.evidence.stamp.toString(QStringLiteral("hh:mm:ss.zzz")))
                           : QByteArray("null"))
               + "}";
    }
    out += "\n    ]\n}\n";
    return out;
}

// An empty date means no date is known for the log; the locale stays C unless --locale names
// another.
struct Options
{
    QString file;
    bool check = false;
    QString report;
    std::optional<QDate> date;
    QLocale locale = QLocale::c();
};

// Returns -1 when run should go on, or otherwise the exit code to return at once; run tests for
// code >= 0.
int parse(const QCoreApplication &app, Options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Judges a saved Veltor Probex session log with the checks of the window's \"Проверка терминала\" "
        "and prints them as JSON:\n"
        "  {\"source\", \"checks\": [{\"id\", \"title\", \"state\": \"pass\"|\"warn\"|\"fail\"|\"none\", "
        "\"reason\", \"controls\", \"line\", \"stamp\"}]}\n"
        "or writes the report (--report OUT.html or OUT.pdf).\n"
        "Exit status 0 when no check fails, 1 when one fails (--check), 2 on bad input or a file that "
        "could not be written."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The saved session log."));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Print the checks as JSON."));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Write the report: HTML, or PDF (A4) for a name ending in .pdf."),
                                    QStringLiteral("out"));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("The log's date (YYYY-MM-DD), for the terminal clock check; "
                                                 "default: from the saved log's file name."),
                                  QStringLiteral("date"));
    const QCommandLineOption locale(QStringLiteral("locale"),
                                    QStringLiteral("Format numbers as the window does in this locale."),
                                    QStringLiteral("name"));
    parser.addOptions({check, report, date, locale});
    // An unknown option is bad input (2), not a failed check (1).
    if (!parser.parse(app.arguments()))
        return refuse(parser.errorText());
    // showHelp prints the help and ends the process with status 0, so it does not return here.
    if (parser.isSet(help))
        parser.showHelp(0);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return refuse(QStringLiteral("нужен ровно один файл; см. --help"));
    options.file = files.first();
    options.check = parser.isSet(check);
    options.report = parser.value(report);
    // An explicit --date must be ISO YYYY-MM-DD and is refused otherwise. Without it, the date
    // comes from the file name and may stay empty, which is not an error.
    if (parser.isSet(date)) {
        const QDate given = QDate::fromString(parser.value(date), Qt::ISODate);
        if (!given.isValid())
            return refuse(QStringLiteral("дата не в виде ГГГГ-ММ-ДД: %1").arg(parser.value(date)));
        options.date = given;
    } else {
        options.date = dateFromFileName(options.file);
    }
    if (parser.isSet(locale)) {
        const QString name = parser.value(locale);
        // A name for which localeNamed gives nothing is refused with exit 2.
        const std::optional<QLocale> named = localeNamed(name);
        if (!named)
            return refuse(QStringLiteral("неизвестная локаль: %1").arg(name));
        options.locale = *named;
    }
    return -1;
}

// Scans the raw argv, because the choice of application type has to be made before any application
// object or parser exists. Both "--report x.pdf" and "--report=x.PDF" count, since the suffix test
// ignores case.
bool wantsPdf(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        QByteArray value;
        if (arg == "--report" && i + 1 < argc)
            value = argv[i + 1];
        else if (arg.startsWith("--report="))
            value = arg.mid(int(qstrlen("--report=")));
        if (value.toLower().endsWith(".pdf"))
            return true;
    }
    return false;
}

} // namespace

// Looks only at the option names. Whether --report has a value is left for parse to find out
// later.
bool requested(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--check" || arg == "--report" || arg.startsWith("--report="))
            return true;
    }
    return false;
}

int run(int argc, char *argv[])
{
    // The PDF is laid out with fonts (QtGui); no display is needed.
    std::unique_ptr<QCoreApplication> app;
    // QT_QPA_PLATFORM is set to offscreen only when it is not already set, so the QGuiApplication
    // needs no display.
    if (wantsPdf(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("probex-decode"));

    Options options;
    if (const int code = parse(*app, options); code >= 0)
        return code;
    // Set as the default locale, so any code that uses the default QLocale afterwards formats
    // numbers with the chosen one.
    QLocale::setDefault(options.locale);

    QFile input;
    // A file that cannot be opened is refused with the message its problem gives for that file.
    if (const auto problem = openInput(input, options.file, false))
        return refuse(problem->message(options.file));

    CheckBoard board;
    // Without a known date the board gets none; the --date help ties the date to the terminal
    // clock check.
    if (options.date)
        board.setLogDate(*options.date);
    BoardFeed sink(board);
    ReceivePath receive(sink);
    // Checked as it is read: nothing is judged or written before the end,
    // and a bad line refuses the whole log.
    SessionLogFrames frames(input);
    std::optional<InputProblem> problem;
    // next stops at the end of the log or at the first bad line, which it reports in problem. Each
    // frame's line number and stamp are set on the sink before the frame goes down the receive
    // path.
    while (frames.next(problem)) {
        sink.setLine(frames.lineNumber(),
                     QTime::fromMSecsSinceStartOfDay(frames.stampMilliseconds()));
        receive.receive(frames.frame().data(), int(frames.frame().size()));
    }
    if (!problem && frames.lines() == 0)
        problem = InputProblem{1, QStringLiteral("пустой файл")};
    if (problem)
        return refuse(problem->message(options.file));

    // Judged at the log's end: a record that stopped coming before it is stale.
    const QList<Checks::Result> results = Checks::evaluate(board, board.lastLineMs());
    // The report is written before any JSON is printed, so a failed write exits with 2 and prints
    // nothing.
    if (!options.report.isEmpty()) {
        CheckReport::Input report;
        report.board = &board;
        report.checks = results;
        report.pcTime = QDateTime::currentDateTime();
        report.source = QFileInfo(options.file).fileName();
        QString error;
        if (!CheckReport::write(options.report, report, &error))
            return refuse(QStringLiteral("%1: %2").arg(options.report, error));
    }
    // Without --check the status is 0 even when checks fail; only --check makes a failed check
    // exit with 1.
    if (!options.check)
        return 0;
    QString error;
    if (!writeStream(stdout, checksJson(options.file, results), &error) || !flushStream(stdout, &error))
        return refuse(QStringLiteral("стандартный вывод: %1").arg(error));
    // Only failures count, so results in the warn or none state still exit with 0.
    return Checks::count(results).fail > 0 ? 1 : 0;
}

} // namespace CheckCommand
