// probex-decode: a saved session log (or a raw capture of the port) through
// the window's receive path and its 61 decoders, without a window. Prints
// what the dashboard would show, as JSON.

#include "core/QtRussian.h"
#include "JsonText.h"
#include "LogDecoder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryFile>

#include <cstdio>

namespace {

constexpr int kBadInput = 2;

struct Options
{
    QString file;
    bool timeline = false;
    bool raw = false;
    QLocale locale = QLocale::c();
};

int refuse(const QString &message)
{
    std::fprintf(stderr, "probex-decode: %s\n", message.toLocal8Bit().constData());
    return kBadInput;
}

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Returns an exit code when the arguments are refused, or -1 to go on.
int parseArguments(const QCoreApplication &app, Options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Разбирает сохранённый журнал сеанса Veltor Probex (или сырую запись порта) тем же путём приёма и "
        "теми же декодерами, что и окно, и печатает то, что показала бы панель, одним объектом JSON:\n"
        "  {\"source\", \"lines\", \"bytes\", \"controls\": {NAME: {\"text\", \"color\"}}, \"errors\": "
        "[{\"line\", \"field\", \"record\"}]}\n"
        "Каждая строка журнала (\"чч:мм:сс.ммм\", два пробела, текст кадра; CR LF; Windows-1251) подаётся "
        "как кадр, присланный терминалом: его текст и CR LF. Строки заметок (\"чч:мм:сс.ммм # ...\") "
        "пропускаются. PIN-коды SIM и пароли GPRS всегда выводятся как \"****\".\n"
        "Код выхода 0 при успехе; 2 и одна строка с именем файла и его первой негодной строкой, если файла "
        "нет, он не читается, пуст или не является журналом сеанса."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("Сохранённый журнал сеанса (или сырая запись порта)."));
    const QCommandLineOption timeline(QStringLiteral("timeline"),
                                      QStringLiteral("Печатать по объекту JSON в строке на каждое записанное "
                                                     "значение, по ходу разбора: {\"time\", \"line\", \"control\", "
                                                     "\"text\", \"color\"}."));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("Файл — сырая запись байтов порта, она режется на кадры по LF, "
                                                "как в окне; \"lines\" считает кадры, \"time\" равно null."));
    const QCommandLineOption locale(QStringLiteral("locale"),
                                    QStringLiteral("Записывать числа, как окно в этой локали (например, "
                                                   "ru_RU: десятичная запятая); по умолчанию — точка локали C."),
                                    QStringLiteral("имя"));
    parser.addOptions({timeline, raw, locale});
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return refuse(QStringLiteral("нужен ровно один файл; см. --help"));
    options.file = files.first();
    options.timeline = parser.isSet(timeline);
    options.raw = parser.isSet(raw);
    if (parser.isSet(locale)) {
        const QString name = parser.value(locale);
        options.locale = QLocale(name);
        const bool asksForC = name == QLatin1String("C") || name == QLatin1String("POSIX");
        if (options.locale.language() == QLocale::C && !asksForC)
            return refuse(QStringLiteral("неизвестная локаль: %1").arg(name));
    }
    return -1;
}

QByteArray timelineRecord(const QByteArray &time, qint64 line, const QString &control, const QString &text,
                          Rgb color)
{
    return "{\"time\":" + time + ",\"line\":" + QByteArray::number(line) + ",\"control\":"
           + JsonText::string(control) + ",\"text\":" + JsonText::string(text) + ",\"color\":\""
           + JsonText::color(color).toLatin1() + "\"}\n";
}

QByteArray controlsObject(const LogDecoder &decoder)
{
    QJsonObject controls;
    for (const QString &name : decoder.writtenControls()) {
        if (!decoder.shows(name))
            continue;
        controls.insert(name, QJsonObject{{QStringLiteral("text"), decoder.shownText(name)},
                                          {QStringLiteral("color"), JsonText::color(decoder.shownColor(name))}});
    }
    return QJsonDocument(controls).toJson(QJsonDocument::Indented).trimmed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("probex-decode"));
    // The parser's own words (usage, unknown option) in Russian, as probex speaks.
    installQtRussian(app);

    Options options;
    if (const int code = parseArguments(app, options); code >= 0)
        return code;
    // The decoders format numbers with the default locale, as in the window.
    QLocale::setDefault(options.locale);

    QFile input;
    if (const auto problem = openInput(input, options.file))
        return refuse(problem->message(options.file));
    if (!options.raw) {
        // Checked in full before anything is printed: a bad log gives no
        // output but the message.
        if (const auto problem = checkSessionLog(input))
            return refuse(problem->message(options.file));
        if (!input.seek(0))
            return refuse(InputProblem{0, input.errorString()}.message(options.file));
    }

    LogDecoder decoder;
    QByteArray time = "null";
    qint64 line = 0;
    const auto onLine = [&](QByteArrayView stamp, qint64 number) {
        time = '"' + stamp.toByteArray() + '"';
        line = number;
    };

    // Conversion errors wait in a file for the summary's end: memory stays
    // flat however many there are.
    QTemporaryFile errors;
    qint64 errorCount = 0;
    if (options.timeline) {
        decoder.onWrite([&](const QString &control, const QString &text, Rgb color) {
            writeOut(timelineRecord(time, options.raw ? decoder.frames() : line, control, text, color));
        });
    } else {
        if (!errors.open())
            return refuse(QStringLiteral("не удаётся создать временный файл: %1").arg(errors.errorString()));
        decoder.onError([&](qint64 number, const QString &field, const QString &record) {
            errors.write(errorCount++ > 0 ? ",\n        " : "\n        ");
            errors.write("{\"line\": " + QByteArray::number(number) + ", \"field\": " + JsonText::string(field)
                         + ", \"record\": " + JsonText::string(record) + "}");
        });
    }

    const auto problem = options.raw ? decoder.decodeRaw(input) : decoder.decodeLog(input, onLine);
    if (problem)
        return refuse(problem->message(options.file));
    if (options.timeline)
        return std::fflush(stdout) == 0 ? 0 : 1;

    QByteArray summary = "{\n    \"source\": " + JsonText::string(options.file) + ",\n    \"lines\": "
                         + QByteArray::number(decoder.frames()) + ",\n    \"bytes\": "
                         + QByteArray::number(decoder.bytes()) + ",\n    \"controls\": ";
    summary += controlsObject(decoder).replace("\n", "\n    ");
    summary += ",\n    \"errors\": [";
    writeOut(summary);
    if (errorCount > 0) {
        errors.seek(0);
        while (!errors.atEnd())
            writeOut(errors.read(64 * 1024));
        writeOut("\n    ");
    }
    writeOut("]\n}\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
