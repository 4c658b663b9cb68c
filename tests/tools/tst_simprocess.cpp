// The built probex-sim as the tool meets it: a process that prints a device
// path, a pseudo-terminal opened with QSerialPort, lines in and commands out.
// Also the simulator's pty end on its own.
#include "PtyLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Bound on each single wait for the process or the port. A silence this long counts as failure.
constexpr int kWaitMs = 5000;

// One simulator process, terminated when the test leaves its scope.
class Sim
{
public:
    // Kills rather than terminates, which only makes sure no process outlives the test. Tests that
    // check a normal exit and link removal call terminate themselves first.
    ~Sim()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    // Starts it and returns the device path from the first line of stdout.
    QString start(const QStringList &arguments)
    {
        // The simulator's path is fixed at build time through PROBEX_SIM_PATH.
        m_process.setProgram(QStringLiteral(PROBEX_SIM_PATH));
        m_process.setArguments(arguments);
        m_process.start();
        // Returns empty if the process does not start or if a wait passes kWaitMs without a
        // complete line. Each wait is bounded, but partial output that keeps arriving keeps the
        // loop going.
        if (!m_process.waitForStarted(kWaitMs))
            return {};
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kWaitMs))
                return {};
        }
        // Only the first stdout line is consumed, with its newline trimmed off.
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }

    QProcess &process() { return m_process; }

    // CPU seconds used so far, from /proc.
    double cpuSeconds() const
    {
        // Reads the kernel's per-process stat file. -1 means it could not be opened, for example
        // once the process is gone.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // Fields after the command name, which is in parentheses: state is
        // field 3, utime 14, stime 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Splitting after ") " makes index 0 field 3, so indexes 11 and 12 are utime and stime in
        // clock ticks. Dividing by _SC_CLK_TCK gives seconds; for example, 150 ticks at 100 per
        // second is 1.5 s.
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess m_process;
};

bool openPort(QSerialPort &port, const QString &path)
{
    port.setPortName(path);
    port.setBaudRate(115200);
    // Opened read-write because the tests both read records and write commands.
    return port.open(QIODevice::ReadWrite);
}

// Reads whole lines until `count` have come or nothing arrives for a while.
QByteArrayList readLines(QSerialPort &port, int count, QByteArray &rest)
{
    QByteArrayList lines;
    while (lines.size() < count) {
        // rest carries the bytes after the last whole line from one call to the next, so a line
        // split across reads is neither lost nor cut. Returned lines keep their trailing newline.
        int end = rest.indexOf('\n');
        if (end < 0) {
            // Stops early with fewer than count lines when the port stays silent for kWaitMs;
            // callers compare the size to find out.
            if (!port.waitForReadyRead(kWaitMs))
                break;
            rest += port.readAll();
            continue;
        }
        // end + 1 includes the '\n'. For example, rest ">DS=1\r\n>D" yields ">DS=1\r\n" and keeps
        // ">D" for later.
        lines += rest.left(end + 1);
        rest.remove(0, end + 1);
    }
    return lines;
}

// Reads lines until one starts with `prefix`.
bool waitForLine(QSerialPort &port, const QByteArray &prefix, QByteArray &rest, int maxLines = 2000)
{
    // Reads one line at a time so that lines after the match stay in rest for the next read. Gives
    // up after maxLines lines or on silence.
    for (int i = 0; i < maxLines; ++i) {
        const QByteArrayList lines = readLines(port, 1, rest);
        if (lines.isEmpty())
            return false;
        if (lines.first().startsWith(prefix))
            return true;
    }
    return false;
}

QByteArray joined(const QSignalSpy &spy)
{
    QByteArray all;
    // Concatenates the first argument of every emission, so data that arrived in several chunks
    // compares as one byte string.
    for (const QList<QVariant> &call : spy)
        all += call.value(0).toByteArray();
    return all;
}

