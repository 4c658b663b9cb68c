/*
 * Turns the command line into SimOptions. The simulator's own options come from a table, the
 * replay and fault options are declared by their own modules, and Qt's parser processes the
 * arguments before anything is read. Values are then checked in a fixed order (replay, faults,
 * stream, identity), and the first refusal stops parsing with its reason in error. Options not
 * given keep their defaults, except the seed, which is drawn at random.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

// The largest --rate accepted; higher values are refused, not clamped.
constexpr double kMaxRate = 1e6;

struct OptionRow
{
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *description;
};

// The simulator's own options; --replay and its companions and --fault are
// declared where they are read.
constexpr OptionRow kOptions[] = {
    {"link", "путь",
     "Положить ещё и символьную ссылку на устройство по этому пути (старая ссылка заменяется; при выходе "
     "удаляется)."},
    {"rate", "строк", "Строк в секунду (по умолчанию 20) или \"max\" — так быстро, как принимает линия."},
    {"seed", "n", "Начальное число для повторяемых значений (по умолчанию случайное)."},
    {"count", "n", "Замолчать после n строк потока (на команды отвечает и дальше)."},
    {"quiet-start", nullptr, "Не слать поток, пока программа не включит лог (D 10;1 или D 9;1)."},
    {"unit-id", "id", "ID блока в записи >DN=."},
    {"imei", "imei", "IMEI модема в записи >MN=."},
    {"model", "код", "Код модели в записи >DI= (от 200 до 203, по умолчанию 201)."},
};

QCommandLineOption optionFrom(const OptionRow &row)
{
    const QString name = QLatin1String(row.name);
    const QString description = QString::fromUtf8(row.description);
    // Without a value name the option is a plain switch, so isSet is all it tells.
    if (!row.valueName)
        return QCommandLineOption(name, description);
    return QCommandLineOption(name, description, QString::fromUtf8(row.valueName));
}

bool refuse(QString *error, const char *reason)
{
    *error = QString::fromUtf8(reason);
    return false;
}

// Texts that end up inside records must not break them.
bool recordSafe(const QString &text)
{
    // size counts UTF-16 units, but every accepted character is ASCII, so 32 is also the byte
    // count after toLatin1.
    if (text.isEmpty() || text.size() > 32)
        return false;
    for (QChar c : text) {
        // 0x21..0x7E leaves out space, control characters and non-ASCII; ';' separates fields and
        // '>' starts a record, so for example "A;B" is refused.
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || c == u';' || c == u'>')
            return false;
    }
    return true;
}

// --link, --rate, --seed, --count and --quiet-start: how the stream runs.
bool readStreamOptions(const QCommandLineParser &parser, SimOptions &options, QString *error)
{
    options.link = parser.value(QStringLiteral("link"));
    if (parser.isSet(QStringLiteral("rate"))) {
        const QString value = parser.value(QStringLiteral("rate"));
        bool ok = false;
        const double lines = value.toDouble(&ok);
        if (value == QLatin1String("max"))
            options.rate = 0;
        else if (ok && lines > 0 && lines <= kMaxRate)
            options.rate = lines;
        else
            return refuse(error, "--rate: нужно положительное число строк в секунду или \"max\"");
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // toUInt fails on negative or out-of-range text, so a bad seed is refused rather than
        // wrapped.
        options.settings.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            return refuse(error, "--seed: нужно целое неотрицательное число");
    } else {
        // Without --seed, each run draws a different seed.
        options.settings.seed = QRandomGenerator::global()->generate();
    }
    if (parser.isSet(QStringLiteral("count"))) {
        bool ok = false;
        options.count = parser.value(QStringLiteral("count")).toLongLong(&ok);
        // Zero is refused even though SimOptions reads a count of 0 as unlimited; leaving --count
        // out gives unlimited.
        if (!ok || options.count <= 0)
            return refuse(error, "--count: нужно положительное число строк");
    }
    options.settings.quietStart = parser.isSet(QStringLiteral("quiet-start"));
    return true;
}

// --unit-id, --imei and --model: what the terminal says it is.
bool readIdentityOptions(const QCommandLineParser &parser, SimSettings &settings, QString *error)
{
    if (parser.isSet(QStringLiteral("unit-id"))) {
        const QString unitId = parser.value(QStringLiteral("unit-id"));
        if (!recordSafe(unitId))
            return refuse(error, "--unit-id: от 1 до 32 печатных символов ASCII, без пробела, ';' и '>'");
        settings.unitId = unitId.toLatin1();
    }
    if (parser.isSet(QStringLiteral("imei"))) {
        const QString imei = parser.value(QStringLiteral("imei"));
        if (!recordSafe(imei))
            return refuse(error, "--imei: от 1 до 32 печатных символов ASCII, без пробела, ';' и '>'");
        settings.imei = imei.toLatin1();
    }
    if (parser.isSet(QStringLiteral("model"))) {
        bool ok = false;
        settings.model = parser.value(QStringLiteral("model")).toInt(&ok);
        // A conversion failure and a value outside 200..203 share one message; 204, for example,
        // is refused.
        if (!ok || settings.model < 200 || settings.model > 203)
            return refuse(error, "--model: допустимы 200, 201, 202 и 203");
    }
    return true;
}

} // namespace

bool parseSimOptions(const QCoreApplication &app, SimOptions &options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Имитирует терминал Veltor на псевдотерминале. Печатает в первой строке путь к устройству, шлёт все "
        "записи телеметрии и отвечает на команды программы (\\r>I 1\\n, \\r>D 10;0\\n, "
        "\\r>S ISS1 apn;логин;пароль\\n, ...). Завершается по SIGINT или SIGTERM."));
    parser.addHelpOption();
    for (const OptionRow &row : kOptions)
        parser.addOption(optionFrom(row));
    const ReplayOptions replayOptions = addReplayOptions(parser);
    const QCommandLineOption fault = SimFaults::option();
    parser.addOption(fault);
    // process handles --help and unknown options itself and exits, so the readers below see only
    // known options.
    parser.process(app);

    // Replay is read first, so its error is the one reported when several options are bad.
    if (!readReplayOptions(parser, replayOptions, options.replay, error))
        return false;
    if (!options.faults.parse(parser.values(fault), error))
        return false;
    // && stops at the first refusal, so identity options go unread when a stream option fails.
    return readStreamOptions(parser, options, error) && readIdentityOptions(parser, options.settings, error);
}
