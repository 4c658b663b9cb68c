/*
 * Exercises TCommPortDriver end to end: first its property clamping and enum metadata without any
 * port, then reception, sending, reconfiguration and error reporting over a pseudo-terminal pair.
 * A Link opens the pty, registers the slave path with a private PortDirectory and points the
 * driver at the number that directory hands out, so the driver only ever sees a port number. Bytes
 * written on the master reach the driver, which cuts them at the end byte and calls the receive
 * handler; Link records each call as one frame. Each test builds its own Link, and only one test
 * touches the process-wide directory and the environment.
 */
#include "serial/CommDrv.h"
#include "serial/PortDirectory.h"
#include "../support/PtyPair.h"

#include <QFile>
#include <QMetaEnum>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using Frames = QList<QByteArray>;

namespace {

// Upper bound for every polled wait on the pty. The QTRY macros return as soon as their condition
// holds, so this only lengthens runs that fail.
constexpr int kWaitMs = 3000;
// End byte given to the driver in Link::open, so frames are lines ending in '\n'. Tests that need
// other framing override it before connecting.
constexpr char kLineFeed = '\n';

// The driver on the slave of a pty pair, its frames recorded; the test
// writes on the master as the terminal would.
struct Link
{
    // Gives the slave device path the driver opens and the master end the test writes to, reads
    // from and closes.
    PtyPair pty;
    // Numbers paths in the order they are first asked for. The driver is given this same
    // directory, so a number from numberFor resolves back to the slave path.
    PortDirectory directory{PortDirectory::Numbering::BySeenOrder};
    // Declared after pty and directory, so it is destroyed before both. It keeps a pointer to
    // directory and holds the slave open while connected.
    TCommPortDriver driver;
    // Each handler call appends one entry, so the list shows both the bytes and where the driver
    // cut them.
    Frames frames;

    // The directory is set before setPort, because the number comes from that directory. If the
    // pty fails to open, the driver is left untouched and the caller skips with the reason.
    bool open(QString *why)
    {
        if (!pty.open(why))
            return false;
        driver.setPortDirectory(&directory);
        driver.setPort(directory.numberFor(pty.slavePath()));
        driver.setEndByte(kLineFeed);
        // The handler copies each frame, since only a pointer and a size are passed in.
        driver.setOnReceiveData(
            [this](TCommPortDriver *, const char *data, int size) { frames.append(QByteArray(data, size)); });
        return true;
    }
    // findChild gives null when the driver has no QSerialPort child, so tests call this only after
    // CONNECT.
    QSerialPort *serial() { return driver.findChild<QSerialPort *>(); }
    // Joins every frame, for tests where the cut points are not fixed. One case is no framing,
    // where each read becomes its own frame.
    QByteArray received() const
    {
        QByteArray all;
        for (const QByteArray &frame : frames)
            all += frame;
        return all;
    }
};

} // namespace

// Another program on this machine may still hold the lock of a pty number
// it just gave back; Connect succeeds once that lock is released.
#define CONNECT(driver) QTRY_VERIFY2_WITH_TIMEOUT((driver).Connect(), qPrintable((driver).lastError()), kWaitMs)

// QSKIP returns from the calling test function, which is why this is a macro and not a helper. The
// do-while lets it stand as one statement.
#define OPEN_LINK(link)                                                                                      \
    do {                                                                                                       \
        QString why;                                                                                           \
        if (!(link).open(&why))                                                                                \
            QSKIP(qPrintable(why));                                                                            \
    } while (false)

class TestCommDrv : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void propertyRules_data();
    void propertyRules();
    void enumerations_data();
    void enumerations();
    void baudRates();
    void sendOnClosedDriver_isFalse();

    void receive_framesInOrderWithTailHeld();
    void receive_unfinishedFrameDroppedOnReconnect();
    void receive_noFramingDeliversEverything();
    void receive_fullBufferDeliveredAsOneFrame();
    void receive_bufferSizeChangeDropsPartialFrame();
    void receive_floodArrivesCompleteAndInOrder();
    void receive_withoutHandlerBytesAreDropped();
    void receive_throwingHandlerDoesNotStopReception();
    void connect_whileOpenReopensNothing();
    void connect_portChangeRefusedWhileOpen();
    void connect_throughExtraPortsListing();
    void settings_reappliedWhileOpen();
    void sendString_bytesArriveOnTerminal();
    void openFailure_givesReason_data();
    void openFailure_givesReason();
    void openFailure_busyPortSaysInUse();
    void openFailure_permissionNamesGroup();
    void farSideClosed_closesOnceAndKeepsData();
};

