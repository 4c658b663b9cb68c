// probex-sim: a Veltor terminal on a pseudo-terminal, for demonstrations,
// training and tests. Prints the slave device path, streams telemetry and
// answers the tool's command lines until SIGINT or SIGTERM.

#include "DeviceLink.h"
#include "LiveStream.h"
#include "PtyLink.h"
#include "SimOptions.h"
#include "SimReplay.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// A stop request becomes a byte on a socket pair, read in the event loop, so
// that it ends in a clean exit (which removes the symlink).
bool catchStopSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return true;
}

// The parser's own words (usage, unknown option) in Russian, as probex
// speaks: Qt's translations from Qt's folder or from "translations" beside
// the program. The simulator shares no code with the program, so it loads
// the catalogue itself.
void speakRussian(QCoreApplication &app)
{
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
            app.installTranslator(translator);
            return;
        }
        delete translator;
    }
}

int fail(const QString &message)
{
    std::fprintf(stderr, "probex-sim: %s\n", qPrintable(message));
    return 2;
}

int runUntilStopped(QCoreApplication &app)
{
    const int code = app.exec();
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // First of all, so that a stop request arriving during start-up still ends
    // in a clean exit.
    if (!catchStopSignals())
        return fail(QStringLiteral("не удалось создать пару сокетов (socketpair)"));

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("probex-sim"));
    speakRussian(app);

    SimOptions options;
    QString error;
    if (!parseSimOptions(app, options, &error))
        return fail(error);
    // A log that cannot be replayed is refused before the device appears.
    std::unique_ptr<QIODevice> replayLog;
    if (!options.replay.file.isEmpty()) {
        replayLog = openReplayLog(options.replay.file, &error);
        if (!replayLog)
            return fail(error);
        if (const QString problem = checkReplayLog(*replayLog, options.replay.file); !problem.isEmpty())
            return fail(problem);
    }

    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    PtyLink link;
    if (!link.open(&error))
        return fail(error);
    DeviceLink deviceLink;
    if (!options.link.isEmpty() && !deviceLink.place(options.link, link.slavePath(), &error))
        return fail(error);

    std::printf("%s\n", qPrintable(link.slavePath()));
    std::fflush(stdout);

    if (!options.replay.file.isEmpty()) {
        SimReplay replay(link, options.replay, *replayLog);
        replay.start();
        return runUntilStopped(app);
    }
    LiveStream stream(link, options);
    stream.start();
    return runUntilStopped(app);
}
