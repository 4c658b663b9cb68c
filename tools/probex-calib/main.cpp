// probex-calib: reads a calibration table in any layout the window writes
// (fixed-width table, CSV, XML, "X Y" lines, JSON points, JSON segments),
// writes it in another, proves the written bytes by reading them back, and
// checks a table as the window does.

#include "calibration/model/CalibrationTable.h"
#include "core/CheckedFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Exit status when the table was written but some rows with no numbers were left out of it;
// convert names each of those rows on stderr.
constexpr int kRowsLeftOut = 1;
// Exit status for every refusal: a missing, unreadable or oversized file, a table that does not
// read, bad arguments, a round trip that does not match, or output that cannot be written.
constexpr int kRefused = 2;

using namespace CalibrationTable;

// Prints one line to stderr, with the file as a prefix when one is given, and returns kRefused so
// callers can return it directly. A failure to write to stderr is dropped, because there is
// nowhere left to report it.
int refuse(const QString &file, const QString &reason)
{
    const QString message = file.isEmpty() ? QStringLiteral("probex-calib: %1\n").arg(reason)
                                           : QStringLiteral("probex-calib: %1: %2\n").arg(file, reason);
    QString ignored;
    writeStream(stderr, message.toLocal8Bit(), &ignored);
    return kRefused;
}

// Uses the same prefix as refuse but returns nothing, for findings that do not stop the command.
void note(const QString &file, const QString &text)
{
    QString ignored;
    writeStream(stderr, QStringLiteral("probex-calib: %1: %2\n").arg(file, text).toLocal8Bit(), &ignored);
}

// The table in the file, or the reason it is none.
bool readTable(const QString &file, ReadResult *result, QString *reason)
{
    QFile input(file);
    // The isFile test comes before open, so a directory gets "не файл" and a missing path gets
    // "файл не найден" instead of an open error.
    if (!QFileInfo(file).isFile()) {
        *reason = QFileInfo::exists(file) ? QStringLiteral("не файл") : QStringLiteral("файл не найден");
        return false;
    }
    if (!input.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("не удаётся прочитать: %1").arg(input.errorString());
        return false;
    }
    // A calibration table is a few kilobytes; anything past a few
    // megabytes is not one.
    constexpr qint64 kLargest = 16 * 1024 * 1024;
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (input.size() > kLargest) {
        *reason = QStringLiteral("файл больше 16 МиБ, это не тарировочная таблица");
        return false;
    }
    *result = read(input.readAll());
    // A failed parse carries its own error text, which is passed up as the reason. On success,
    // result holds the table and any problems found while reading.
    if (!result->ok) {
        *reason = result->error;
        return false;
    }
    return true;
}

// Joins the points as "x y" pairs separated by ';'. Point's x and y are strings, so points
// ("0","0") and ("10","5") give "0 0;10 5". The result is used only in the round-trip refusal
// message.
QString pointsText(const QVector<Point> &pts)
{
    QStringList out;
    for (const Point &p : pts)
        out << p.x + QLatin1Char(' ') + p.y;
    return out.join(QLatin1Char(';'));
}

