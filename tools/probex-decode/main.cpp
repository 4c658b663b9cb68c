// probex-decode: a saved session log (or a raw capture of the port) through
// the window's receive path and its 61 decoders, without a window. Prints
// what the dashboard would show, as JSON.

#include "CheckCommand.h"
#include "core/QtRussian.h"
#include "JsonText.h"
#include "LogDecoder.h"
#include "TempSpool.h"

#include "core/CheckedFile.h"
#include "sessionlog/model/SessionLogLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kBadInput = 2;
// What was asked for could not be reported in full: the output or the
// temporary folder took not every byte.
constexpr int kNotWritten = 1;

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

int failWrite(const QString &what, const QString &reason)
{
    std::fprintf(stderr, "probex-decode: %s: %s\n", what.toLocal8Bit().constData(),
                 reason.toLocal8Bit().constData());
    return kNotWritten;
}

int failTemporary(const TempSpool &spool)
{
    return failWrite(QStringLiteral("не удаётся записать временный файл"), spool.errorString());
}

// Standard output, checked: the first failed write stops the tool, so a
// full disk or a closed pipe never passes for a complete report.
class Output
{
public:
    bool write(const QByteArray &bytes)
    {
        return m_failed.isEmpty() && (writeStream(stdout, bytes, &m_failed) || fail());
    }
    bool flush() { return m_failed.isEmpty() && (flushStream(stdout, &m_failed) || fail()); }
    bool failed() const { return !m_failed.isEmpty(); }
    int refuse() const { return failWrite(QStringLiteral("не удаётся записать результат"), m_failed); }

private:
    bool fail()
    {
        if (m_failed.isEmpty())
            m_failed = QStringLiteral("Ошибка ввода-вывода");
        return false;
    }
    QString m_failed;
};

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
        "Файл может быть каналом FIFO или \"-\" (стандартный ввод).\n"
        "Код выхода 0 при успехе; 2 и одна строка с именем файла и его первой негодной строкой, если файла "
        "нет, он не читается, пуст или не является журналом сеанса; 1 и причина от системы, если вывод или "
        "временная папка не принимают все байты.\n"
        "С --check (проверки в JSON) или --report ОТЧЁТ.html|ОТЧЁТ.pdf (отчёт): см. "
        "\"probex-decode --check --help\"."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("Сохранённый журнал сеанса (или сырая запись порта); \"-\" — стандартный ввод."));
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
        const std::optional<QLocale> named = localeNamed(name);
        if (!named)
            return refuse(QStringLiteral("неизвестная локаль: %1").arg(name));
        options.locale = *named;
    }
    return -1;
}

QByteArray timelineRecord(QByteArrayView time, qint64 line, const QString &control, const QString &text,
                          Rgb color)
{
    return "{\"time\":" + time.toByteArray() + ",\"line\":" + QByteArray::number(line) + ",\"control\":"
           + JsonText::string(control) + ",\"text\":" + JsonText::string(text) + ",\"color\":\""
           + JsonText::color(color).toLatin1() + "\"}\n";
}