bool isRecord(const QByteArray &line)
{
    // A record is ">", an upper-case tag of letters and digits, "=", a value without CR, LF or
    // ">", then exactly CRLF. ">GK=1;2\r\n" matches; two records glued together as
    // ">ML=23\r>MS=7\r\n" do not.
    static const QRegularExpression form(QStringLiteral("^>[A-Z][A-Z0-9]*=[^\\r\\n>]*\\r\\n$"));
    // Latin-1 maps each byte to one character, so any byte sequence can be matched.
    return form.match(QString::fromLatin1(line)).hasMatch();
}

} // namespace

class TestSimProcess : public QObject
{
    Q_OBJECT

private slots:
    void streamsRecordsAndAnswersCommands();
    void quietStartAnswersThenStreamsOnLogOn();
    void countStopsTheStreamButNotTheAnswers();
    void fullPtyIsWaitedOutWithoutSpinning();
    void staleSymlinkIsReplacedAndRemoved();
    void refusedArguments_data();
    void refusedArguments();
    void helpIsInRussian();
    void regularFileIsNotReplacedByTheLink();
    void ptyLinkCarriesBothWaysAndDropsUnread();
};

void TestSimProcess::streamsRecordsAndAnswersCommands()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString linkPath = dir.filePath(QStringLiteral("veltor0"));
    Sim sim;
    const QString device = sim.start({QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--rate"),
                                      QStringLiteral("200"), QStringLiteral("--link"), linkPath});
    QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));
    // The link must point at exactly the device the simulator printed.
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), device);

    QSerialPort port;
    QVERIFY2(openPort(port, linkPath), qPrintable(port.errorString()));
    QByteArray rest;
    // With --seed 3 and --rate 200 the stream starts without any command, and all 60 lines must be
    // whole records.
    const QByteArrayList lines = readLines(port, 60, rest);
    QCOMPARE(lines.size(), 60);
    for (const QByteArray &line : lines)
        QVERIFY2(isRecord(line), line.constData());

    // A write is stored and comes back on the next read, between stream lines.
    port.write("\r>S ISS2 apn.test;user;secret\n");
    port.write("\r>I 9\n");
    QVERIFY(port.waitForBytesWritten(kWaitMs));
    // Records keep streaming, so the answer is searched for among up to 2000 lines.
    QVERIFY(waitForLine(port, ">ISS2=apn.test;user;secret\r\n", rest));

    port.close();
    // terminate, not kill, so the simulator can exit normally with code 0 and remove its link.
    sim.process().terminate();
    QVERIFY(sim.process().waitForFinished(kWaitMs));
    QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process().exitCode(), 0);
    QVERIFY2(!QFileInfo(linkPath).isSymLink(), "the symlink is removed on exit");
}

void TestSimProcess::quietStartAnswersThenStreamsOnLogOn()
{
    Sim sim;
    // --quiet-start holds back the stream, so the first lines read can only be the answer.
    const QString device = sim.start({QStringLiteral("--quiet-start"), QStringLiteral("--seed"),
                                      QStringLiteral("8"), QStringLiteral("--rate"), QStringLiteral("500")});
    QVERIFY(!device.isEmpty());
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));

    // Split across two writes, the way a slow link may deliver it.
    port.write("\r>I");
    // Waiting until the first half is written lets the halves reach the simulator as separate
    // pieces, so command assembly across reads is exercised.
    QVERIFY(port.waitForBytesWritten(kWaitMs));
    port.write(" 1\n");
    QVERIFY(port.waitForBytesWritten(kWaitMs));
    QByteArray rest;
    // The answer to this command is four lines in a fixed order: DS, PB, RW, DF.
    const QByteArrayList status = readLines(port, 4, rest);
    QCOMPARE(status.size(), 4);
    QVERIFY2(status.at(0).startsWith(">DS="), status.at(0).constData());
    QVERIFY(status.at(1).startsWith(">PB="));
    QVERIFY(status.at(2).startsWith(">RW="));
    QVERIFY(status.at(3).startsWith(">DF="));

    port.write("\r>D 10;1\n");
    QVERIFY(port.waitForBytesWritten(kWaitMs));
    // The log-on command is what starts the stream; a GK record must appear within 50 lines.
    QVERIFY2(waitForLine(port, ">GK=", rest, 50), "navigation output starts on log-on");
}

