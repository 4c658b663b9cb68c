// Prints how fast WriteLog takes frames under a flood, with the memo shown
// and the event loop running as in the window, and the memory it holds.
// Figures only: nothing here is asserted.
#include "SessionLogTestUtil.h"
#include "sessionlog/SessionLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    QPlainTextEdit memo;
    memo.resize(600, 400);
    memo.show();
    SessionLog log(&memo);

    const qint64 rssStart = SessionLogTest::rssKiB();
    const int frames = argc > 1 ? QByteArray(argv[1]).toInt() : 300000;
    // The poll tick hands over a few dozen frames at a time; the event loop
    // runs between ticks, so the batch timer fires as it would in the window.
    constexpr int kFramesPerTick = 64;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        log.WriteLog(QStringLiteral(">GS=%1;45;120;12;270\r\n").arg(i));
        if (i % kFramesPerTick == 0)
            app.processEvents();
    }
    log.flush();
    app.processEvents();
    const double seconds = clock.nsecsElapsed() / 1e9;

    const QString path = tmp.filePath("bench.log");
    QString error;
    QElapsedTimer saveClock;
    saveClock.start();
    const bool saved = log.saveTo(path, &error);
    const double saveSeconds = saveClock.nsecsElapsed() / 1e9;

    std::printf("WriteLog flood: %d frames in %.2f s = %.0f lines/s\n", frames, seconds, frames / seconds);
    std::printf("memo blocks: %d (cap %d)\n", memo.blockCount(), memo.maximumBlockCount());
    std::printf("RSS: start %lld KiB, end %lld KiB\n", rssStart, SessionLogTest::rssKiB());
    std::printf("save: %s, %lld bytes in %.2f s%s%s\n", saved ? "ok" : "failed",
                QFileInfo(path).size(), saveSeconds, saved ? "" : " - ", qPrintable(error));
    return 0;
}