int convert(const QString &file, const QString &to, const QString &outPath, const QLocale &locale)
{
    Layout layout;
    // The layout name is checked before the file is touched, so a bad --to fails even when the
    // input does not exist.
    if (!layoutFromName(to, &layout))
        return refuse(QString(), QStringLiteral("неизвестный формат «%1»: txt, csv, xml, xy, json, segments").arg(to));
    ReadResult in;
    QString reason;
    if (!readTable(file, &in, &reason))
        return refuse(file, reason);
    // Problems found while reading are reported but do not stop the conversion.
    for (const Finding &f : in.problems)
        note(file, f.text);

    // The current time and the CSV locale reach the writer through WriteContext.
    const QByteArray bytes = write(in.table, layout, WriteContext{QDateTime::currentDateTime(), locale});
    // Proven before it goes anywhere: the bytes read back as this layout
    // must give the same points.
    QVector<Finding> leftOut;
    // For every layout but Txt, leftOut is handed to points to collect findings. For Txt no list
    // is passed, so leftOut stays empty and a Txt conversion never exits with 1.
    const QVector<Point> expected = points(in.table.rows, layout == Layout::Txt ? nullptr : &leftOut);
    // The bytes are read back as the target layout.
    const ReadResult back = read(bytes, layout);
    // Any mismatch refuses before a byte reaches stdout or the output file. The message shows the
    // points read back, or the read error, next to the expected points.
    if (!back.ok || points(back.table.rows) != expected)
        return refuse(file, QStringLiteral("записанное в формате %1 не читается обратно теми же точками (%2 вместо %3)")
                                .arg(to, back.ok ? pointsText(points(back.table.rows)) : back.error,
                                     pointsText(expected)));

    QString error;
    // With no -o the bytes go to stdout and are flushed here, so a failed write gives exit 2
    // instead of being lost at exit.
    if (outPath.isEmpty()) {
        if (!writeStream(stdout, bytes, &error) || !flushStream(stdout, &error))
            return refuse(QStringLiteral("stdout"), error);
    } else if (!CheckedFile::writeAll(outPath, bytes, &error)) {
        return refuse(outPath, error);
    } else {
        // And the file on the disk too.
        QFile written(outPath);
        // Reopens the written file and reads it again as the same layout. If it cannot be opened,
        // a default ReadResult is compared instead.
        const ReadResult disk = written.open(QIODevice::ReadOnly) ? read(written.readAll(), layout) : ReadResult();
        if (!disk.ok || points(disk.table.rows) != expected)
            return refuse(outPath, QStringLiteral("файл записан, но при чтении обратно точки не совпали"));
    }
    // Left-out rows are named only once the output has been written and verified, and they turn
    // the exit status from 0 into 1.
    for (const Finding &f : leftOut)
        note(file, f.text + QStringLiteral(" — строка не записана"));
    return leftOut.isEmpty() ? 0 : kRowsLeftOut;
}

// Prints one compact JSON line {points, warnings}. The warnings are the read problems of kind
// "unreadable", followed by whatever check finds for the given portion, which is 0 when --portion
// was not given.
int checkTable(const QString &file, double portion)
{
    ReadResult in;
    QString reason;
    if (!readTable(file, &in, &reason))
        return refuse(file, reason);
    QJsonArray warnings;
    const auto add = [&warnings](const Finding &f) {
        warnings.append(QJsonObject{{QStringLiteral("row"), f.row},
                                    {QStringLiteral("kind"), f.kind},
                                    {QStringLiteral("text"), f.text}});
    };
    // Of the problems found while reading, only the "unreadable" ones become warnings; the others
    // are dropped here.
    for (const Finding &f : in.problems) {
        if (f.kind == QLatin1String("unreadable"))
            add(f);
    }
    for (const Finding &f : check(in.table.rows, portion))
        add(f);
    // points counts the points the rows give, not the lines in the file.
    const QJsonObject result{{QStringLiteral("points"), int(points(in.table.rows).size())},
                             {QStringLiteral("warnings"), warnings}};
    QString error;
    // The JSON and its newline go out in one write and are flushed at once, so a failing stdout
    // gives exit 2.
    if (!writeStream(stdout, QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n', &error)
        || !flushStream(stdout, &error))
        return refuse(QStringLiteral("stdout"), error);
    // Warnings never change the exit status: check returns 0 whenever the table read and the
    // output was written.
    return 0;
}

} // namespace