void TestSimProcess::countStopsTheStreamButNotTheAnswers()
{
    Sim sim;
    // --count 25 with --rate max sends 25 records as fast as possible and then stops streaming.
    const QString device = sim.start({QStringLiteral("--count"), QStringLiteral("25"), QStringLiteral("--rate"),
                                      QStringLiteral("max"), QStringLiteral("--seed"), QStringLiteral("1")});
    QVERIFY(!device.isEmpty());
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));
    QByteArray rest;
    const QByteArrayList lines = readLines(port, 25, rest);
    QCOMPARE(lines.size(), 25);

    // The restart answer must be the very next line: nothing streams any more.
    port.write("\r>D 1;0\n");
    QVERIFY(port.waitForBytesWritten(kWaitMs));
    // The restart command's answer is read as five lines: SERV=0 first, then a DI record whose
    // value starts with 201;.
    const QByteArrayList next = readLines(port, 5, rest);
    QCOMPARE(next.size(), 5);
    QCOMPARE(next.first(), QByteArray(">SERV=0\r\n"));
    QVERIFY(next.at(1).startsWith(">DI=201;"));
}

void TestSimProcess::fullPtyIsWaitedOutWithoutSpinning()
{
    Sim sim;
    const QString device = sim.start({QStringLiteral("--rate"), QStringLiteral("max")});
    QVERIFY(!device.isEmpty());
    QSerialPort port;
    QVERIFY2(openPort(port, device), qPrintable(port.errorString()));

    // Nobody reads: the pty fills within moments, after which the simulator
    // must sleep on its write notifier. A loop retrying EAGAIN would burn a
    // whole core.
    QTest::qSleep(500);
    // The first 500 ms let the pty fill; only the CPU time of the next 1.5 s is measured.
    const double before = sim.cpuSeconds();
    QTest::qSleep(1500);
    const double used = sim.cpuSeconds() - before;
    // A negative reading means /proc could not be read, and the test fails instead of using a
    // bogus difference.
    QVERIFY2(before >= 0, "process statistics readable");
    // 0.3 s of CPU in 1.5 s of wall time is a 20% bound, far below a whole core.
    QVERIFY2(used < 0.3, qPrintable(QStringLiteral("%1 s of CPU while blocked").arg(used)));

    // Reading again gets whole lines: writes cut short by the full pty go on
    // where they stopped.
    QByteArray rest;
    // All 3000 lines must be whole records; a write resumed at the wrong offset would show up as a
    // broken line.
    const QByteArrayList lines = readLines(port, 3000, rest);
    QCOMPARE(lines.size(), 3000);
    for (const QByteArray &line : lines)
        QVERIFY2(isRecord(line), line.constData());
}

void TestSimProcess::staleSymlinkIsReplacedAndRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString linkPath = dir.filePath(QStringLiteral("veltor"));
    // The link starts out pointing at a path that does not exist, as a link left behind by a
    // process that did not clean up would.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), linkPath));
    Sim sim;
    const QString device = sim.start({QStringLiteral("--link"), linkPath, QStringLiteral("--quiet-start")});
    QVERIFY(!device.isEmpty());
    // The stale link is replaced by one pointing to the new device, and it is gone again after a
    // normal exit.
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), device);
    sim.process().terminate();
    QVERIFY(sim.process().waitForFinished(kWaitMs));
    QCOMPARE(sim.process().exitCode(), 0);
    QVERIFY(!QFileInfo(linkPath).isSymLink());
}

