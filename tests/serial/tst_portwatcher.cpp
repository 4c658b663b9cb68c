// The port watcher and the reconnect, headless, with pseudo-terminals behind
// symlinks that come and go as a terminal's port does when it is plugged in,
// pulled out or restarted.
#include "serial/CommDrv.h"
#include "serial/DeviceReconnect.h"
#include "serial/PortDirectory.h"
#include "serial/PortWatcher.h"
#include "../support/PtyPair.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Long enough for the once-a-second look at the extra paths, with room to
// spare on a busy machine.
constexpr int kNoticeMs = 5000;

bool pointLink(const QString &link, const QString &target)
{
    QFile::remove(link);
    return QFile::link(target, link);
}

} // namespace

class TestPortWatcher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void extraPathComingAndGoingIsAChange();
    void symlinkToAVanishedDeviceIsNotListed();
    void startsFromTheListingItIsGiven_data();
    void startsFromTheListingItIsGiven();
    void find_data();
    void find();
    void reconnectsWhenTheSameDeviceComesBack();
    void cancelEndsTheWait();
    void givesUpAfterTheLimit();
    void deviceFailingAgainAtOnceKeepsTheFirstLimit();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString link(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
};

void TestPortWatcher::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPortWatcher::extraPathComingAndGoingIsAChange()
{
    PtyPair pty;
    QString why;
    if (!pty.open(&why))
        QSKIP(qPrintable(why));
    const QString port = link("probex0");
    PortWatcher watcher({port}, false);
    QCOMPARE(watcher.source(), PortWatcher::Source::None);
    QSignalSpy changed(&watcher, &PortWatcher::portsChanged);

    QVERIFY(pointLink(port, pty.slavePath()));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kNoticeMs);
    // Nothing more happens while nothing changes: one event per change.
    watcher.checkNow();
    QCOMPARE(changed.count(), 1);

    QVERIFY(QFile::remove(port));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kNoticeMs);
}

void TestPortWatcher::symlinkToAVanishedDeviceIsNotListed()
{
    // The device a link leads to goes, in a folder nobody watches (a file
    // stands in for it: the number of a closed pseudo-terminal may go at once
    // to another program's new one).
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString device = elsewhere.filePath(QStringLiteral("device"));
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString port = link("probex0");
    const QString never = link("not-there");
    QVERIFY(pointLink(port, device));
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    PortWatcher watcher({port, never}, false);
    QSignalSpy changed(&watcher, &PortWatcher::portsChanged);
    const QStringList extras{port, never};
    QCOMPARE(PortDirectory::presentPaths(extras), QStringList{port});
    const QList<PortEntry> before = directory.listPorts({}, PortDirectory::presentPaths(extras));
    QCOMPARE(before.size(), 1);
    QCOMPARE(before.first().caption, QStringLiteral("probex0"));

    // The link stays, leading nowhere, and no watched folder changes; the
    // once-a-second look at the paths notices.
    QVERIFY(QFile::remove(device));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kNoticeMs);
    QCOMPARE(PortDirectory::presentPaths(extras), QStringList());
    QVERIFY(directory.listPorts({}, PortDirectory::presentPaths(extras)).isEmpty());
}

void TestPortWatcher::startsFromTheListingItIsGiven_data()
{
    QTest::addColumn<bool>("addPort");
    QTest::addColumn<bool>("dropPort");
    QTest::addColumn<int>("changes");
    // The listing as it is now: nothing to report. A listing with a port
    // the system does not have, or without one it has: the first look
    // reports the difference.
    QTest::newRow("the system's own listing") << false << false << 0;
    QTest::newRow("a port the system lacks") << true << false << 1;
    QTest::newRow("without the system's first port") << false << true << 1;
}

void TestPortWatcher::startsFromTheListingItIsGiven()
{
    QFETCH(bool, addPort);
    QFETCH(bool, dropPort);
    QFETCH(int, changes);
    QList<SystemPort> listing = PortDirectory::systemPorts();
    if (dropPort) {
        if (listing.isEmpty())
            QSKIP("this machine lists no serial port");
        listing.removeFirst();
    }
    if (addPort)
        listing.append({QStringLiteral("ttyNONE9"), link("ttyNONE9"), QStringLiteral("A1B2")});
    PortWatcher watcher(QStringList(), listing);
    QVERIFY(watcher.source() != PortWatcher::Source::None);
    QSignalSpy changed(&watcher, &PortWatcher::portsChanged);
    watcher.checkNow();
    QCOMPARE(changed.count(), changes);
    // What the first look saw is the new starting point.
    watcher.checkNow();
    QCOMPARE(changed.count(), changes);
}

