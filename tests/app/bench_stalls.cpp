// The long actions of a long session, run in turn in the real window while
// it holds a large session fed by the simulator at full rate: for each, how
// long it took and how late the event loop got meanwhile (a 10 ms timer
// notes its lateness). Prints figures; the goal is every stall under 50 ms.
//
// PROBEX_STALL_LINES: the session's lines (10 000 000 by default; a few
// hundred thousand make a quick check). The actions run once the flood is
// in, so what the probe sees is theirs, not the flood's; the lines the
// window still takes meanwhile are counted.
#include "app/CheckSession.h"
#include "app/LogTools.h"
#include "app/MainForm.h"
#include "calibration/CalibrationColumn.h"
#include "calibration/CalibrationPage.h"
#include "checks/report/CheckReport.h"
#include "core/BackgroundWrite.h"
#include "checks/window/CheckWindow.h"
#include "serial/CommDrv.h"
#include "sessionlog/LogSearchBar.h"
#include "sessionlog/SessionLog.h"
#include "sessionlog/SessionLogSaver.h"
#include "trends/TrendSession.h"
#include "trends/TrendWindow.h"
#include "../support/FloodSupport.h"
#include "../support/WindowSupport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

struct Action
{
    const char *name;
    // Starts the action; returns false when it could not start.
    std::function<bool()> start;
    // True once the action is over (at once for one that blocks).
    std::function<bool()> done;
    // The file it wrote or read, for its size.
    QString file;
};

} // namespace

class BenchStalls : public QObject
{
    Q_OBJECT
private slots:
    void longActions()
    {
#ifndef PROBEX_SIM_PATH
        QSKIP("The simulator is not built on this platform");
#else
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const qint64 lines = qEnvironmentVariableIntValue("PROBEX_STALL_LINES") > 0
            ? qEnvironmentVariableIntValue("PROBEX_STALL_LINES") : 10000000;
        const qint64 sent = lines;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        QProcess sim;
        const QString path = startFlood(sim, sent);
        QVERIFY2(!path.isEmpty(), sim.readAllStandardError().constData());

        auto form = formOffering({path});
        form->show();
        LatenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.restart();
        portEntry(*form, path)->trigger();
        QVERIFY(form->driver()->Connected());
        SessionLog &log = *form->sessionLog();
        QTRY_VERIFY_WITH_TIMEOUT(log.lineCount() >= lines, 3600000);
        // The simulator has sent its count and stays quiet.
        qInfo().noquote() << QStringLiteral("session: %1 lines in %2 s, event loop at most %3 ms late while feeding")
                                 .arg(log.lineCount())
                                 .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                                 .arg(probe.worstMs());

        // Calibration tables far longer than any sensor's: 500 rows, and
        // 5000 that take their lines in many slices.
        const auto writeTable = [&](const QString &name, int rows) {
            const QString path = dir.filePath(name);
            QByteArray bytes;
            for (int i = 0; i < rows; ++i)
                bytes += QByteArray::number(i * 2) + ' ' + QByteArray::number(i * 0.5, 'f', 1) + "\r\n";
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return QString();
            return path;
        };
        const QString table = writeTable(QStringLiteral("table.xy"), 500);
        const QString longTable = writeTable(QStringLiteral("long-table.xy"), 5000);
        QVERIFY(!table.isEmpty() && !longTable.isEmpty());

        // Every recorded series on the trend window, before the clock runs.
        const QStringList seriesNames = form->trends()->recorder().names();
        QVERIFY(!seriesNames.isEmpty());
        form->trends()->showTrend(seriesNames.first(), seriesNames.first());
        for (const QString &name : seriesNames.mid(1))
            form->trends()->addTrend(name, name);
        QTest::qWait(200);

        LogSearchBar *search = form->logTools()->searchBar();
        CheckWindow *checks = form->checks()->checkWindow();
        TrendSession *trends = form->trends();
        const QString logFile = dir.filePath(QStringLiteral("session.log"));
        const QString html = dir.filePath(QStringLiteral("report.html"));
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        const QString csv = dir.filePath(QStringLiteral("trends.csv"));
        QString error;

        const Action actions[] = {
            {"save log",
             [&] { return form->saveLogTo(logFile); },
             [&] { return !form->logSaver()->isRunning(); }, logFile},
            {"search whole session",
             [&] {
                 search->openBar();
                 form->findChild<QCheckBox *>(QStringLiteral("LogSearchSession"))->setChecked(true);
                 form->findChild<QLineEdit *>(QStringLiteral("LogSearch"))->setText(QStringLiteral(">GS=9;4"));
                 return true;
             },
             [&] { return search->sessionCount() >= 0 && !search->sessionSearchRunning(); }, QString()},
            {"report (HTML)",
             [&] { return checks->saveReportTo(html); },
             [&] { return !checks->reportWriter()->isRunning(); }, html},
            {"report (PDF)",
             [&] { return checks->saveReportTo(pdf); },
             [&] { return !checks->reportWriter()->isRunning(); }, pdf},
            {"trend export (CSV, every series)",
             [&] { return trends->window()->exportCsv(csv); },
             [&] { return !trends->window()->csvWriter()->isRunning(); }, csv},
            {"calibration read (500 rows)",
             [&] { return form->calibrationPage()->loadTable(1, table); },
             [&] { return form->calibrationPage()->column(1)->rowsPending() == 0; }, table},
            {"calibration read (5000 rows)",
             [&] { return form->calibrationPage()->loadTable(2, longTable); },
             [&] { return form->calibrationPage()->column(2)->rowsPending() == 0; }, longTable},
        };
        for (const Action &action : actions) {
            QTest::qWait(200); // what the previous action left settles
            probe.restart();
            QElapsedTimer took;
            took.start();
            const bool started = action.start();
            QVERIFY2(started, qPrintable(QStringLiteral("%1 did not start: %2").arg(action.name, error)));
            QTRY_VERIFY_WITH_TIMEOUT(action.done(), 1800000);
            const qint64 ms = took.elapsed();
            QTest::qWait(30); // the probe's next tick notes a stall that just ended
            qInfo().noquote() << QStringLiteral("%1: %2 ms%3; event loop at most %4 ms late")
                                     .arg(QLatin1String(action.name), -34)
                                     .arg(ms, 7)
                                     .arg(action.file.isEmpty()
                                              ? QString()
                                              : QStringLiteral(", %1 bytes").arg(QFileInfo(action.file).size()))
                                     .arg(probe.worstMs());
        }
        sim.terminate();
        sim.waitForFinished();
#endif
    }
};

QTEST_MAIN(BenchStalls)
#include "bench_stalls.moc"
