// A misbehaving terminal through real pseudo-terminals against the window:
// cut off mid-frame, 64 KiB without a line feed, megabyte bursts, NUL and
// 0x98 bytes, CR only, the far side gone and back at once, and the
// simulator's own fault switches. Whatever comes, the window keeps answering,
// LL_PIN counts every byte and the saved log holds every line.
#include "app/MainForm.h"
#include "core/Cp1251.h"
#include "serial/CommDrv.h"
#include "serial/FrameSplitter.h"
#include "sessionlog/SessionLogSaver.h"
#include "sessionlog/model/LogText.h"
#include "sessionlog/model/SessionLogLine.h"
#include "telemetry/FieldScanner.h"
#include "../support/DialogSupport.h"
#include "../support/WindowSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The longest the window may go without answering. Generous on purpose: it
// tells a frozen or crashed window from a busy one on a loaded machine, it
// is not a speed figure.
constexpr qint64 kMaxStallMs = 5000;
constexpr int kFloodTimeoutMs = 180000;

// A 10 ms timer in the window's event loop; the longest gap between its ticks
// is the longest the window did not answer.
class EventLoopProbe
{
public:
    EventLoopProbe()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worstMs = qMax(m_worstMs, now - m_lastMs);
            m_lastMs = now;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 worstMs() const { return qMax(m_worstMs, m_clock.elapsed() - m_lastMs); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    qint64 m_worstMs = 0;
};

QLabel *label(const TForm1 &form, const char *name)
{
    return form.findChild<QLabel *>(QLatin1String(name));
}

// The log lines the window must hold for these bytes: the frames as its
// driver cuts them, each stripped and masked.
QStringList expectedLog(const QByteArray &bytes, int capacity, int endByte)
{
    QStringList bodies;
    FrameSplitter splitter(capacity, endByte);
    splitter.feed(bytes, [&](const char *frame, int size) {
        bodies << LogText::logLine(QTime(0, 0), Cp1251::toUnicode(frame, size)).mid(14);
    });
    return bodies;
}

// Saves the session log through the window's own dialog; the terminal lines'
// bodies without their stamps (the tool's own note lines go to `notes`).
QStringList savedLog(TForm1 &form, const QString &path, QStringList *notes = nullptr)
{
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            answerer.stop();
            answerWith(dialog, path);
        }
    });
    answerer.start();
    form.SaveActionExecute();
    // The file is written beside the window; wait for it to be done.
    if (!QTest::qWaitFor([&] { return !form.logSaver()->isRunning(); }, 30000))
        return {QStringLiteral("(the save did not end)")};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file saved)")};
    QStringList lines = Cp1251::toUnicode(file.readAll()).split(QStringLiteral("\r\n"));
    // Every line ends in CR LF and one more CR LF closes the file.
    if (lines.size() >= 2 && lines.constLast().isEmpty() && lines.at(lines.size() - 2).isEmpty()) {
        lines.removeLast();
        lines.removeLast();
    }
    QStringList bodies;
    for (const QString &line : std::as_const(lines)) {
        if (SessionLogLine::kindOf(line) == SessionLogLine::Kind::Note) {
            if (notes)
                notes->append(line.mid(15));
            continue;
        }
        bodies.append(line.mid(14));
    }
    return bodies;
}

QByteArray recordsOfEveryKind()
{
    QFile file(QStringLiteral(PROBEX_TEST_DATA "/telemetry/all-records.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith(">SERV=0"))
            out += line.trimmed() + "\r\n";
    }
    return out;
}

// Compares long lists by their first difference, not by dumping them whole.
bool sameLines(const QStringList &actual, const QStringList &expected, QString *difference)
{
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i) {
        if (actual.at(i) != expected.at(i)) {
            *difference = QStringLiteral("line %1: \"%2\" instead of \"%3\"")
                              .arg(i).arg(actual.at(i).left(80), expected.at(i).left(80));
            return false;
        }
    }
    if (actual.size() != expected.size()) {
        *difference = QStringLiteral("%1 lines instead of %2").arg(actual.size()).arg(expected.size());
        return false;
    }
    return true;
}

} // namespace

class TestStreamFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void hostileStream_data();
    void hostileStream();
    void unplugMidFrameThenBack_data();
    void unplugMidFrameThenBack();
    void switchPortWhileTheFirstStreams();
    void simulatorFaults_data();
    void simulatorFaults();
};

void TestStreamFaults::hostileStream_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");

    const QByteArray gs = ">GS=9;45;120;12;270\r\n";
    QTest::newRow("NUL and 0x98 bytes")
        << QList<QByteArray>{QByteArray(">DN=a\0b\x98" "c\r\n", 10), QByteArray("\0\0\0\n", 4),
                             "\x98\x98\r\n", QByteArray(">GK=\0;\x98\r\n", 9), gs};
    QTest::newRow("64 KiB without a line feed")
        << QList<QByteArray>{">SA=" + QByteArray(64 * 1024 - 4, 'x'), gs};
    QByteArray crOnly;
    while (crOnly.size() < 7000)
        crOnly += ">GK=55.1;37.2\r>GS=9;45;120;12;270\r";
    QTest::newRow("CR only, then one line feed") << QList<QByteArray>{crOnly, "\n", gs};
    const QByteArray records = recordsOfEveryKind();
    QByteArray megabyte;
    while (megabyte.size() < 1000 * 1000)
        megabyte += records;
    QTest::newRow("1 MB bursts") << QList<QByteArray>{megabyte, megabyte, gs};
}