// Parses the arguments and dispatches to convert or check. Every argument error goes through
// refuse with no file prefix, so it exits with 2.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("probex-calib"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Тарировочные таблицы Veltor Probex для платформ мониторинга.\n\n"
        "  probex-calib convert ТАБЛИЦА --to txt|csv|xml|xy|json|segments [-o ФАЙЛ]\n"
        "      читает таблицу любого формата (формат узнаётся по содержимому) и пишет её в другом\n"
        "      (без -o — в стандартный вывод); записанное читается обратно и сверяется по точкам.\n"
        "  probex-calib check ТАБЛИЦА [--portion ЛИТРЫ]\n"
        "      печатает {\"points\":N,\"warnings\":[{\"row\":N,\"kind\":…,\"text\":…}]}: падающие или\n"
        "      повторяющиеся показания, нерастущие уровни, строки без чисел, порции не того объёма.\n\n"
        "Форматы: txt — таблица фиксированной ширины, как её пишет кнопка записи (Windows-1251);\n"
        "csv — «показание;уровень»; xml — <point x=… y=…/>; xy — «X Y» в строке, десятичная точка;\n"
        "json — [{\"in\":X,\"out\":Y}]; segments — [{\"x\":X,\"a\":A,\"b\":B}], Y = a·X + b от x до следующего x.\n\n"
        "Код выхода: 0 — готово; 1 — записано, но строки без чисел не вошли (названы в stderr);\n"
        "2 — вход не таблица (пустой, двоичный, без единой числовой строки, нет файла) или неверные\n"
        "аргументы: «probex-calib: ФАЙЛ: причина» в stderr."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("convert или check"));
    parser.addPositionalArgument(QStringLiteral("table"), QStringLiteral("Файл таблицы."));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Формат записи: txt, csv, xml, xy, json, segments."),
                                QStringLiteral("format"));
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                 QStringLiteral("Файл для записи (без него — стандартный вывод)."),
                                 QStringLiteral("file"));
    const QCommandLineOption portion(QStringLiteral("portion"),
                                     QStringLiteral("Объём одной порции в литрах: проверять, что каждая строка "
                                                    "добавляет одну порцию (±20 %)."),
                                     QStringLiteral("litres"));
    const QCommandLineOption locale(QStringLiteral("locale"),
                                    QStringLiteral("Локаль CSV (например ru_RU: десятичная запятая и «;»); "
                                                   "по умолчанию точка и «,»."),
                                    QStringLiteral("name"));
    parser.addOptions({to, out, portion, locale});
    // A parse error, such as an unknown option or an option missing its value, is refused with
    // exit 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(QString(), parser.errorText() + QStringLiteral("; см. --help"));
    // The help text is written to stdout through writeStream, and the command exits with 0.
    if (parser.isSet(QStringLiteral("help"))) {
        QString ignored;
        writeStream(stdout, parser.helpText().toLocal8Bit(), &ignored);
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    // Exactly one command and one file are accepted; options may stand anywhere among them.
    if (args.size() != 2)
        return refuse(QString(), QStringLiteral("нужны команда и один файл; см. --help"));
    const QString command = args.at(0);
    const QString file = args.at(1);
    if (command == QLatin1String("convert")) {
        if (!parser.isSet(to))
            return refuse(QString(), QStringLiteral("convert: нужен --to; см. --help"));
        // Without --locale the CSV uses the C locale, which the help describes as a decimal point
        // with ',' as the separator.
        QLocale csvLocale = QLocale::c();
        if (parser.isSet(locale)) {
            csvLocale = QLocale(parser.value(locale));
            // QLocale falls back to C for a name it does not know. So a C result for any name
            // other than "C" itself means the name was unknown.
            if (csvLocale.language() == QLocale::C && parser.value(locale) != QLatin1String("C"))
                return refuse(QString(), QStringLiteral("неизвестная локаль: %1").arg(parser.value(locale)));
        }
        return convert(file, parser.value(to), parser.value(out), csvLocale);
    }
    if (command == QLatin1String("check")) {
        // Stays 0 when --portion is absent, and check receives it that way.
        double litres = 0;
        if (parser.isSet(portion)) {
            bool ok = false;
            litres = QString(parser.value(portion)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            // Written as !(litres > 0) so that zero, negative values and NaN are all refused.
            if (!ok || !(litres > 0))
                return refuse(QString(), QStringLiteral("--portion: нужен объём больше 0 литров"));
        }
        return checkTable(file, litres);
    }
    // Any command other than convert or check is refused with exit 2.
    return refuse(QString(), QStringLiteral("неизвестная команда «%1»: convert или check").arg(command));
}
