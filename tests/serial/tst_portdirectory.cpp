/*
 * Checks PortDirectory's two ways of numbering ports. In seen-order mode each new path takes the
 * next number from 1 to 99 and keeps it across listings. In COM-name mode the number is read from
 * the digits of a COM name. The tests also check how the extra-port variable is split, how
 * listPorts merges system ports with extra paths, and the early system listing, which can be
 * started before any directory exists and taken once. Each test builds its own directory, so
 * numbering starts afresh in each.
 */
#include "serial/PortDirectory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPortDirectory : public QObject
{
    Q_OBJECT

private slots:
    void seenOrder_numbersStayWithTheirPath();
    void seenOrder_numbersRunOutAfter99();
    void comNumber_data();
    void comNumber();
    void comNames_numberedByTheirDigits();
    void parseExtraPorts_data();
    void parseExtraPorts();
    void listing_refreshKeepsNumbers();
    void listing_skipsPortsWithoutNumber();
    void listing_appendsExtraPortsFromEnvironment();
    void earlyListing_isTheSystemsAndTakenOnce();
};

void TestPortDirectory::seenOrder_numbersStayWithTheirPath()
{
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    QCOMPARE(directory.numberFor("/dev/ttyUSB0"), 1);
    QCOMPARE(directory.numberFor("/dev/ttyACM0"), 2);
    QCOMPARE(directory.numberFor("/dev/ttyUSB0"), 1);
    // An empty path gets 0, the value every failed lookup gives, rather than a number.
    QCOMPARE(directory.numberFor(QString()), 0);

    QCOMPARE(directory.pathFor(1), QString("/dev/ttyUSB0"));
    QCOMPARE(directory.pathFor(2), QString("/dev/ttyACM0"));
    // Numbers never handed out, 0, and anything past 99 all map back to an empty path.
    QCOMPARE(directory.pathFor(3), QString());
    QCOMPARE(directory.pathFor(0), QString());
    QCOMPARE(directory.pathFor(100), QString());
}

void TestPortDirectory::seenOrder_numbersRunOutAfter99()
{
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    for (int n = 1; n <= 99; ++n)
        QCOMPARE(directory.numberFor(QString("/dev/pts/%1").arg(n)), n);
    // The hundredth distinct path gets 0: seen-order numbers stop at 99, the same ceiling the COM
    // names have.
    QCOMPARE(directory.numberFor("/dev/pts/100"), 0);
    QCOMPARE(directory.pathFor(99), QString("/dev/pts/99"));
    // A known path still has its number once the numbers are spent.
    QCOMPARE(directory.numberFor("/dev/pts/42"), 42);
}

void TestPortDirectory::comNumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");

    QTest::newRow("one digit") << "COM1" << 1;
    QTest::newRow("two digits") << "COM12" << 12;
    QTest::newRow("highest") << "COM99" << 99;
    // The Windows device prefix before the COM name still yields the name's number.
    QTest::newRow("device path") << "\\\\.\\COM7" << 7;
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("zero") << "COM0" << 0;
    QTest::newRow("above 99") << "COM100" << 0;
    // The match is case-sensitive, and the number must be bare digits from 1 to 99 with nothing
    // after them.
    QTest::newRow("lower case") << "com3" << 0;
    QTest::newRow("trailing letter") << "COM3a" << 0;
    QTest::newRow("sign") << "COM+3" << 0;
    QTest::newRow("unix device") << "/dev/ttyS0" << 0;
}

void TestPortDirectory::comNumber()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QCOMPARE(PortDirectory::comNumber(name), number);
}

void TestPortDirectory::comNames_numberedByTheirDigits()
{
    PortDirectory directory(PortDirectory::Numbering::ByComName);
    QCOMPARE(directory.numberFor("COM5"), 5);
    QCOMPARE(directory.numberFor("COM12"), 12);
    // In this mode a path that is not a COM name has no number.
    QCOMPARE(directory.numberFor("/dev/ttyUSB0"), 0);
    QCOMPARE(directory.pathFor(5), QString("COM5"));
    // Any COM port can be opened by number, listed or not.
    QCOMPARE(directory.pathFor(7), QString("COM7"));
    QCOMPARE(directory.pathFor(0), QString());
}

void TestPortDirectory::parseExtraPorts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("two paths") << "/tmp/a:/tmp/b" << QStringList{"/tmp/a", "/tmp/b"};
    // Empty items from doubled or edge colons are dropped, and a repeated path is kept only at its
    // first place.
    QTest::newRow("empty items skipped") << "::/tmp/a::" << QStringList{"/tmp/a"};
    QTest::newRow("repeats skipped") << "/tmp/a:/tmp/b:/tmp/a" << QStringList{"/tmp/a", "/tmp/b"};
    QTest::newRow("unset") << QString() << QStringList{};
}

void TestPortDirectory::parseExtraPorts()
{
    QFETCH(QString, value);
    QFETCH(QStringList, paths);
    QCOMPARE(PortDirectory::parseExtraPorts(value), paths);
}