// Reads each value through the meta-object, so it also checks that every name is a registered
// property. No port is opened, so these are the values before any setting.
void TestCommDrv::defaults()
{
    TCommPortDriver driver;
    QCOMPARE(driver.property("Port").toInt(), 2);
    QCOMPARE(driver.property("PortSpeed").value<TCommPortDriver::TPortBaudRate>(), TCommPortDriver::br9600);
    QCOMPARE(driver.property("PortDataBits").toInt(), 8);
    QCOMPARE(driver.property("PortStopBits").value<TCommPortDriver::TPortStopBits>(), TCommPortDriver::sb1BITS);
    QCOMPARE(driver.property("PortParity").value<TCommPortDriver::TPortParity>(), TCommPortDriver::ptNONE);
    QCOMPARE(driver.property("PortHwHandshaking").value<TCommPortDriver::TPortHwHandshaking>(),
             TCommPortDriver::hhNONE);
    QCOMPARE(driver.property("PortSwHandshaking").value<TCommPortDriver::TPortSwHandshaking>(),
             TCommPortDriver::shNONE);
    QCOMPARE(driver.property("PortInBufSize").toInt(), 2048);
    QCOMPARE(driver.property("PortOutBufSize").toInt(), 2048);
    QCOMPARE(driver.property("PortPollingDelay").toInt(), 0);
    // -1 is the value that turns framing off, as receive_noFramingDeliversEverything uses it.
    QCOMPARE(driver.property("EndByte").toInt(), -1);
    QVERIFY(!driver.Connected());
}

// Port keeps only its low 8 bits and is then held to 1..99, so 268 becomes 268 - 256 = 12, and 256
// becomes 0 and then 1. Data bits stay within 5..8, EndByte within -1..255, and the input buffer
// size is at least 1.
void TestCommDrv::propertyRules_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("Port 0 becomes 1") << QByteArray("Port") << 0 << 1;
    QTest::newRow("Port 150 becomes 99") << QByteArray("Port") << 150 << 99;
    QTest::newRow("Port 12 kept") << QByteArray("Port") << 12 << 12;
    QTest::newRow("Port keeps its low 8 bits: 268 is 12") << QByteArray("Port") << 268 << 12;
    QTest::newRow("Port 256 is 0, becomes 1") << QByteArray("Port") << 256 << 1;
    QTest::newRow("DataBits 4 becomes 5") << QByteArray("PortDataBits") << 4 << 5;
    QTest::newRow("DataBits 9 becomes 8") << QByteArray("PortDataBits") << 9 << 8;
    QTest::newRow("DataBits 7 kept") << QByteArray("PortDataBits") << 7 << 7;
    QTest::newRow("EndByte -7 becomes -1") << QByteArray("EndByte") << -7 << -1;
    QTest::newRow("EndByte 300 becomes 255") << QByteArray("EndByte") << 300 << 255;
    QTest::newRow("EndByte 10 kept") << QByteArray("EndByte") << 10 << 10;
    QTest::newRow("InBufSize 0 keeps one byte") << QByteArray("PortInBufSize") << 0 << 1;
    QTest::newRow("InBufSize 100 kept") << QByteArray("PortInBufSize") << 100 << 100;
    QTest::newRow("PollingDelay stored") << QByteArray("PortPollingDelay") << 25 << 25;
    QTest::newRow("OutBufSize stored") << QByteArray("PortOutBufSize") << 4096 << 4096;
}

