// probex-sim: a Veltor terminal on a pseudo-terminal, for demonstrations,
// training and tests. Prints the slave device path, streams telemetry and
// answers the tool's command lines until SIGINT or SIGTERM.

#include "PtyLink.h"
#include "SimFaults.h"
#include "SimReplay.h"
#include "SimTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr double kDefaultRate = 20;
constexpr double kMaxRate = 1e6;
// Lines wait in the pty itself, not here: while this much is still queued
// (nobody reads), the paced stream skips lines instead of piling them up.
constexpr qsizetype kPacedBacklog = 4096;
// A paced stream nobody reads is thrown away beyond this, like bytes on a
// serial line with no listener: a tool connecting later starts with fresh
// lines rather than a backlog of old ones. The full-rate stream never drops.
constexpr qsizetype kStaleUnread = 2048;
// How much the full-rate stream hands to one write.
constexpr qsizetype kMaxRateChunk = 16384;
constexpr int kMaxTickMs = 50;

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Texts that end up inside records must not break them.
bool recordSafe(const QString &text)
{
    if (text.isEmpty() || text.size() > 32)
        return false;
    for (QChar c : text) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || c == u';' || c == u'>')
            return false;
    }
    return true;
}

struct Config
{
    SimSettings settings;
    QString link;
    double rate = kDefaultRate; // 0: as fast as the link allows
    qint64 count = 0;           // 0: unlimited
    ReplaySettings replay;
    SimFaults faults;
};

int fail(const QString &message)
{
    std::fprintf(stderr, "probex-sim: %s\n", qPrintable(message));
    return 2;
}

// Returns an exit code when the arguments are refused, or -1 to go on.
int parseArguments(const QCoreApplication &app, Config &config)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates a Veltor tracking terminal on a pseudo-terminal. Prints the slave device path on the first "
        "line, streams every telemetry record and answers the tool's command lines (\\r>I 1\\n, \\r>D 10;0\\n, "
        "\\r>S ISS1 apn;login;password\\n, ...). Stops on SIGINT or SIGTERM."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Also place a symlink to the device at <path> (an old symlink "
                                                 "there is replaced; removed on exit)."),
                                  QStringLiteral("path"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Lines per second (default 20), or \"max\" to write as fast "
                                                 "as the link takes them."),
                                  QStringLiteral("lines"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed for repeatable values (default: random)."),
                                  QStringLiteral("n"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Fall silent after <n> stream lines (commands are still "
                                                  "answered)."),
                                   QStringLiteral("n"));
    const QCommandLineOption quiet(QStringLiteral("quiet-start"),
                                   QStringLiteral("No stream until the tool switches a log on (D 10;1 or D 9;1)."));
    const QCommandLineOption unitId(QStringLiteral("unit-id"), QStringLiteral("Unit ID reported in >DN=."),
                                    QStringLiteral("id"));
    const QCommandLineOption imei(QStringLiteral("imei"), QStringLiteral("Modem IMEI reported in >MN=."),
                                  QStringLiteral("imei"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("Model code reported in >DI= (200 to 203, default 201)."),
                                   QStringLiteral("code"));
    parser.addOptions({link, rate, seed, count, quiet, unitId, imei, model});
    const ReplayOptions replayOptions = addReplayOptions(parser);
    const QCommandLineOption fault = SimFaults::option();
    parser.addOption(fault);
    parser.process(app);
    if (QString replayError; !readReplayOptions(parser, replayOptions, config.replay, &replayError))
        return fail(replayError);
    if (QString problem; !config.faults.parse(parser.values(fault), &problem))
        return fail(problem);

    config.link = parser.value(link);
    if (parser.isSet(rate)) {
        const QString value = parser.value(rate);
        bool ok = false;
        const double lines = value.toDouble(&ok);
        if (value == QLatin1String("max"))
            config.rate = 0;
        else if (ok && lines > 0 && lines <= kMaxRate)
            config.rate = lines;
        else
            return fail(QStringLiteral("--rate wants a positive number of lines per second or \"max\""));
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        config.settings.seed = parser.value(seed).toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed wants an unsigned integer"));
    } else {
        config.settings.seed = QRandomGenerator::global()->generate();
    }
    if (parser.isSet(count)) {
        bool ok = false;
        config.count = parser.value(count).toLongLong(&ok);
        if (!ok || config.count <= 0)
            return fail(QStringLiteral("--count wants a positive number of lines"));
    }
    config.settings.quietStart = parser.isSet(quiet);
    if (parser.isSet(unitId)) {
        if (!recordSafe(parser.value(unitId)))
            return fail(QStringLiteral("--unit-id: 1 to 32 printable ASCII characters, no blank, ';' or '>'"));
        config.settings.unitId = parser.value(unitId).toLatin1();
    }
    if (parser.isSet(imei)) {
        if (!recordSafe(parser.value(imei)))
            return fail(QStringLiteral("--imei: 1 to 32 printable ASCII characters, no blank, ';' or '>'"));
        config.settings.imei = parser.value(imei).toLatin1();
    }
    if (parser.isSet(model)) {
        bool ok = false;
        config.settings.model = parser.value(model).toInt(&ok);
        if (!ok || config.settings.model < 200 || config.settings.model > 203)
            return fail(QStringLiteral("--model wants 200, 201, 202 or 203"));
    }
    return -1;
}

// Places the symlink and removes it again, but only while it still points at
// our device: a path someone else has taken over is left alone.
class DeviceLink
{
public:
    bool place(const QString &path, const QString &target, QString *error)
    {
        const QFileInfo existing(path);
        if (existing.isSymLink()) {
            QFile::remove(path);
        } else if (existing.exists()) {
            *error = QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(path);
            return false;
        }
        if (!QFile::link(target, path)) {
            *error = QStringLiteral("cannot create the symlink %1").arg(path);
            return false;
        }
        m_path = path;
        m_target = target;
        return true;
    }

    ~DeviceLink()
    {
        if (!m_path.isEmpty() && QFileInfo(m_path).symLinkTarget() == QFileInfo(m_target).absoluteFilePath())
            QFile::remove(m_path);
    }

private:
    QString m_path;
    QString m_target;
};

} // namespace