void TestSimProcess::refusedArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row must make the simulator refuse to start, printing no device path.
    QTest::newRow("rate not a number") << QStringList{QStringLiteral("--rate"), QStringLiteral("fast")};
    QTest::newRow("rate zero") << QStringList{QStringLiteral("--rate"), QStringLiteral("0")};
    QTest::newRow("negative count") << QStringList{QStringLiteral("--count"), QStringLiteral("-3")};
    QTest::newRow("seed not a number") << QStringList{QStringLiteral("--seed"), QStringLiteral("x")};
    // Unit ids containing ";" or a ">DS=" tag are refused, as are IMEIs with a blank.
    QTest::newRow("unit id with ;") << QStringList{QStringLiteral("--unit-id"), QStringLiteral("A;B")};
    QTest::newRow("unit id with a tag") << QStringList{QStringLiteral("--unit-id"), QStringLiteral("A>DS=0")};
    QTest::newRow("IMEI with a blank") << QStringList{QStringLiteral("--imei"), QStringLiteral("35 69")};
    QTest::newRow("unknown model") << QStringList{QStringLiteral("--model"), QStringLiteral("204")};
}

void TestSimProcess::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(QStringLiteral(PROBEX_SIM_PATH), arguments);
    QVERIFY(process.waitForFinished(kWaitMs));
    // Exit code 2 marks refused arguments; a normal run ends with 0.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(process.readAllStandardOutput().isEmpty(), "no device path printed");
    // Said in Russian, as probex says it.
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY(!error.isEmpty());
    // Any Cyrillic letter in stderr is taken as the message being in Russian.
    QVERIFY2(error.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))), qPrintable(error));
}

void TestSimProcess::helpIsInRussian()
{
    QProcess process;
    process.start(QStringLiteral(PROBEX_SIM_PATH), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // Checks fixed phrases and option names of the usage text, including the placeholder after
    // --link.
    QVERIFY2(help.contains(QStringLiteral("Использование")), qPrintable(help));
    QVERIFY(help.contains(QStringLiteral("Имитирует терминал Veltor")));
    QVERIFY(help.contains(QStringLiteral("--unit-id")));
    QVERIFY(help.contains(QStringLiteral("--link <путь>")));
}

void TestSimProcess::regularFileIsNotReplacedByTheLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QProcess process;
    process.start(QStringLiteral(PROBEX_SIM_PATH), {QStringLiteral("--link"), path});
    QVERIFY(process.waitForFinished(kWaitMs));
    // An existing regular file at the link path is refused with exit code 2, and its content stays
    // byte for byte.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestSimProcess::ptyLinkCarriesBothWaysAndDropsUnread()
{
    PtyLink link;
    QString error;
    // PtyLink is the simulator's own pty end, tested here without the process.
    QVERIFY2(link.open(&error), qPrintable(error));

    // Lines written while no tool listens wait in the pty until dropped.
    link.send(QByteArray(3000, 'x'));
    // pendingBytes 0 means all 3000 bytes were handed to the pty. unreadBytes then counts them
    // waiting for a reader and is polled until it reaches 3000.
    QCOMPARE(link.pendingBytes(), 0);
    QTRY_COMPARE(link.unreadBytes(), 3000);
    // discardUnread empties the pty, leaving nothing for the next reader.
    link.discardUnread();
    QCOMPARE(link.unreadBytes(), 0);

    QSerialPort port;
    QVERIFY2(openPort(port, link.slavePath()), qPrintable(port.errorString()));
    // After the drop, the first line the opened port reads is the one sent now.
    link.send(">DS=69239\r\n");
    QByteArray rest;
    QCOMPARE(readLines(port, 1, rest), QByteArrayList{">DS=69239\r\n"});

    // Raw mode: the command's CR and LF arrive unchanged, nothing echoes back.
    QSignalSpy spy(&link, &PtyLink::received);
    port.write("\r>I 1\n");
    QVERIFY(port.waitForBytesWritten(kWaitMs));
    // QTRY_COMPARE polls because received may fire several times with pieces of the command.
    QTRY_COMPARE(joined(spy), QByteArray("\r>I 1\n"));
    // No data coming back within 100 ms shows the pty does not echo.
    QVERIFY(!port.waitForReadyRead(100));
}

QTEST_GUILESS_MAIN(TestSimProcess)
#include "tst_simprocess.moc"