void TestPortDirectory::listing_refreshKeepsNumbers()
{
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    // The adapter's serial number goes with its entry.
    const QList<PortEntry> first = directory.listPorts(
        {{"ttyS0", "/dev/ttyS0", ""}, {"ttyUSB0", "/dev/ttyUSB0", "A7X2"}}, {"/tmp/sim/probex0", "/dev/ttyUSB0"});
    // The extra path takes its caption from its file name and number 3 after the two system ports,
    // while /dev/ttyUSB0, also given as an extra, is not listed twice.
    const QList<PortEntry> expectedFirst{{1, "ttyS0", "/dev/ttyS0", ""},
                                         {2, "ttyUSB0", "/dev/ttyUSB0", "A7X2"},
                                         {3, "probex0", "/tmp/sim/probex0", ""}};
    QCOMPARE(first, expectedFirst);

    // ttyS0 gone, a new adapter in, order changed: known ports keep their numbers.
    const QList<PortEntry> second
        = directory.listPorts({{"ttyACM0", "/dev/ttyACM0", ""}, {"ttyUSB0", "/dev/ttyUSB0", "A7X2"}}, {});
    // ttyACM0 is new, so it takes 4, because 1 stays with the departed ttyS0 and 3 with probex0,
    // which this call's empty extra list leaves out.
    const QList<PortEntry> expectedSecond{{4, "ttyACM0", "/dev/ttyACM0", ""}, {2, "ttyUSB0", "/dev/ttyUSB0", "A7X2"}};
    QCOMPARE(second, expectedSecond);
    QCOMPARE(directory.pathFor(1), QString("/dev/ttyS0"));
}

void TestPortDirectory::listing_skipsPortsWithoutNumber()
{
    PortDirectory directory(PortDirectory::Numbering::ByComName);
    // COM200 has no number and the second COM3 repeats the first, so only one entry survives.
    const QList<PortEntry> entries = directory.listPorts(
        {{"COM3", "\\\\.\\COM3", ""}, {"COM200", "\\\\.\\COM200", ""}, {"COM3", "\\\\.\\COM3", ""}}, {});
    const QList<PortEntry> expected{{3, "COM3", "\\\\.\\COM3", ""}};
    QCOMPARE(entries, expected);
}

void TestPortDirectory::listing_appendsExtraPortsFromEnvironment()
{
#ifdef Q_OS_WIN
    QSKIP("Extra ports are not read on Windows");
#endif
    // simA and simB exist; a path that leads nowhere is not a port.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString simA = dir.filePath(QStringLiteral("simA"));
    const QString simB = dir.filePath(QStringLiteral("simB"));
    for (const QString &path : {simA, simB}) {
        QFile device(path);
        QVERIFY(device.open(QIODevice::WriteOnly));
    }
    // The variable's old value is restored right after listing, and isNull separates an unset
    // variable from an empty one.
    const QByteArray saved = qgetenv(PortDirectory::kExtraPortsVariable);
    // The value holds an empty item, a repeat of simA and a missing file, so only simA and simB
    // should be appended, in that order.
    qputenv(PortDirectory::kExtraPortsVariable,
            QStringLiteral("%1::%2:%1:%3").arg(simA, simB, dir.filePath(QStringLiteral("missing"))).toLocal8Bit());
    // A default directory lists this machine's real ports, so only the tail of the listing is
    // known.
    PortDirectory directory;
    const QList<PortEntry> entries = directory.listPorts();
    if (saved.isNull())
        qunsetenv(PortDirectory::kExtraPortsVariable);
    else
        qputenv(PortDirectory::kExtraPortsVariable, saved);

    // The system ports come first, so the two extras must be the last two entries.
    QVERIFY(entries.size() >= 2);
    const PortEntry a = entries.at(entries.size() - 2);
    const PortEntry b = entries.last();
    QCOMPARE(a.caption, QString("simA"));
    QCOMPARE(a.devicePath, simA);
    QCOMPARE(b.caption, QString("simB"));
    QCOMPARE(b.devicePath, simB);
    QCOMPARE(b.number, a.number + 1);
    QCOMPARE(directory.pathFor(b.number), b.devicePath);
    // Numbers follow the listing order from 1.
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries.at(i).number, i + 1);
}

void TestPortDirectory::earlyListing_isTheSystemsAndTakenOnce()
{
    const auto paths = [](const QList<SystemPort> &ports) {
        QStringList seen;
        for (const SystemPort &port : ports)
            seen.append(port.devicePath + QLatin1Char('\t') + port.serialNumber);
        return seen;
    };
    // Before any start there is nothing to take.
    QVERIFY(!PortDirectory::takeEarlySystemPorts());
    PortDirectory::startEarlySystemPorts();
    PortDirectory::startEarlySystemPorts(); // a second start reads nothing more
    const std::optional<QList<SystemPort>> early = PortDirectory::takeEarlySystemPorts();
    QVERIFY(early);
    // Ports are compared by path and serial number together, so the early listing must match a
    // fresh read in order and in serials.
    QCOMPARE(paths(*early), paths(PortDirectory::systemPorts()));
    // A second take yields nothing, even after two starts.
    QVERIFY(!PortDirectory::takeEarlySystemPorts());

    // The last listing is kept for whoever needs it without reading again.
    PortDirectory directory(PortDirectory::Numbering::BySeenOrder);
    const QList<PortEntry> listed = directory.listPorts({{"ttyUSB0", "/dev/ttyUSB0", "A7X2"}}, {});
    QCOMPARE(directory.lastListing(), listed);
}

// No application object is created, so these tests run without an event loop.
QTEST_APPLESS_MAIN(TestPortDirectory)
#include "tst_portdirectory.moc"