void TestPortWatcher::find_data()
{
    QTest::addColumn<PortEntry>("device");
    QTest::addColumn<QList<PortEntry>>("present");
    QTest::addColumn<QString>("expectedPath"); // empty: not there

    const PortEntry usb{1, "ttyUSB0", "/dev/ttyUSB0", "A7X2"};
    const PortEntry plain{3, "probex0", "/tmp/probex0", ""};
    QTest::newRow("same serial, same path") << usb << QList<PortEntry>{{2, "ttyS0", "/dev/ttyS0", ""}, usb}
                                            << "/dev/ttyUSB0";
    QTest::newRow("same serial, re-enumerated elsewhere")
        << usb << QList<PortEntry>{{4, "ttyUSB1", "/dev/ttyUSB1", "A7X2"}} << "/dev/ttyUSB1";
    QTest::newRow("same serial on two paths: the old path")
        << usb << QList<PortEntry>{{4, "ttyUSB1", "/dev/ttyUSB1", "A7X2"}, usb} << "/dev/ttyUSB0";
    QTest::newRow("another adapter on the old path")
        << usb << QList<PortEntry>{{1, "ttyUSB0", "/dev/ttyUSB0", "B001"}} << "";
    QTest::newRow("no serial: the same path") << plain << QList<PortEntry>{usb, plain} << "/tmp/probex0";
    QTest::newRow("no serial: another path is another device")
        << plain << QList<PortEntry>{{5, "probex1", "/tmp/probex1", ""}} << "";
    QTest::newRow("nothing present") << usb << QList<PortEntry>{} << "";
}

void TestPortWatcher::find()
{
    QFETCH(PortEntry, device);
    QFETCH(QList<PortEntry>, present);
    QFETCH(QString, expectedPath);
    const std::optional<PortEntry> found = DeviceReconnect::find(device, present);
    QCOMPARE(found ? found->devicePath : QString(), expectedPath);
}

// The driver on an extra port whose symlink the test moves from one
// terminal to the next, with a watcher and a reconnect around it as the
// window has them.
struct ReconnectRig
{
    QString port;
    PortDirectory directory{PortDirectory::Numbering::BySeenOrder};
    TCommPortDriver driver;
    QList<QByteArray> frames;
    PortWatcher watcher;
    DeviceReconnect reconnect;

    explicit ReconnectRig(const QString &path)
        : port(path)
        , watcher({path}, false)
        , reconnect([this] { return directory.listPorts({}, PortDirectory::presentPaths({port})); },
                    [this](const PortEntry &entry) {
                        driver.setPort(entry.number);
                        return driver.Connect();
                    })
    {
        driver.setPortDirectory(&directory);
        driver.setEndByte('\n');
        driver.setOnReceiveData([this](TCommPortDriver *, const char *data, int size) { frames << QByteArray(data, size); });
        QObject::connect(&watcher, &PortWatcher::portsChanged, &reconnect, &DeviceReconnect::portsChanged);
        QObject::connect(&driver, &TCommPortDriver::connectionLost, &reconnect,
                         [this] { reconnect.begin(entry()); });
    }
    PortEntry entry() { return {directory.numberFor(port), QStringLiteral("probex0"), port, QString()}; }
};

void TestPortWatcher::reconnectsWhenTheSameDeviceComesBack()
{
    auto first = std::make_unique<PtyPair>();
    PtyPair second;
    QString why;
    if (!first->open(&why) || !second.open(&why))
        QSKIP(qPrintable(why));
    ReconnectRig rig(link("probex0"));
    QVERIFY(pointLink(rig.port, first->slavePath()));
    rig.driver.setPort(rig.entry().number);
    rig.driver.setPortSpeed(TCommPortDriver::br19200);
    QVERIFY2(rig.driver.Connect(), qPrintable(rig.driver.lastError()));
    QSignalSpy reconnected(&rig.reconnect, &DeviceReconnect::reconnected);

    // The terminal restarts: its old port goes (link and all), a new one
    // takes the name.
    first.reset();
    QVERIFY(QFile::remove(rig.port));
    QTRY_VERIFY(rig.reconnect.isWaiting());
    QVERIFY(!rig.driver.Connected());
    QVERIFY(pointLink(rig.port, second.slavePath()));
    QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, kNoticeMs);
    QVERIFY(!rig.reconnect.isWaiting());
    QVERIFY(rig.driver.Connected());
    QCOMPARE(rig.driver.portSpeed(), TCommPortDriver::br19200);
    QCOMPARE(reconnected.first().first().value<PortEntry>().devicePath, rig.port);
    QVERIFY(second.write(">GS=9;45;120;12;270\r\n"));
    QTRY_COMPARE(rig.frames, QList<QByteArray>{">GS=9;45;120;12;270\r\n"});
}