void TestCommDrv::propertyRules()
{
    QFETCH(QByteArray, name);
    QFETCH(int, value);
    QFETCH(int, expected);

    TCommPortDriver driver;
    // QObject::setProperty is true for a declared, writable property, so this shows out-of-range
    // values are clamped by the setter, not refused.
    QVERIFY(driver.setProperty(name.constData(), value));
    QCOMPARE(driver.property(name.constData()).toInt(), expected);
}

// Keys are listed in declaration order. The row tag is also the expected enum type name, which
// enumerations() compares.
void TestCommDrv::enumerations_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("TPortBaudRate") << QByteArray("PortSpeed")
                                   << QStringList{"br110",   "br300",   "br600",   "br1200", "br2400",
                                                  "br4800",  "br9600",  "br14400", "br19200", "br38400",
                                                  "br56000", "br57600", "br115200"};
    QTest::newRow("TPortStopBits") << QByteArray("PortStopBits") << QStringList{"sb1BITS", "sb1HALFBITS", "sb2BITS"};
    QTest::newRow("TPortParity") << QByteArray("PortParity")
                                 << QStringList{"ptNONE", "ptODD", "ptEVEN", "ptMARK", "ptSPACE"};
    QTest::newRow("TPortHwHandshaking") << QByteArray("PortHwHandshaking") << QStringList{"hhNONE", "hhRTSCTS"};
    QTest::newRow("TPortSwHandshaking") << QByteArray("PortSwHandshaking") << QStringList{"shNONE", "shXONXOFF"};
}

void TestCommDrv::enumerations()
{
    QFETCH(QByteArray, property);
    QFETCH(QStringList, keys);

    const QMetaObject &meta = TCommPortDriver::staticMetaObject;
    // An unknown property name gives index -1 and an invalid QMetaProperty, which the next check
    // catches.
    const QMetaProperty metaProperty = meta.property(meta.indexOfProperty(property.constData()));
    QVERIFY(metaProperty.isValid());
    QVERIFY(metaProperty.isEnumType());
    const QMetaEnum metaEnum = metaProperty.enumerator();
    QCOMPARE(QString(metaEnum.name()), QString(QTest::currentDataTag()));
    QCOMPARE(metaEnum.keyCount(), int(keys.size()));
    TCommPortDriver driver;
    for (int i = 0; i < keys.size(); ++i) {
        // The ordinal of each value is its position.
        QCOMPARE(QString(metaEnum.key(i)), keys.at(i));
        QCOMPARE(metaEnum.value(i), i);
        // Writing the plain int i must store that ordinal, so a value saved as a number reads back
        // as the same key.
        QVERIFY(driver.setProperty(property.constData(), i));
        QCOMPARE(driver.property(property.constData()).toInt(), i);
    }
}

