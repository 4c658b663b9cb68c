// The command line of probex and what it does to the window at start-up.
#include "app/StartupOptions.h"

#include "app/LogTools.h"
#include "app/MenuTable.h"
#include "app/MainForm.h"
#include "app/PortConnection.h"
#include "serial/CommDrv.h"
#include "serial/PortDirectory.h"
#include "serial/PortWatcher.h"

#include <QAction>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMenu>

#include <cstdio>

namespace {

// The version comes from the project's CMakeLists.txt.
constexpr const char *kVersionLine = "Veltor Probex " PROBEX_VERSION;

// One row drives both the parser and the help text, so the two list the same options.
struct OptionRow
{
    const char *shortName; // nullptr: none
    const char *longName;
    const char *valueName; // nullptr: a flag
    const char *description;
};

// The options of probex, in the order --help lists them.
const OptionRow kOptions[] = {
    {nullptr, "port", "ПУТЬ", "подключиться при запуске к порту (например /dev/ttyUSB0), как из меню"},
    {nullptr, "speed", "N", "скорость линии, бит/с: 115200 (по умолчанию), 38400, 19200, 9600 или 4800"},
    {nullptr, "record", "ФАЙЛ", "записывать каждую принятую строку в ФАЙЛ (дописывается) в формате сохранённого лога"},
    {"h", "help", nullptr, "показать эту справку и выйти"},
    {"v", "version", nullptr, "показать версию и выйти"},
};

// Options the application object takes for itself; they are let through
// untouched and not listed in the help.
const char *const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                       "display", "geometry", "title", "name", "icon", "style", "stylesheet"};
// These take no value. Registering them, like the ones above, makes parse accept them instead of
// failing on an unknown option.
const char *const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString optionCaption(const OptionRow &row)
{
    // {"h", "help"} gives "-h, --help". A row with no short name gets four blanks instead, so its
    // long name lines up: "    --port ПУТЬ".
    QString caption = row.shortName ? QStringLiteral("-%1, ").arg(QLatin1String(row.shortName))
                                     : QStringLiteral("    ");
    caption += QStringLiteral("--") + QLatin1String(row.longName);
    if (row.valueName)
        caption += QLatin1Char(' ') + QString::fromUtf8(row.valueName);
    return caption;
}

QString helpText()
{
    QString text = QStringLiteral("Использование: probex [--port ПУТЬ] [--speed N] [--record ФАЙЛ]\n\n"
                                  "%1: сервисная программа для GPS/ГЛОНАСС-терминалов Veltor.\n"
                                  "Без параметров окно открывается, ни один порт не открыт.\n\n"
                                  "Параметры:\n")
                       .arg(QLatin1String(kVersionLine));
    // The widest caption sets the column. The negative field width in arg pads each caption on the
    // right to that width, so all descriptions start at one column.
    int width = 0;
    for (const OptionRow &row : kOptions)
        width = qMax(width, int(optionCaption(row).size()));
    for (const OptionRow &row : kOptions)
        text += QStringLiteral("  %1  %2\n").arg(optionCaption(row), -width).arg(QString::fromUtf8(row.description));
    return text;
}

StartupOptions invalid(const QString &reason)
{
    StartupOptions options;
    options.outcome = StartupOptions::Outcome::Invalid;
    options.text = QStringLiteral("probex: %1\nСправка: probex --help").arg(reason);
    return options;
}

// The five speeds of the "COM порт" menu, in bits per second.
QList<int> menuSpeeds()
{
    QList<int> speeds;
    // The speeds are taken from the menu's own table, so --speed accepts exactly what the menu
    // offers.
    for (const SpeedItemSpec &item : speedItemTable())
        speeds.append(TCommPortDriver::baudRateValue(TCommPortDriver::TPortBaudRate(item.baudRateEnum)));
    return speeds;
}

QString speedList()
{
    QStringList names;
    for (int speed : menuSpeeds())
        names.append(QString::number(speed));
    return names.join(QStringLiteral(", "));
}

// Whether two device paths name one device: /dev/serial/by-id/... and the
// /dev/ttyUSB0 it points to are one port, not two.
bool sameDevice(const QString &a, const QString &b)
{
    // canonicalFilePath is empty for a path that does not exist. The emptiness check keeps two
    // missing paths from matching through empty == empty, so they match only when the strings are
    // equal.
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// A bare name such as ttyUSB0 means the device of that name; a relative path
// is taken from the current folder.
QString devicePathOf(const QString &argument)
{
#ifdef Q_OS_WIN
    return argument;
#else
    // "ttyUSB0" becomes "/dev/ttyUSB0" when that device exists. Otherwise, and for anything with a
    // slash, the argument is made absolute from the current folder.
    if (!argument.contains(QLatin1Char('/')) && QFileInfo::exists(QStringLiteral("/dev/") + argument))
        return QStringLiteral("/dev/") + argument;
    return QFileInfo(argument).absoluteFilePath();
#endif
}

} // namespace

QString programVersion()
{
    return QStringLiteral(PROBEX_VERSION);
}

QString programNameAndVersion()
{
    return QLatin1String(kVersionLine);
}

QStringList startupArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