int main(int argc, char *argv[])
{
    // First of all, so that a stop request arriving during start-up still ends
    // in a clean exit (and removes the symlink).
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return fail(QStringLiteral("socketpair failed"));
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("probex-sim"));

    Config config;
    if (const int code = parseArguments(app, config); code >= 0)
        return code;
    // A log that cannot be replayed is refused before the device appears.
    if (!config.replay.file.isEmpty()) {
        if (const QString problem = checkReplayLog(config.replay.file); !problem.isEmpty())
            return fail(problem);
    }

    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    PtyLink link;
    QString error;
    if (!link.open(&error))
        return fail(error);
    DeviceLink deviceLink;
    if (!config.link.isEmpty() && !deviceLink.place(config.link, link.slavePath(), &error))
        return fail(error);

    std::printf("%s\n", qPrintable(link.slavePath()));
    std::fflush(stdout);

    if (!config.replay.file.isEmpty()) {
        SimReplay replay(link, config.replay);
        if (!replay.start(&error))
            return fail(error);
        const int code = app.exec();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        return code;
    }

    SimTerminal terminal(config.settings);
    QElapsedTimer clock;
    clock.start();
    qint64 streamed = 0;
    const bool fullRate = config.rate == 0;
    const auto countReached = [&] { return config.count > 0 && streamed >= config.count; };
    const auto nextLine = [&] {
        QByteArray line = terminal.nextStreamLine();
        if (!line.isEmpty())
            ++streamed;
        return line;
    };

    config.faults.attach(link, nextLine);

    QObject::connect(&link, &PtyLink::received, &link, [&](const QByteArray &bytes) {
        terminal.setElapsed(clock.elapsed());
        const QByteArrayList answers = terminal.receive(bytes);
        link.send(config.faults.shape(answers.join()));
        // A log switched back on restarts the full-rate stream.
        if (fullRate && !countReached())
            link.setWantWritable(true);
    });

    // Lines are due at the rate since `base`; while the link is backed up or
    // the logs are off, the due lines are skipped, not saved up. Declared out
    // here: the pacer reads them on every tick, long after the branch below.
    qint64 baseMs = 0;
    qint64 sentSinceBase = 0;
    const auto restartPacing = [&](qint64 now) {
        baseMs = now;
        sentSinceBase = 0;
    };
    QTimer pacer;
    if (fullRate) {
        QObject::connect(&link, &PtyLink::writable, &link, [&] {
            terminal.setElapsed(clock.elapsed());
            QByteArray chunk;
            while (chunk.size() < kMaxRateChunk && !countReached()) {
                const QByteArray line = nextLine();
                if (line.isEmpty())
                    break;
                chunk += line;
            }
            // Nothing to write (logs off, count reached): sleep until a command.
            if (chunk.isEmpty()) {
                link.setWantWritable(false);
                return;
            }
            link.send(config.faults.shape(chunk));
        });
        link.setWantWritable(true);
    } else {
        QObject::connect(&pacer, &QTimer::timeout, &pacer, [&] {
            const qint64 now = clock.elapsed();
            terminal.setElapsed(now);
            if (countReached()) {
                pacer.stop();
                return;
            }
            if (link.pendingBytes() == 0 && link.unreadBytes() > kStaleUnread && !config.faults.keepsEveryByte())
                link.discardUnread();
            if (link.pendingBytes() > kPacedBacklog) {
                restartPacing(now);
                return;
            }
            const qint64 due = qint64((now - baseMs) * config.rate / 1000.0) - sentSinceBase;
            QByteArray chunk;
            for (qint64 i = 0; i < due && !countReached(); ++i) {
                const QByteArray line = nextLine();
                if (line.isEmpty()) {
                    restartPacing(now);
                    break;
                }
                chunk += line;
                ++sentSinceBase;
            }
            if (!chunk.isEmpty())
                link.send(config.faults.shape(chunk));
        });
        pacer.start(qBound(1, int(1000 / config.rate), kMaxTickMs));
    }

    const int code = app.exec();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    return code;
}