void TestCommDrv::baudRates()
{
    // One rate per TPortBaudRate key in key order: 13 entries for ordinals 0 to br115200.
    const qint32 expected[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
    for (int i = 0; i <= TCommPortDriver::br115200; ++i)
        QCOMPARE(TCommPortDriver::baudRateValue(TCommPortDriver::TPortBaudRate(i)), expected[i]);
}

void TestCommDrv::sendOnClosedDriver_isFalse()
{
    TCommPortDriver driver;
    QVERIFY(!driver.SendString("\r>D RESET\n"));
    QVERIFY(!driver.SendData("x", 1));
    // Through the meta-object, as scripts and the window's tests reach it.
    bool sent = true;
    // sent and connected start true, so only a returned false passes. The outer QVERIFY proves
    // each method can be reached by name at all.
    QVERIFY(QMetaObject::invokeMethod(&driver, "SendString", Q_RETURN_ARG(bool, sent), Q_ARG(QString, "x")));
    QVERIFY(!sent);
    bool connected = true;
    QVERIFY(QMetaObject::invokeMethod(&driver, "Connected", Q_RETURN_ARG(bool, connected)));
    QVERIFY(!connected);
}

// Writing "A\nB\nC" gives two frames and holds "C" (heldSize 1). Then "D\n\n" completes "CD\n" and
// adds a frame that is the end byte alone, leaving nothing held.
void TestCommDrv::receive_framesInOrderWithTailHeld()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    QVERIFY(link.driver.lastError().isEmpty());

    QVERIFY(link.pty.write("A\nB\nC"));
    // The bytes reach the driver through the event loop, so QTRY keeps processing events until the
    // list matches.
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, (Frames{"A\n", "B\n"}), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(link.driver.heldSize(), 1, kWaitMs);
    QVERIFY(link.pty.write("D\n\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, (Frames{"A\n", "B\n", "CD\n", "\n"}), kWaitMs);
    QCOMPARE(link.driver.heldSize(), 0);
}

void TestCommDrv::receive_unfinishedFrameDroppedOnReconnect()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    // The spy is made after connecting, so only drops caused from here on are counted.
    QSignalSpy dropped(&link.driver, &TCommPortDriver::unfinishedFrameDropped);
    QVERIFY(link.pty.write(">GS=9;45"));
    // ">GS=9;45" is 8 bytes with no end byte, so all 8 are held.
    QTRY_COMPARE_WITH_TIMEOUT(link.driver.heldSize(), 8, kWaitMs);

    // Its end will not come on this stream: dropped and said, never glued
    // to what the port brings next.
    link.driver.Disconnect();
    QVERIFY(!link.driver.Connected());
    QCOMPARE(link.driver.heldSize(), 0);
    QCOMPARE(dropped.count(), 1);
    // The signal's first argument is the number of bytes dropped. droppedTotal adds these up
    // across closes.
    QCOMPARE(dropped.at(0).at(0).toInt(), 8);
    QCOMPARE(link.driver.droppedTotal(), qint64(8));
    // Reconnecting on the same number must work after Disconnect. The new frame must arrive
    // without the 8 old bytes in front of it.
    CONNECT(link.driver);
    QVERIFY(link.pty.write(">PB=12450;4120\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, Frames{">PB=12450;4120\r\n"}, kWaitMs);
    // Nothing held: nothing more to say on the next close.
    link.driver.Disconnect();
    QCOMPARE(dropped.count(), 1);
}

void TestCommDrv::receive_noFramingDeliversEverything()
{
    Link link;
    OPEN_LINK(link);
    // Set before Connect. With -1 every read is passed on as it comes, so the test compares the
    // joined bytes and not the cut points.
    link.driver.setEndByte(-1);
    CONNECT(link.driver);
    QVERIFY(link.pty.write("abc\ndef"));
    QTRY_COMPARE_WITH_TIMEOUT(link.received(), QByteArray("abc\ndef"), kWaitMs);
    QCOMPARE(link.driver.heldSize(), 0);
    // An empty frame would be a handler call with no bytes, and none may occur.
    for (const QByteArray &frame : std::as_const(link.frames))
        QVERIFY(!frame.isEmpty());
}

void TestCommDrv::receive_fullBufferDeliveredAsOneFrame()
{
    Link link;
    OPEN_LINK(link);
    // The input buffer size is the frame limit. 20 bytes with no end byte fill it twice, giving
    // two 8-byte frames and 2 overflows, and 20 - 16 = 4 bytes stay held.
    link.driver.setPortInBufSize(8);
    CONNECT(link.driver);
    QVERIFY(link.pty.write(QByteArray(20, 'x')));
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, (Frames{QByteArray(8, 'x'), QByteArray(8, 'x')}), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(link.driver.heldSize(), 4, kWaitMs);
    QCOMPARE(link.driver.overflowCount(), qint64(2));
}

void TestCommDrv::receive_bufferSizeChangeDropsPartialFrame()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    QVERIFY(link.pty.write("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(link.driver.heldSize(), 3, kWaitMs);
    // The spy is made after the 3 bytes are held, so only the drop caused by resizing is counted.
    QSignalSpy dropped(&link.driver, &TCommPortDriver::unfinishedFrameDropped);
    // Resizing while open throws away the held bytes at once and reports it. That is why "d\n"
    // arrives alone and not as "abcd\n".
    link.driver.setPortInBufSize(16);
    QCOMPARE(link.driver.heldSize(), 0);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.at(0).at(0).toInt(), 3);
    QVERIFY(link.pty.write("d\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, Frames{"d\n"}, kWaitMs);
}

void TestCommDrv::receive_floodArrivesCompleteAndInOrder()
{
    Link link;
    OPEN_LINK(link);
    // The speed is set before Connect so the port opens at it. Each of the 3000 lines carries its
    // index, so the final comparison shows any loss, repeat or reordering.
    link.driver.setPortSpeed(TCommPortDriver::br115200);
    CONNECT(link.driver);
    Frames expected;
    QByteArray stream;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray line = QByteArray(">GS=") + QByteArray::number(i) + ";45;120;12;270\r\n";
        expected.append(line);
        stream += line;
    }
    QVERIFY(link.pty.write(stream));
    // Waits on the count first, with a longer bound than kWaitMs, then compares the contents once.
    QTRY_COMPARE_WITH_TIMEOUT(link.frames.size(), expected.size(), 10000);
    QCOMPARE(link.frames, expected);
}

void TestCommDrv::receive_withoutHandlerBytesAreDropped()
{
    Link link;
    OPEN_LINK(link);
    link.driver.setOnReceiveData(nullptr);
    CONNECT(link.driver);
    QSignalSpy arrived(link.serial(), &QSerialPort::readyRead);
    QVERIFY(link.pty.write("dropped\npartial"));
    // readyRead has fired and the port's queue is empty, so the driver did read the bytes.
    // heldSize 0 shows that, with no handler, even the unfinished "partial" tail is not kept.
    QTRY_VERIFY_WITH_TIMEOUT(arrived.count() > 0 && link.serial()->bytesAvailable() == 0, kWaitMs);
    QCOMPARE(link.driver.heldSize(), 0);

    // A handler set while connected applies from the next read, and its sender argument is the
    // driver itself. Only "kept\n" arrives, so nothing read earlier was saved.
    link.driver.setOnReceiveData(
        [&link](TCommPortDriver *sender, const char *data, int size) {
            QCOMPARE(sender, &link.driver);
            link.frames.append(QByteArray(data, size));
        });
    QVERIFY(link.pty.write("kept\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, Frames{"kept\n"}, kWaitMs);
}

void TestCommDrv::receive_throwingHandlerDoesNotStopReception()
{
    Link link;
    OPEN_LINK(link);
    // The handler records the frame before throwing, so the list shows the failing frame was
    // delivered exactly once.
    link.driver.setOnReceiveData([&link](TCommPortDriver *, const char *data, int size) {
        const QByteArray frame(data, size);
        link.frames.append(frame);
        if (frame.startsWith(">BAD"))
            throw std::runtime_error("cannot decode >BAD");
    });
    QSignalSpy failed(&link.driver, &TCommPortDriver::receiveHandlerFailed);
    CONNECT(link.driver);
    QVERIFY(link.pty.write(">A=1\n>BAD=x\n>C=3\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link.frames, (Frames{">A=1\n", ">BAD=x\n", ">C=3\n"}), kWaitMs);
    // Exactly one failure is reported, carrying the exception's message. The frame after it still
    // arrives and the port stays open.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("cannot decode >BAD"));
    QVERIFY(link.driver.Connected());
}

void TestCommDrv::connect_whileOpenReopensNothing()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    QSignalSpy closing(link.serial(), &QIODevice::aboutToClose);
    // Connect is called through the meta-object while already open. No aboutToClose from the port
    // shows nothing was closed and reopened, and the following CONNECT must still return true.
    QVERIFY(QMetaObject::invokeMethod(&link.driver, "Connect"));
    CONNECT(link.driver);
    QCOMPARE(closing.count(), 0);
    QVERIFY(link.driver.Connected());
}

void TestCommDrv::connect_portChangeRefusedWhileOpen()
{
    Link link;
    OPEN_LINK(link);
    const int port = link.driver.port();
    CONNECT(link.driver);
    // Picks a number that differs from the current one, 7 or 8, so a refusal is visible. The
    // setter ignores the change while open and accepts 7 after Disconnect.
    link.driver.setProperty("Port", port == 7 ? 8 : 7);
    QCOMPARE(link.driver.port(), port);
    link.driver.Disconnect();
    link.driver.setProperty("Port", 7);
    QCOMPARE(link.driver.port(), 7);
}

void TestCommDrv::connect_throughExtraPortsListing()
{
    PtyPair pty;
    QString why;
    if (!pty.open(&why))
        QSKIP(qPrintable(why));

    // The process-wide directory, as the window uses it.
    qputenv(PortDirectory::kExtraPortsVariable, pty.slavePath().toLocal8Bit());
    const QList<PortEntry> entries = PortDirectory::instance().listPorts();
    qunsetenv(PortDirectory::kExtraPortsVariable);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last().devicePath, pty.slavePath());

    // No directory is set on this driver, yet devicePath resolves the listed number to the slave
    // path.
    TCommPortDriver driver;
    driver.setPort(entries.last().number);
    QCOMPARE(driver.devicePath(), pty.slavePath());
    CONNECT(driver);
    QVERIFY(driver.SendString("ok"));
    QByteArray seen;
    // readAvailable returns only what is new each time, so seen keeps growing until both bytes
    // have come.
    QTRY_COMPARE_WITH_TIMEOUT((seen += pty.readAvailable()), QByteArray("ok"), kWaitMs);
}

void TestCommDrv::settings_reappliedWhileOpen()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    QSerialPort *serial = link.serial();
    // 9600 is the default checked in defaults(), applied when the port opens.
    QCOMPARE(serial->baudRate(), 9600);

    link.driver.setProperty("PortSpeed", QVariant::fromValue(TCommPortDriver::br38400));
    link.driver.setProperty("PortDataBits", 7);
    link.driver.setProperty("PortParity", QVariant::fromValue(TCommPortDriver::ptEVEN));
    link.driver.setProperty("PortStopBits", QVariant::fromValue(TCommPortDriver::sb2BITS));
    // Each setting is applied to the open port without a Disconnect, and the driver stays
    // connected throughout.
    QVERIFY(link.driver.Connected());
    link.driver.setProperty("PortHwHandshaking", QVariant::fromValue(TCommPortDriver::hhRTSCTS));
    // A pty keeps 8 data bits and no parity whatever it is told; the speed,
    // stop bits and flow control it does take.
    QCOMPARE(serial->baudRate(), 38400);
    QCOMPARE(serial->stopBits(), QSerialPort::TwoStop);
    QCOMPARE(serial->flowControl(), QSerialPort::HardwareControl);

    // Turning hardware flow off and then software flow on leaves SoftwareControl on the port.
    link.driver.setPortHwHandshaking(TCommPortDriver::hhNONE);
    link.driver.setPortSwHandshaking(TCommPortDriver::shXONXOFF);
    QCOMPARE(serial->flowControl(), QSerialPort::SoftwareControl);
    QVERIFY(link.driver.Connected());
}

void TestCommDrv::sendString_bytesArriveOnTerminal()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    // One byte a character, Windows-1251, no line ending of its own.
    QVERIFY(link.driver.SendString(QStringLiteral("\r>S APN;Привет\n")));
    // Raw bytes, including 0xFF, go out unchanged.
    QVERIFY(link.driver.SendData("\x01\xff", 2));
    // An empty string counts as sent and adds no bytes, so expected holds only the first two
    // writes.
    QVERIFY(link.driver.SendString(QString()));
    // The text after the semicolon appears here in its single-byte encoding, one byte per
    // character, followed by the raw bytes.
    const QByteArray expected("\r>S APN;\xcf\xf0\xe8\xe2\xe5\xf2\n\x01\xff");
    QByteArray seen;
    QTRY_COMPARE_WITH_TIMEOUT((seen += link.pty.readAvailable()), expected, kWaitMs);
}

void TestCommDrv::openFailure_givesReason_data()
{
    QTest::addColumn<QString>("devicePath");
    QTest::addColumn<QString>("mention");

    QTest::newRow("device missing") << "/nonexistent/ttyProbex0" << "/nonexistent/ttyProbex0";
    QTest::newRow("no device behind the number") << QString() << "98";
}

void TestCommDrv::openFailure_givesReason()
{
    QFETCH(QString, devicePath);
    QFETCH(QString, mention);

    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    TCommPortDriver driver;
    driver.setPortDirectory(&directory);
    // The empty-path row uses number 98 directly, with nothing registered under it in this fresh
    // directory. Both rows must fail to connect, name the path or number in lastError, and refuse
    // to send.
    driver.setPort(devicePath.isEmpty() ? 98 : directory.numberFor(devicePath));
    QVERIFY(!driver.Connect());
    QVERIFY(!driver.Connected());
    QVERIFY2(driver.lastError().contains(mention), qPrintable(driver.lastError()));
    QVERIFY(!driver.SendString("x"));
}

void TestCommDrv::openFailure_busyPortSaysInUse()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);

    // A second driver uses the same directory and number while the Link holds the port. Its
    // Connect must fail with a fixed phrase in lastError, and the first driver must stay
    // connected.
    TCommPortDriver second;
    second.setPortDirectory(&link.directory);
    second.setPort(link.driver.port());
    QVERIFY(!second.Connect());
    QVERIFY2(second.lastError().contains(QStringLiteral("занят другой программой")), qPrintable(second.lastError()));
    QVERIFY(link.driver.Connected());
}

void TestCommDrv::openFailure_permissionNamesGroup()
{
#ifdef Q_OS_WIN
    QSKIP("Device permissions are a Unix matter");
#else
    if (::geteuid() == 0)
        QSKIP("Running as root: every device is accessible, so no permission error can be provoked");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("ttyLocked");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file with no permission bits serves as the device, so opening it fails for a
    // non-root user. The message must contain a fixed word and the path.
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));

    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    TCommPortDriver driver;
    driver.setPortDirectory(&directory);
    driver.setPort(directory.numberFor(path));
    QVERIFY(!driver.Connect());
    QVERIFY2(driver.lastError().contains(QStringLiteral("группу")), qPrintable(driver.lastError()));
    QVERIFY2(driver.lastError().contains(path), qPrintable(driver.lastError()));
#endif
}