void TestStreamFaults::hostileStream()
{
    QFETCH(QList<QByteArray>, writes);
    ConnectedWindow window;
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    TForm1 &form = *window.form;
    QVERIFY(form.driver()->Connected());
    EventLoopProbe probe;

    QByteArray all;
    for (const QByteArray &bytes : writes) {
        QVERIFY(window.pty.write(bytes, kFloodTimeoutMs));
        all += bytes;
    }
    QTRY_COMPARE_WITH_TIMEOUT(form.receivedTotal(), qint64(all.size()), kFloodTimeoutMs);
    QCOMPARE(label(form, "LL_PIN")->text(), FormatByteCount(all.size()));
    QCOMPARE(form.driver()->heldSize(), 0);
    // The stream still decodes after the fault.
    QTRY_COMPARE(label(form, "LL_GS0")->text(), QStringLiteral("9"));
    qInfo("longest the window did not answer: %lld ms", probe.worstMs());
    QVERIFY2(probe.worstMs() < kMaxStallMs, qPrintable(QString::number(probe.worstMs())));

    QTemporaryDir dir;
    QString difference;
    const QStringList saved = savedLog(form, dir.filePath(QStringLiteral("session.log")));
    QVERIFY2(sameLines(saved, expectedLog(all, form.driver()->portInBufSize(), form.driver()->endByte()), &difference),
             qPrintable(difference));
}

void TestStreamFaults::unplugMidFrameThenBack_data()
{
    QTest::addColumn<bool>("waitForTheLoss");
    QTest::newRow("back after the window noticed") << true;
    QTest::newRow("back at once") << false;
}

void TestStreamFaults::unplugMidFrameThenBack()
{
    QFETCH(bool, waitForTheLoss);
    // The port's name stays, the device behind it changes: a symlink, as the
    // simulator's --link makes it.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("veltor0"));
    auto first = std::make_unique<PtyPair>();
    PtyPair second;
    QString why;
    if (!first->open(&why) || !second.open(&why))
        QSKIP(qPrintable(why));
    QVERIFY(QFile::link(first->slavePath(), link));
    std::unique_ptr<TForm1> form = formOffering({link});
    portEntry(*form, link)->trigger();
    QVERIFY(form->driver()->Connected());
    EventLoopProbe probe;

    const QByteArray before = ">GS=9;45;120;12;270\r\n>DN=U7\r\n>GK=55.7";
    QVERIFY(first->write(before));
    QTRY_COMPARE(form->driver()->heldSize(), 8);
    first.reset(); // the far side goes, mid-frame
    if (waitForTheLoss) {
        QTRY_COMPARE(label(*form, "L_PSTAT")->text(), QStringLiteral("Нет подключения"));
        QVERIFY(!form->driver()->Connected());
    }
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second.slavePath(), link));
    portEntry(*form, link)->trigger();
    QTRY_VERIFY(form->driver()->Connected());

    const QByteArray after = ">PB=12450;4120\r\n>GS=8;1;2;3;4\r\n";
    QVERIFY(second.write(after));
    QTRY_COMPARE(label(*form, "LL_GS0")->text(), QStringLiteral("8"));
    // The unfinished ">GK=55.7" went with the first device: counted nowhere,
    // glued to nothing.
    const qint64 delivered = before.size() - 8 + after.size();
    QTRY_COMPARE(form->receivedTotal(), delivered);
    QCOMPARE(form->driver()->droppedTotal(), qint64(8));
    QCOMPARE(label(*form, "LL_PIN")->text(), FormatByteCount(delivered));
    QCOMPARE(label(*form, "L_PSTAT")->text(), QStringLiteral("Ok"));
    QVERIFY2(probe.worstMs() < kMaxStallMs, qPrintable(QString::number(probe.worstMs())));

    QStringList notes;
    const QStringList saved = savedLog(*form, dir.filePath(QStringLiteral("session.log")), &notes);
    QCOMPARE(saved, (QStringList{">GS=9;45;120;12;270", ">DN=U7", ">PB=12450;4120", ">GS=8;1;2;3;4"}));
    // The dropped bytes are told in a line of their own; a loss the window
    // noticed is told before them.
    const QString dropped = QStringLiteral("Незаконченная строка отброшена (8 байт)");
    QVERIFY2(notes.filter(dropped).size() == 1, qPrintable(notes.join(QLatin1Char('|'))));
    if (waitForTheLoss) {
        QVERIFY2(notes.size() >= 2 && notes.at(0).startsWith(QStringLiteral("Устройство отключено"))
                     && notes.at(1).startsWith(dropped),
                 qPrintable(notes.join(QLatin1Char('|'))));
    }
}