QByteArray controlsObject(const LogDecoder &decoder)
{
    QJsonObject controls;
    for (const Control control : decoder.writtenControls()) {
        if (!decoder.shows(control))
            continue;
        controls.insert(controlName(control),
                        QJsonObject{{QStringLiteral("text"), decoder.shownText(control)},
                                    {QStringLiteral("color"), JsonText::color(decoder.shownColor(control))}});
    }
    return QJsonDocument(controls).toJson(QJsonDocument::Indented).trimmed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (CheckCommand::requested(argc, argv))
        return CheckCommand::run(argc, argv);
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
    if (const auto problem = openInput(input, options.file, options.raw))
        return refuse(problem->message(options.file));
    QIODevice *source = &input;
    // A pipe is read once: it is copied to a temporary file first, so it is
    // checked in full and then decoded like any file.
    TempSpool pipeCopy;
    if (!options.raw) {
        QByteArray head;
        auto problem = readHead(input, head);
        if (!problem)
            problem = checkHead(head, head.size() < kHeadSize);
        if (problem)
            return refuse(problem->message(options.file));
        if (input.isSequential()) {
            if (!pipeCopy.open() || !pipeCopy.write(head))
                return failTemporary(pipeCopy);
            QByteArray chunk(TempSpool::kBlock, Qt::Uninitialized);
            for (;;) {
                const qint64 n = input.read(chunk.data(), chunk.size());
                if (n < 0) {
                    const QString reason = QStringLiteral("ошибка чтения: %1").arg(input.errorString());
                    return refuse(InputProblem{0, reason}.message(options.file));
                }
                if (n == 0)
                    break;
                if (!pipeCopy.write(QByteArray(chunk.constData(), n)))
                    return failTemporary(pipeCopy);
            }
            if (!pipeCopy.finish())
                return failTemporary(pipeCopy);
            source = &pipeCopy.reader();
        } else if (!input.seek(0)) {
            return refuse(InputProblem{0, input.errorString()}.message(options.file));
        }
        // A bad log gives no output but the message. The summary is printed
        // at the end, so the log is checked as it is decoded; the timeline
        // prints as it goes, so its log is checked in full first.
        if (options.timeline) {
            if (const auto problem = checkSessionLog(*source))
                return refuse(problem->message(options.file));
            if (!source->seek(0))
                return refuse(InputProblem{0, source->errorString()}.message(options.file));
        }
    }

    LogDecoder decoder;
    // The current line's stamp as a JSON string, null for a raw capture.
    char stampJson[SessionLogLine::kStampLength + 2] = {};
    QByteArrayView time("null");
    qint64 line = 0;
    const auto onLine = [&](QByteArrayView stamp, qint64 number) {
        stampJson[0] = '"';
        std::memcpy(stampJson + 1, stamp.data(), size_t(SessionLogLine::kStampLength));
        stampJson[SessionLogLine::kStampLength + 1] = '"';
        time = QByteArrayView(stampJson, sizeof stampJson);
        line = number;
    };

    Output out;
    // Conversion errors wait in a file for the summary's end: memory stays
    // flat however many there are. Every write to it is checked: a report
    // that lost its errors is no report.
    TempSpool errors;
    bool errorsLost = false;
    qint64 errorCount = 0;
    if (options.timeline) {
        decoder.onWrite([&](const QString &control, const QString &text, Rgb color) {
            out.write(timelineRecord(time, options.raw ? decoder.frames() : line, control, text, color));
        });
    } else {
        if (!errors.open())
            return failWrite(QStringLiteral("не удаётся создать временный файл"), errors.errorString());
        decoder.onError([&](qint64 number, const QString &field, const QString &record) {
            if (errorsLost)
                return;
            const QByteArray entry = QByteArray(errorCount++ > 0 ? ",\n        " : "\n        ")
                                     + "{\"line\": " + QByteArray::number(number)
                                     + ", \"field\": " + JsonText::string(field)
                                     + ", \"record\": " + JsonText::string(record) + "}";
            errorsLost = !errors.write(entry);
        });
    }

    const auto problem = options.raw ? decoder.decodeRaw(*source) : decoder.decodeLog(*source, onLine);
    if (problem)
        return refuse(problem->message(options.file));
    if (options.timeline)
        return out.flush() ? 0 : out.refuse();
    if (errorsLost || !errors.finish())
        return failTemporary(errors);

    QByteArray summary = "{\n    \"source\": " + JsonText::string(options.file) + ",\n    \"lines\": "
                         + QByteArray::number(decoder.frames()) + ",\n    \"bytes\": "
                         + QByteArray::number(decoder.bytes()) + ",\n    \"controls\": ";
    summary += controlsObject(decoder).replace("\n", "\n    ");
    summary += ",\n    \"errors\": [";
    out.write(summary);
    if (errorCount > 0) {
        QFile &spooled = errors.reader();
        qint64 copied = 0;
        while (!out.failed()) {
            const QByteArray block = spooled.read(TempSpool::kBlock);
            if (block.isEmpty())
                break;
            copied += block.size();
            out.write(block);
        }
        if (!out.failed() && copied != errors.size())
            return failWrite(QStringLiteral("не удаётся прочитать временный файл"), spooled.errorString());
        out.write("\n    ");
    }
    out.write("]\n}\n");
    return out.flush() ? 0 : out.refuse();
}
