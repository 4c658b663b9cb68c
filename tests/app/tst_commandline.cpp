// The command line of probex: the parsed options, the built program run
// without a display, and the options applied to the real window with a
// pseudo-terminal as the port.
#include "app/MainForm.h"
#include "app/StartupOptions.h"
#include "serial/CommDrv.h"
#include "../support/PtyPair.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registers Outcome with Qt's meta-type system so that it can be carried in a QVariant.
Q_DECLARE_METATYPE(StartupOptions::Outcome)

namespace {

using Outcome = StartupOptions::Outcome;

// parseStartupOptions takes the whole argument list with the program name first, so
// parse({"--speed", "9600"}) hands it {"probex", "--speed", "9600"}.
StartupOptions parse(const QStringList &arguments)
{
    return parseStartupOptions(QStringList{QStringLiteral("probex")} + arguments);
}

// Captured results of one run of the built program; exitCode stays -1 and both texts stay empty
// when the run timed out or did not end normally.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The built program with no display of any kind to reach.
Run runProbex(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed as well, so a platform chosen for the tests (such as offscreen)
    // does not reach the child, and it starts with no display at all.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PROBEX_PATH), arguments);
    Run run;
    // After 20 s the process is killed and the default Run is returned, so a hang shows up as exit
    // code -1.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash also gives -1, so the exit code of a run that crashed never matches an expected 0 or
    // 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private:
    // The window under test, created inside each test that needs one and destroyed in cleanup, so
    // no test sees the window of another.
    std::unique_ptr<TForm1> m_form;

    // Finds a child of the window by object name; the checks use it for menus, actions and labels.
    template <class T> T *w(const char *name) const { return m_form->findChild<T *>(QLatin1String(name)); }
    // Collects the entries of the "DeviceItem" menu whose "devicePath" property equals the path,
    // so a test can tell whether a device is listed once, twice or not at all.
    QList<QAction *> entriesFor(const QString &path) const
    {
        QList<QAction *> found;
        for (QAction *item : w<QMenu>("DeviceItem")->actions()) {
            if (item->property("devicePath").toString() == path)
                found << item;
        }
        return found;
    }
    // Returns whichever of the five speed actions is checked, or null when none is; per the tests
    // below, br1 is the start's choice, br3 goes with 19200 and br4 with 9600.
    QAction *checkedSpeed() const
    {
        for (const char *name : {"br1", "br2", "br3", "br4", "br5"}) {
            if (w<QAction>(name)->isChecked())
                return w<QAction>(name);
        }
        return nullptr;
    }

private slots:
    // Clears PROBEX_EXTRA_PORTS so that ports from the environment or a previous test do not join
    // the device list.
    void init() { qunsetenv("PROBEX_EXTRA_PORTS"); }
    void cleanup()
    {
        // The window is destroyed before the variable is cleared, so it never outlives the test
        // that made it.
        m_form.reset();
        qunsetenv("PROBEX_EXTRA_PORTS");
    }

    void acceptedCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("speed");
        // A port left empty and a speed of 0 mean the option was not given.
        QTest::newRow("none") << QStringList() << QString() << 0;
        QTest::newRow("port and speed") << QStringList{"--port", "/dev/ttyUSB0", "--speed", "9600"}
                                        << "/dev/ttyUSB0" << 9600;
        QTest::newRow("with equals signs") << QStringList{"--port=/dev/ttyACM1", "--speed=4800"} << "/dev/ttyACM1"
                                           << 4800;
        // Each of the five menu speeds is accepted on its own.
        for (int speed : {115200, 38400, 19200, 9600, 4800})
            QTest::newRow(qPrintable(QStringLiteral("speed %1").arg(speed)))
                << QStringList{"--speed", QString::number(speed)} << QString() << speed;
        // Qt's own options, such as -platform, -style and -reverse, are let through rather than
        // rejected, and the --port after them is still read.
        QTest::newRow("Qt's own options pass") << QStringList{"-platform", "offscreen", "-style", "fusion", "-reverse",
                                                              "--port", "ttyS0"}
                                               << "ttyS0" << 0;
    }
    void acceptedCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, port);
        QFETCH(int, speed);
        const StartupOptions options = parse(arguments);
        QCOMPARE(options.outcome, Outcome::Run);
        QCOMPARE(options.portPath, port);
        QCOMPARE(options.speed, speed);
    }

    void rejectedCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named"); // what the message must name
        QTest::newRow("speed off the menu") << QStringList{"--speed", "57600"} << "57600";
        QTest::newRow("speed not a number") << QStringList{"--speed", "fast"} << "fast";
        QTest::newRow("negative speed") << QStringList{"--speed", "-9600"} << "-9600";
        QTest::newRow("speed with a unit") << QStringList{"--speed=9600bps"} << "9600bps";
        // With "--speed=", the message must name 115200, one of the accepted speeds, since it
        // cannot name the empty value.
        QTest::newRow("empty speed") << QStringList{"--speed="} << "115200";
        QTest::newRow("speed without value") << QStringList{"--speed"} << "--speed";
        QTest::newRow("port without value") << QStringList{"--port"} << "--port";
        QTest::newRow("empty port") << QStringList{"--port="} << "--port";
        QTest::newRow("unknown option") << QStringList{"--baud", "9600"} << "baud";
        QTest::newRow("stray argument") << QStringList{"/dev/ttyUSB0"} << "/dev/ttyUSB0";
    }
    void rejectedCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const StartupOptions options = parse(arguments);
        QCOMPARE(options.outcome, Outcome::Invalid);
        QVERIFY2(options.text.contains(named), qPrintable(options.text));
        // A rejected line leaves neither a port nor a speed behind.
        QVERIFY(options.portPath.isEmpty() && options.speed == 0);
    }

    void helpAndVersion()
    {
        const StartupOptions version = parse({"--version"});
        QCOMPARE(version.outcome, Outcome::ShowVersion);
        QCOMPARE(version.text, QStringLiteral("Veltor Probex 0.91\n"));
        // Help wins over everything else on the line, even a bad speed.
        const StartupOptions help = parse({"--speed", "1", "-h"});
        QCOMPARE(help.outcome, Outcome::ShowHelp);
        // The help names every option and lists the speeds, here checked through 4800.
        for (const char *option : {"--port", "--speed", "--help", "--version", "4800"})
            QVERIFY2(help.text.contains(QLatin1String(option)), option);
        // Qt's own options such as -platform are not listed in the help.
        QVERIFY(!help.text.contains(QLatin1String("platform")));
    }

    void builtProgramWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // all of standard output, or a part of it for help
        QTest::addColumn<QString>("err");  // a part of standard error
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Veltor Probex 0.91\n" << QString();
        QTest::newRow("short version") << QStringList{"-v"} << 0 << "Veltor Probex 0.91\n" << QString();
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--speed N" << QString();
        // A bad option or an unknown option makes the program exit with code 2 and leaves standard
        // output empty.
        QTest::newRow("bad speed") << QStringList{"--speed", "1200"} << 2 << QString() << "1200";
        QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << QString() << "verbose";
    }
    void builtProgramWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run run = runProbex(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The help is long, so it is checked by one part it contains; every other output must
        // match in full.
        if (arguments.constFirst() == QLatin1String("--help"))
            QVERIFY2(run.out.contains(out), qPrintable(run.out));
        else
            QCOMPARE(run.out, out);
        if (err.isEmpty()) {
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        } else {
            // The error text carries the program's prefix, names the bad value, and has exactly
            // two newline characters.
            QVERIFY2(run.err.startsWith(QLatin1String("probex: ")) && run.err.contains(err), qPrintable(run.err));
            // One line saying what is wrong, one pointing to the help.
            QCOMPARE(run.err.count(QLatin1Char('\n')), 2);
        }
    }

    void noOptionsLeaveTheStartAsItWas()
    {
        m_form = std::make_unique<TForm1>();
        QString problem;
        // With no options, applying succeeds and reports nothing; the window stays unconnected,
        // with the start's speed, "Нет подключения" (no connection) and "---" as the port.
        QVERIFY(applyStartupOptions(*m_form, parse({}), &problem));
        QVERIFY(problem.isEmpty());
        QVERIFY(!m_form->driver()->Connected());
        QCOMPARE(m_form->driver()->port(), 99);
        QCOMPARE(checkedSpeed(), w<QAction>("br1"));
        QCOMPARE(w<QLabel>("L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        QCOMPARE(w<QLabel>("L_PNUM")->text(), QStringLiteral("---"));
    }

    // These three come before any test that offers a bare pseudo-terminal
    // path: the port directory is the process's, and a path it was given
    // stays offered for the rest of the run.
    // A path with no device behind it yet is waited for, not refused: the
    // window says so (never that the port numbers ran out) and connects as
    // soon as a device appears there, at the speed given.
    void pathWithoutDeviceIsConnectedWhenOneAppears()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("ttyUSB7"));
        m_form = std::make_unique<TForm1>();
        QString problem;
        // Applying returns false because nothing exists at the path yet; the message names the
        // path and says "пока не найден" (not found yet), never "заняты" (taken).
        QVERIFY(!applyStartupOptions(*m_form, parse({"--port", link, "--speed", "19200"}), &problem));
        QVERIFY2(problem.contains(link), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("пока не найден")), qPrintable(problem));
        QVERIFY(!problem.contains(QStringLiteral("заняты")));
        QVERIFY(!m_form->driver()->Connected());
        QLabel *status = w<QLabel>("L_PSTAT");
        QCOMPARE(status->text(), QStringLiteral("Нет подключения"));
        // The status label keeps "Нет подключения" and carries the same message as its tooltip.
        QCOMPARE(status->toolTip(), problem);
        QVERIFY(entriesFor(link).isEmpty());
        // Although the device is missing, --speed 19200 has already checked br3.
        QCOMPARE(checkedSpeed(), w<QAction>("br3"));

        PtyPair pty;
        QString why;
        if (!pty.open(&why))
            QSKIP(qPrintable(why));
        // A symlink at the awaited path now points at the pseudo-terminal, and that is the device
        // appearing.
        QVERIFY(QFile::link(pty.slavePath(), link));
        QTRY_VERIFY_WITH_TIMEOUT(m_form->driver()->Connected(), 5000);
        QCOMPARE(entriesFor(link).size(), 1);
        QVERIFY(entriesFor(link).constFirst()->isChecked());
        // The connection opens at the speed given on the command line, not at the start's default.
        QCOMPARE(m_form->driver()->portSpeed(), TCommPortDriver::br19200);
        QCOMPARE(w<QLabel>("L_PSTAT")->text(), QStringLiteral("Ok"));
        QVERIFY(pty.write(QByteArrayLiteral(">GS=9;45;120;12;270\r\n")));
        // The first field of a ">GS=" frame shows in LL_GS0, so "9" proves the bytes reach the
        // window.
        QTRY_COMPARE(w<QLabel>("LL_GS0")->text(), QStringLiteral("9"));
    }

    // "Стоп" ends the wait for a path given with --port: a device appearing
    // later is listed, not opened.
    void stopEndsTheWaitForAGivenPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("ttyACM3"));
        m_form = std::make_unique<TForm1>();
        // A null pointer is passed for the problem text; applying still returns false because the
        // path has no device.
        QVERIFY(!applyStartupOptions(*m_form, parse({"--port", link}), nullptr));
        w<QAction>("StopAction")->trigger();
        PtyPair pty;
        QString why;
        if (!pty.open(&why))
            QSKIP(qPrintable(why));
        QVERIFY(QFile::link(pty.slavePath(), link));
        // After "Стоп", the device that appears is listed within 5 s but never opened.
        QTRY_COMPARE_WITH_TIMEOUT(entriesFor(link).size(), 1, 5000);
        QVERIFY(!m_form->driver()->Connected());
    }

    // A port given with --port is watched like one of PROBEX_EXTRA_PORTS:
    // it leaves the list with its device, comes back with it, and the
    // connection is reopened by itself.
    void givenPortFollowsItsDevice()
    {
        // The pseudo-terminal is held by pointer so it can be destroyed and replaced partway
        // through the test.
        auto pty = std::make_unique<PtyPair>();
        QString why;
        if (!pty->open(&why))
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("terminal"));
        QVERIFY(QFile::link(pty->slavePath(), link));
        m_form = std::make_unique<TForm1>();
        QVERIFY(applyStartupOptions(*m_form, parse({"--port", link, "--speed", "9600"}), nullptr));
        QVERIFY(m_form->driver()->Connected());
        // The entry's "tag" number is kept, to check that the returning device gets the same entry
        // back.
        const int number = entriesFor(link).constFirst()->property("tag").toInt();

        // Closing the pseudo-terminal and removing the link makes the device vanish; the window
        // must then drop both the connection and the entry.
        pty.reset();
        QVERIFY(QFile::remove(link));
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->driver()->Connected(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(entriesFor(link).isEmpty(), 5000);

        // The new pseudo-terminal may have a different slave path, but the link at the same path
        // is what the window follows.
        pty = std::make_unique<PtyPair>();
        QVERIFY(pty->open(&why));
        QVERIFY(QFile::link(pty->slavePath(), link));
        QTRY_VERIFY_WITH_TIMEOUT(m_form->driver()->Connected(), 5000);
        QCOMPARE(entriesFor(link).size(), 1);
        QCOMPARE(entriesFor(link).constFirst()->property("tag").toInt(), number);
        QVERIFY(entriesFor(link).constFirst()->isChecked());
        // The reopened connection keeps the 9600 given with --speed.
        QCOMPARE(m_form->driver()->portSpeed(), TCommPortDriver::br9600);
        QVERIFY(pty->write(QByteArrayLiteral(">GS=11;45;120;12;270\r\n")));
        QTRY_COMPARE(w<QLabel>("LL_GS0")->text(), QStringLiteral("11"));
    }
    // A device not in the list is added to it, picked and opened at the
    // chosen speed; it keeps its entry when the list is refreshed.
    void portAndSpeedOpenTheDevice()
    {
        PtyPair pty;
        QString why;
        if (!pty.open(&why))
            QSKIP(qPrintable(why));
        m_form = std::make_unique<TForm1>();
        QVERIFY(entriesFor(pty.slavePath()).isEmpty());

        // The problem text is preset so that the check below proves a successful apply empties it.
        QString problem = QStringLiteral("not touched");
        QVERIFY(applyStartupOptions(*m_form, parse({"--port", pty.slavePath(), "--speed", "9600"}), &problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        TCommPortDriver *driver = m_form->driver();
        QVERIFY(driver->Connected());
        QCOMPARE(driver->portSpeed(), TCommPortDriver::br9600);
        QCOMPARE(checkedSpeed(), w<QAction>("br4"));
        // As after any connection, only the chosen speed stays enabled, so br1 is disabled.
        QVERIFY(!w<QAction>("br1")->isEnabled()); // as after any start: only the chosen speed stays
        QCOMPARE(entriesFor(pty.slavePath()).size(), 1);
        QVERIFY(entriesFor(pty.slavePath()).constFirst()->isChecked());
        QCOMPARE(w<QLabel>("L_PSTAT")->text(), QStringLiteral("Ok"));
        // The port label shows just the device's file name.
        QCOMPARE(w<QLabel>("L_PNUM")->text(), QFileInfo(pty.slavePath()).fileName());

        // The terminal's bytes reach the window.
        QVERIFY(pty.write(QByteArrayLiteral(">SERV=1\r\n")));
        // ">SERV=1\r\n" is 9 bytes, and LL_PIN shows that count as "9 B".
        QTRY_COMPARE(w<QLabel>("LL_PIN")->text(), QStringLiteral("9 B"));

        // Refreshing the device list keeps exactly one entry for the device and leaves the
        // connection open.
        m_form->FindActionExecute();
        QCOMPARE(entriesFor(pty.slavePath()).size(), 1);
        QVERIFY(driver->Connected());
    }

    // A listed device is picked, not listed twice, also when it is named
    // through a symlink.
    void listedDeviceIsPickedNotAdded()
    {
        PtyPair pty;
        QString why;
        if (!pty.open(&why))
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("by-id-terminal"));
        QVERIFY(QFile::link(pty.slavePath(), link));
        m_form = formOffering({pty.slavePath()});
        // The number of listed entries is counted before applying, to prove that naming the device
        // through a symlink adds no entry.
        const int listed = w<QMenu>("DeviceItem")->actions().size();

        QVERIFY(applyStartupOptions(*m_form, parse({"--port", link}), nullptr));
        QVERIFY(m_form->driver()->Connected());
        QCOMPARE(w<QMenu>("DeviceItem")->actions().size(), listed);
        QVERIFY(entriesFor(pty.slavePath()).constFirst()->isChecked());
        // No --speed was given, so the start's speed br1 stays checked.
        QCOMPARE(checkedSpeed(), w<QAction>("br1"));
    }

};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