StartupOptions parseStartupOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-platform offscreen" is one option, as Qt reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow &row : kOptions) {
        QStringList names;
        if (row.shortName)
            names.append(QLatin1String(row.shortName));
        names.append(QLatin1String(row.longName));
        parser.addOption(QCommandLineOption(names, QString::fromUtf8(row.description),
                                            row.valueName ? QString::fromUtf8(row.valueName) : QString()));
    }
    // The values of these options are never read here; they are registered only so that the parser
    // lets them through.
    for (const char *name : kQtValueOptions)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    for (const char *name : kQtFlagOptions)
        parser.addOption(QCommandLineOption(QLatin1String(name)));

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // With single-dash words read as long options, a one-letter name came as -x and a
            // longer one as --name, and the message gives it back in that form.
            const QString name = parser.unknownOptionNames().constFirst();
            return invalid(QStringLiteral("неизвестный параметр «%1%2»")
                               .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
        }
        // The other refusal of the parser: an option that takes a value ends the line.
        for (const OptionRow &row : kOptions) {
            const QString name = QStringLiteral("--") + QLatin1String(row.longName);
            // A missing value can only be the last argument. Both "--port" and "-port" are
            // checked, since "-port" also parses as the long option.
            if (row.valueName && (arguments.constLast() == name || arguments.constLast() == name.mid(1)))
                return invalid(QStringLiteral("после «%1» нужно значение %2").arg(name, QString::fromUtf8(row.valueName)));
        }
        return invalid(QStringLiteral("ошибка в командной строке (%1)").arg(parser.errorText()));
    }

    StartupOptions options;
    // help is checked before version, and both before positional arguments, so "--help junk" still
    // prints the help.
    if (parser.isSet(QStringLiteral("help"))) {
        options.outcome = StartupOptions::Outcome::ShowHelp;
        options.text = helpText();
        return options;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        options.outcome = StartupOptions::Outcome::ShowVersion;
        options.text = QLatin1String(kVersionLine) + QLatin1Char('\n');
        return options;
    }
    if (!parser.positionalArguments().isEmpty())
        return invalid(QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().constFirst()));

    if (parser.isSet(QStringLiteral("port"))) {
        options.portPath = parser.value(QStringLiteral("port"));
        // An explicitly empty value, as in --port= or --port "", is refused rather than read as no
        // port.
        if (options.portPath.isEmpty())
            return invalid(QStringLiteral("после --port нужен путь к порту, например /dev/ttyUSB0"));
    }
    if (parser.isSet(QStringLiteral("record"))) {
        options.recordPath = parser.value(QStringLiteral("record"));
        if (options.recordPath.isEmpty())
            return invalid(QStringLiteral("после --record нужно имя файла"));
        // Made absolute now, against the folder that is current at start.
        options.recordPath = QFileInfo(options.recordPath).absoluteFilePath();
    }
    if (parser.isSet(QStringLiteral("speed"))) {
        const QString value = parser.value(QStringLiteral("speed"));
        bool isNumber = false;
        const int speed = value.toInt(&isNumber);
        // A value that is not a number, or a number such as 57600 that the menu does not offer, is
        // refused with the list of allowed speeds.
        if (!isNumber || !menuSpeeds().contains(speed)) {
            return invalid(QStringLiteral("скорость «%1» не поддерживается; допустимые значения, бит/с: %2")
                               .arg(value, speedList()));
        }
        options.speed = speed;
    }
    return options;
}

int reportStartupOutcome(const StartupOptions &options)
{
    const QByteArray text = options.text.toLocal8Bit();
    if (options.outcome == StartupOptions::Outcome::Invalid) {
        std::fprintf(stderr, "%s\n", text.constData());
        // Exits with 2; the message goes to stderr with a newline added.
        return StartupOptions::kUsageExitCode;
    }
    // No newline is added here: the help ends in one and the version line is given one.
    std::fputs(text.constData(), stdout);
    return 0;
}

bool applyStartupOptions(TForm1 &form, const StartupOptions &options, QString *problem)
{
    // Recording starts before the port opens, so the first line is in the
    // file; a file that cannot be opened is said, and the port still opens.
    QString recordProblem;
    if (!options.recordPath.isEmpty())
        form.logTools()->startRecording(options.recordPath, &recordProblem);
    // The speed is set before the port opens, so the port opens at the chosen speed.
    if (options.speed != 0)
        form.pickSpeed(options.speed);
    // No --port counts as connected.
    const bool connected = options.portPath.isEmpty() || form.connectToDevice(options.portPath, problem);
    if (recordProblem.isEmpty())
        return connected;
    // If the port opened, or failed without saying why, only the recording problem is given.
    // Otherwise the recording problem comes first, then the port's. Either way the result is
    // false, so the caller shows the recording problem.
    if (problem)
        *problem = connected || problem->isEmpty() ? recordProblem : recordProblem + QLatin1Char('\n') + *problem;
    return false;
}

bool TForm1::connectToDevice(const QString &path, QString *problem)
{
    // The path is resolved first; sameDevice then lets a /dev/serial/by-id link match the listed
    // tty it points to.
    return m_connection->connectTo(devicePathOf(path), sameDevice, problem);
}