void TestStreamFaults::switchPortWhileTheFirstStreams()
{
    PtyPair a;
    PtyPair b;
    QString why;
    if (!a.open(&why) || !b.open(&why))
        QSKIP(qPrintable(why));
    std::unique_ptr<TForm1> form = formOffering({a.slavePath(), b.slavePath()});
    portEntry(*form, a.slavePath())->trigger();
    QVERIFY(form->driver()->Connected());

    // A keeps streaming; the technician picks B in the middle of a line.
    QVERIFY(a.write(">GS=9;45;120;12;270\r\n>GS=9;45;1"));
    QTRY_COMPARE(form->driver()->heldSize(), 10);
    portEntry(*form, b.slavePath())->trigger();
    QVERIFY(form->driver()->Connected());
    a.write("30;12;270\r\n"); // A goes on, unheard (where the kernel keeps it or not)
    QVERIFY(b.write(">PB=12450;4120\r\n>GS=7;0;88;9;10\r\n"));
    QTRY_COMPARE(label(*form, "LL_GS0")->text(), QStringLiteral("7"));
    QCOMPARE(label(*form, "LL_GS2")->text(), QStringLiteral("88"));

    QTemporaryDir dir;
    QStringList notes;
    const QStringList saved = savedLog(*form, dir.filePath(QStringLiteral("session.log")), &notes);
    // Another port starts a new session log, and it begins with B's bytes;
    // what A left unfinished is only told.
    QCOMPARE(saved, (QStringList{">PB=12450;4120", ">GS=7;0;88;9;10"}));
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.constFirst().startsWith(QStringLiteral("Незаконченная строка отброшена (10 байт)")),
             qPrintable(notes.constFirst()));
}

void TestStreamFaults::simulatorFaults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<qint64>("unplugAfter");
    QTest::newRow("unplugged after 20001 bytes") << QStringList{"unplug-after=20001"} << qint64(20001);
    QTest::newRow("garbage, no line feed, unplugged")
        << QStringList{"garbage", "no-lf", "unplug-after=30000"} << qint64(30000);
    QTest::newRow("megabyte bursts of garbage, unplugged")
        << QStringList{"burst=1000000", "garbage", "unplug-after=2500000"} << qint64(2500000);
}

void TestStreamFaults::simulatorFaults()
{
#ifndef PROBEX_SIM_PATH
    QSKIP("probex-sim is not built on this platform");
#else
    QFETCH(QStringList, faults);
    QFETCH(qint64, unplugAfter);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("sim0"));
    QStringList arguments{"--seed", "5", "--link", link};
    if (!faults.contains(QStringLiteral("burst=1000000")))
        arguments << "--rate" << "max";
    for (const QString &fault : faults)
        arguments << "--fault" << fault;
    QProcess sim;
    sim.start(QStringLiteral(PROBEX_SIM_PATH), arguments);
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY2(sim.waitForReadyRead(10000), sim.readAllStandardError().constData());

    std::unique_ptr<TForm1> form = formOffering({link});
    portEntry(*form, link)->trigger();
    QVERIFY(form->driver()->Connected());
    EventLoopProbe probe;

    // Every byte before the cut arrives: counted, or dropped as the
    // unfinished frame whose end will not come (and said in the log).
    QTRY_COMPARE_WITH_TIMEOUT(label(*form, "L_PSTAT")->text(), QStringLiteral("Нет подключения"), kFloodTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(sim.state(), QProcess::NotRunning, 10000);
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(form->driver()->heldSize(), 0);
    QVERIFY2(form->receivedTotal() + form->driver()->droppedTotal() == unplugAfter,
             qPrintable(QStringLiteral("%1 counted + %2 dropped of %3; %4")
                            .arg(form->receivedTotal()).arg(form->driver()->droppedTotal()).arg(unplugAfter)
                            .arg(QString::fromLocal8Bit(sim.readAllStandardError()))));
    QCOMPARE(label(*form, "LL_PIN")->text(), FormatByteCount(form->receivedTotal()));
    qInfo("longest the window did not answer: %lld ms", probe.worstMs());
    QVERIFY2(probe.worstMs() < kMaxStallMs, qPrintable(QString::number(probe.worstMs())));

    // The saved log holds the session, one line per frame: none longer than
    // the receive buffer, and the lines' characters add up to at least the
    // bytes counted less the line ends stripped (at most two per frame).
    const QStringList saved = savedLog(*form, dir.filePath(QStringLiteral("session.log")));
    qint64 characters = 0;
    for (const QString &line : saved) {
        QVERIFY2(line.size() <= form->driver()->portInBufSize(), qPrintable(line.left(80)));
        characters += line.size();
    }
    QVERIFY2(characters + 2 * saved.size() >= form->receivedTotal(),
             qPrintable(QStringLiteral("%1 characters in %2 lines for %3 bytes")
                            .arg(characters).arg(saved.size()).arg(form->receivedTotal())));
#endif
}

QTEST_MAIN(TestStreamFaults)
#include "tst_streamfaults.moc"
