/*
 * Builds the check report as one HTML string, then turns it into file bytes: UTF-8 for HTML, or a
 * text document printed to a PDF writer. html() writes the head with its inline styles, then
 * appends blocks in a fixed order: identity, verdict, checks, dashboard values, calibration,
 * commands and the log tail. Every text taken from the board or the input passes through escaped()
 * before it goes into markup. Only html() reads Input::board, which must not be null, while
 * fileBytes() needs nothing but the finished text. write() joins the two on one thread; callers
 * may also run fileBytes() on another thread.
 */
#include "checks/report/CheckReport.h"

#include "checks/CheckBoard.h"
#include "checks/ValueSections.h"
#include "core/CheckedFile.h"
#include "core/FileNameParts.h"
#include "core/LocaleFormat.h"
#include "sessionlog/model/LogText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace CheckReport {

namespace {

// Terminal text made safe for HTML: markup escaped, control characters
// (which HTML cannot hold) shown as blanks.
QString escaped(const QString &text)
{
    // Bytes below 0x20 and DEL are replaced one for one by spaces, so the length is kept. For
    // example, a tab or a carriage return in a terminal line shows as a blank. Only after that is
    // the markup escaped.
    QString clean = text;
    for (QChar &c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return clean.toHtmlEscaped();
}

QString colorName(Rgb rgb)
{
    // Only the low 24 bits are kept, so anything stored above the RGB bytes drops out. The value
    // is padded to six lowercase hex digits: 0x00FF becomes #0000ff.
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString stateColor(Checks::State state)
{
    switch (state) {
    case Checks::State::Pass: return QStringLiteral("#008000");
    case Checks::State::Warn: return QStringLiteral("#a07000");
    case Checks::State::Fail: return QStringLiteral("#ff0000");
    case Checks::State::None: return QStringLiteral("#808080");
    }
    // Reached only for a value outside the four enumerators. Given this empty colour, cell()
    // writes a plain cell with no style.
    return QString();
}

QString cell(const QString &text, const QString &color = QString())
{
    // The text is inserted as it stands. Callers pass text that is already escaped, or markup they
    // built themselves, such as the evidence's code element.
    if (color.isEmpty())
        return QStringLiteral("<td>%1</td>").arg(text);
    return QStringLiteral("<td style=\"color:%1\">%2</td>").arg(color, text);
}

QString shownOrDash(const CheckBoard &board, Control control)
{
    // A control the board never received and a control with an empty value both show as a dash, so
    // the identity table always has its four rows.
    if (!board.has(control) || board.value(control).text.isEmpty())
        return QStringLiteral("—");
    return escaped(board.value(control).text);
}

void identityBlock(QString &out, const Input &input)
{
    const CheckBoard &board = *input.board;
    out += QStringLiteral("<h2>Терминал</h2>\n<table>\n");
    const std::pair<const char *, Control> rows[] = {{"Модель", Control::LL_DI0},
                                                     {"Версия ПО", Control::LL_DI1},
                                                     {"ID блока", Control::LL_DN},
                                                     {"IMEI модема", Control::LL_MN}};
    for (const auto &[caption, control] : rows)
        out += QStringLiteral("<tr><th>%1</th>%2</tr>\n").arg(QString::fromUtf8(caption), cell(shownOrDash(board, control)));
    // The PC's time is written with the locale helpers: the short date, a space, then the long
    // time.
    out += QStringLiteral("<tr><th>Дата и время ПК</th>%1</tr>\n")
               .arg(cell(escaped(LocaleFormat::shortDate(input.pcTime.date()) + QLatin1Char(' ')
                                 + LocaleFormat::longTime(input.pcTime.time()))));
    // The log row appears only for a report made from a saved log; in the window source is empty
    // and the row is left out.
    if (!input.source.isEmpty())
        out += QStringLiteral("<tr><th>Журнал</th>%1</tr>\n").arg(cell(escaped(input.source)));
    out += QStringLiteral("</table>\n");
}

void verdictBlock(QString &out, const Input &input)
{
    const Checks::Counts counts = Checks::count(input.checks);
    out += QStringLiteral("<h2>Итог</h2>\n<p class=\"verdict\">");
    // Fail, Warn, Pass, None puts the worst counts first. Every state is listed, even with a count
    // of zero.
    const std::pair<Checks::State, int> parts[] = {{Checks::State::Fail, counts.fail},
                                                   {Checks::State::Warn, counts.warn},
                                                   {Checks::State::Pass, counts.pass},
                                                   {Checks::State::None, counts.none}};
    QStringList words;
    for (const auto &[state, n] : parts)
        words << QStringLiteral("<span style=\"color:%1\">%2: %3</span>").arg(stateColor(state), Checks::stateWord(state)).arg(n);
    out += words.join(QStringLiteral(", ")) + QStringLiteral("</p>\n");
}

void checksBlock(QString &out, const Input &input)
{
    out += QStringLiteral("<h2>Проверки</h2>\n<table>\n<tr><th>Проверка</th><th>Состояние</th><th>Причина</th>"
                          "<th>Строка журнала</th></tr>\n");
    for (const Checks::Result &result : input.checks) {
        // The evidence cell shows the log line number, then the escaped log line inside a code
        // element. A check without valid evidence gets a dash.
        const QString evidence = result.evidence.isValid()
            ? QStringLiteral("%1: <code>%2</code>").arg(result.evidence.line).arg(escaped(result.evidence.logLine()))
            : QStringLiteral("—");
        out += QStringLiteral("<tr>%1%2%3%4</tr>\n")
                   .arg(cell(escaped(result.title)),
                        cell(Checks::stateWord(result.state), stateColor(result.state)),
                        cell(escaped(result.reason)), cell(evidence));
    }
    out += QStringLiteral("</table>\n");
}

void valuesBlock(QString &out, const Input &input)
{
    const CheckBoard &board = *input.board;
    out += QStringLiteral("<h2>Значения панели</h2>\n");
    for (const ValueSections::Section &section : ValueSections::sections()) {
        QString rows;
        for (const ValueSections::Row &row : section.rows) {
            // A row whose control the board has never received is left out rather than shown
            // empty. A section left with no rows is dropped together with its heading, at the
            // check below.
            if (!board.has(row.control))
                continue;
            const CheckBoard::Value &value = board.value(row.control);
            rows += QStringLiteral("<tr><th>%1</th>%2</tr>\n")
                        .arg(escaped(row.caption), cell(escaped(value.text), colorName(value.color)));
        }
        if (rows.isEmpty())
            continue;
        out += QStringLiteral("<h3>%1</h3>\n<table>\n%2</table>\n").arg(escaped(section.title), rows);
    }
}

void calibrationBlock(QString &out, const Input &input)
{
    // The calibration heading is written once, before the first column that has rows. Columns
    // without rows leave no trace, and if no column has rows the whole section is missing.
    bool any = false;
    for (const CalibrationColumn &column : input.calibration) {
        if (column.rows.isEmpty())
            continue;
        if (!any)
            out += QStringLiteral("<h2>Тарировка</h2>\n");
        any = true;
        out += QStringLiteral("<h3>%1</h3>\n<table>\n<tr>").arg(escaped(column.title));
        // Header and row cells are written as given. A row may have more or fewer cells than the
        // header.
        for (const QString &heading : column.header)
            out += QStringLiteral("<th>%1</th>").arg(escaped(heading));
        out += QStringLiteral("</tr>\n");
        for (const QStringList &row : column.rows) {
            out += QStringLiteral("<tr>");
            for (const QString &text : row)
                out += cell(escaped(text));
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n");
    }
}

void commandsBlock(QString &out, const Input &input)
{
    if (input.commands.isEmpty())
        return;
    out += QStringLiteral("<h2>Команды</h2>\n<pre>");
    for (const QString &line : input.commands)
        out += escaped(line) + QLatin1Char('\n');
    out += QStringLiteral("</pre>\n");
}

void tailBlock(QString &out, const Input &input)
{
    out += QStringLiteral("<h2>Последние строки журнала</h2>\n<pre>");
    for (const Evidence &line : input.board->tail())
        out += QStringLiteral("%1  %2\n").arg(line.line, 6).arg(escaped(line.logLine()));
    out += QStringLiteral("</pre>\n");
}

} // namespace

Format formatOf(const QString &path)
{
    // Only the suffix decides: "a.PDF" is PDF, while "a.pdf.txt" and a name with no suffix are
    // HTML.
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? Format::Pdf : Format::Html;
}

QString html(const Input &input)
{
    QString out;
    out += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Проверка терминала</title>\n<style>\n"
        "body { font-family: sans-serif; font-size: 10pt; }\n"
        "table { border-collapse: collapse; margin-bottom: 8pt; }\n"
        "th, td { border: 1px solid #c0c0c0; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
        "th { font-weight: normal; color: #404040; background: #f0f0f0; }\n"
        "pre, code { font-family: monospace; font-size: 9pt; }\n"
        ".verdict { font-size: 12pt; font-weight: bold; }\n"
        "</style>\n</head>\n<body>\n<h1>Проверка терминала</h1>\n");
    identityBlock(out, input);
    verdictBlock(out, input);
    checksBlock(out, input);
    valuesBlock(out, input);
    calibrationBlock(out, input);
    commandsBlock(out, input);
    tailBlock(out, input);
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

QByteArray pdf(const Input &input)
{
    // This takes the same route as write() does for a .pdf path: the HTML first, then the layout.
    return fileBytes(html(input), Format::Pdf);
}

QByteArray fileBytes(const QString &html, Format format)
{
    if (format == Format::Html)
        return html.toUtf8();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // A4 page with 15 mm margins on every side.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Проверка терминала"));
        writer.setCreator(QStringLiteral("Veltor Probex"));
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    return bytes;
}

bool write(const QString &path, const Input &input, QString *error)
{
    // The path alone decides the format, through its suffix. The HTML is built and the bytes are
    // made on the caller's thread.
    return CheckedFile::writeAll(path, fileBytes(html(input), formatOf(path)), error);
}

QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now, Format format)
{
    const QLatin1String suffix = format == Format::Pdf ? QLatin1String(".pdf") : QLatin1String(".html");
    // The log's rule fits its name to the length limit with ".log"; a
    // longer suffix takes its room from the longer of the two parts.
    QString unit = unitId;
    QString modem = imei;
    // The name is made by the log's rule, with the report's suffix in place of ".log". While its
    // UTF-8 form is over the byte limit, one character comes off the longer of the two parts (the
    // unit id on a tie) and the name is made again. With a 10-character unit id and a 15-character
    // IMEI, the IMEI loses characters until both are 10, then the unit id and the IMEI lose one in
    // turn, unit id first.
    for (;;) {
        QString name = LogText::proposedFileName(unit, modem, now);
        name.chop(int(qstrlen(".log")));
        name += suffix;
        // Once both parts are empty the name is returned as it stands, even if it is still over
        // the limit; this is what ends the loop.
        if (name.toUtf8().size() <= FileNameParts::kMaxNameBytes || (unit.isEmpty() && modem.isEmpty()))
            return name;
        QString &longer = unit.size() >= modem.size() ? unit : modem;
        longer.chop(1);
    }
}

} // namespace CheckReport