void TestPortWatcher::cancelEndsTheWait()
{
    auto first = std::make_unique<PtyPair>();
    PtyPair second;
    QString why;
    if (!first->open(&why) || !second.open(&why))
        QSKIP(qPrintable(why));
    ReconnectRig rig(link("probex0"));
    rig.reconnect.setLimitMs(300);
    QVERIFY(pointLink(rig.port, first->slavePath()));
    rig.driver.setPort(rig.entry().number);
    QVERIFY2(rig.driver.Connect(), qPrintable(rig.driver.lastError()));
    QSignalSpy reconnected(&rig.reconnect, &DeviceReconnect::reconnected);
    QSignalSpy gaveUp(&rig.reconnect, &DeviceReconnect::gaveUp);
    QSignalSpy changed(&rig.watcher, &PortWatcher::portsChanged);

    first.reset();
    QVERIFY(QFile::remove(rig.port));
    QTRY_VERIFY(rig.reconnect.isWaiting());
    rig.reconnect.cancel();
    QVERIFY(!rig.reconnect.isWaiting());
    QVERIFY(pointLink(rig.port, second.slavePath()));
    // The device is back and seen; nothing reopens it, and the limit that
    // has passed meanwhile gives nothing up.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, kNoticeMs);
    rig.watcher.checkNow();
    QTest::qWait(rig.reconnect.limitMs() + DeviceReconnect::kRetryMs);
    QVERIFY(!rig.driver.Connected());
    QCOMPARE(reconnected.count(), 0);
    QCOMPARE(gaveUp.count(), 0);
}

void TestPortWatcher::givesUpAfterTheLimit()
{
    const QString port = link("probex0");
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    int attempts = 0;
    DeviceReconnect reconnect([&] { return directory.listPorts({}, PortDirectory::presentPaths({port})); },
                              [&](const PortEntry &) { return ++attempts, false; });
    reconnect.setLimitMs(200);
    QSignalSpy gaveUp(&reconnect, &DeviceReconnect::gaveUp);
    reconnect.begin({directory.numberFor(port), QStringLiteral("probex0"), port, QString()});
    QVERIFY(reconnect.isWaiting());
    QTRY_COMPARE(gaveUp.count(), 1);
    QVERIFY(!reconnect.isWaiting());
    QCOMPARE(gaveUp.first().first().value<PortEntry>().devicePath, port);
    // Nothing was there to open, so nothing was tried.
    QCOMPARE(attempts, 0);
}

void TestPortWatcher::deviceFailingAgainAtOnceKeepsTheFirstLimit()
{
    // A device that is there but fails as soon as it is opened must not keep
    // the tool waiting for ever: the wait goes on from where it was.
    PtyPair pty;
    QString why;
    if (!pty.open(&why))
        QSKIP(qPrintable(why));
    const QString port = link("probex0");
    QVERIFY(pointLink(port, pty.slavePath()));
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    DeviceReconnect reconnect([&] { return directory.listPorts({}, PortDirectory::presentPaths({port})); },
                              [](const PortEntry &) { return true; });
    reconnect.setLimitMs(1500);
    QSignalSpy reconnected(&reconnect, &DeviceReconnect::reconnected);
    QSignalSpy gaveUp(&reconnect, &DeviceReconnect::gaveUp);
    const PortEntry device{directory.numberFor(port), QStringLiteral("probex0"), port, QString()};
    QObject::connect(&reconnect, &DeviceReconnect::reconnected, &reconnect,
                     [&] { QTimer::singleShot(0, &reconnect, [&] { reconnect.begin(device); }); });
    reconnect.begin(device);
    QTRY_COMPARE_WITH_TIMEOUT(gaveUp.count(), 1, 10000);
    // One look a second, until the first limit ran out.
    QVERIFY2(reconnected.count() >= 1 && reconnected.count() <= 2, qPrintable(QString::number(reconnected.count())));
}

QTEST_MAIN(TestPortWatcher)
#include "tst_portwatcher.moc"
