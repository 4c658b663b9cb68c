// A flood from the simulator at full rate into the real window: how fast it
// keeps up, how much memory it takes, and how late the event loop gets.
// Prints figures; asserts only that every line arrived.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "sessionlog/SessionLog.h"
#include "../support/FloodSupport.h"
#include "../support/WindowSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class BenchWindowFlood : public QObject
{
    Q_OBJECT
private slots:
    // The same flood with the check window closed and open: the checks are
    // fed either way, and judged at display pace only while it is shown.
    void flood_data()
    {
        QTest::addColumn<bool>("checkWindowOpen");
        QTest::newRow("check window closed") << false;
        QTest::newRow("check window open") << true;
    }

    void flood()
    {
        QFETCH(bool, checkWindowOpen);
#ifndef PROBEX_SIM_PATH
        QSKIP("The simulator is not built on this platform");
#else
        const qint64 lines = qEnvironmentVariableIntValue("PROBEX_FLOOD_LINES") > 0
            ? qEnvironmentVariableIntValue("PROBEX_FLOOD_LINES") : 300000;
        QProcess sim;
        const QString path = startFlood(sim, lines);
        QVERIFY2(!path.isEmpty(), sim.readAllStandardError().constData());

        auto form = formOffering({path});
        form->show();
        if (checkWindowOpen)
            form->findChild<QAction *>(QStringLiteral("ShowCheckAction"))->trigger();
        const qint64 rssBefore = residentKiB();
        LatenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.restart();
        portEntry(*form, path)->trigger();
        QVERIFY(form->driver()->Connected());
        QTRY_VERIFY_WITH_TIMEOUT(form->sessionLog()->lineCount() >= lines, 600000);
        const double seconds = clock.elapsed() / 1000.0;
        probe.stop();
        const qint64 rssAfter = residentKiB();
        QCOMPARE(form->sessionLog()->lineCount(), lines);
        qInfo().noquote() << QTest::currentDataTag() << QStringLiteral(": %1 lines, %2 bytes in %3 s: %4 lines/s; RSS %5 -> %6 KiB; "
                                            "event loop at most %7 ms late")
                                 .arg(lines).arg(form->receivedTotal()).arg(seconds, 0, 'f', 2)
                                 .arg(qint64(lines / seconds)).arg(rssBefore).arg(rssAfter).arg(probe.worstMs());
        sim.terminate();
        sim.waitForFinished();
#endif
    }
};

QTEST_MAIN(BenchWindowFlood)
#include "bench_window_flood.moc"