void TestCommDrv::farSideClosed_closesOnceAndKeepsData()
{
    Link link;
    OPEN_LINK(link);
    CONNECT(link.driver);
    QSignalSpy lost(&link.driver, &TCommPortDriver::connectionLost);
    // The order the owner hears them in: the loss, then the dropped tail.
    QStringList heard;
    connect(&link.driver, &TCommPortDriver::connectionLost, [&heard] { heard << QStringLiteral("lost"); });
    connect(&link.driver, &TCommPortDriver::unfinishedFrameDropped,
            [&heard](int bytes) { heard << QStringLiteral("dropped %1").arg(bytes); });

    // The kernel flushes a hung-up line's queue, so let the bytes arrive first.
    QVERIFY(link.pty.write(">A=1\n>B=2\n>C="));
    // ">C=" is 3 bytes with no end byte, so it is what is held when the master closes.
    QTRY_COMPARE_WITH_TIMEOUT(link.driver.heldSize(), 3, kWaitMs);
    // Closing the master hangs up the slave, and the driver has to notice this on its own.
    link.pty.closeMaster();

    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
    QVERIFY(!link.driver.Connected());
    // The signal carries a non-empty reason, and lastError holds the same text.
    QVERIFY(!lost.at(0).at(0).toString().isEmpty());
    QCOMPARE(link.driver.lastError(), lost.at(0).at(0).toString());
    // What arrived before the loss is delivered; the unfinished tail is
    // dropped and said, so the next stream starts clean.
    QCOMPARE(link.frames, (Frames{">A=1\n", ">B=2\n"}));
    QCOMPARE(link.driver.heldSize(), 0);
    QCOMPARE(link.driver.droppedTotal(), qint64(3));
    QCOMPARE(heard, (QStringList{QStringLiteral("lost"), QStringLiteral("dropped 3")}));

    // Once closed, the port raises nothing more: no second signal however
    // long the loop runs.
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 1);
    QVERIFY(!link.driver.Connected());
}

QTEST_MAIN(TestCommDrv)
#include "tst_commdrv.moc"
