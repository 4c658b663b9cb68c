// The receive path: byte total, log line, decoder order and the handling of
// a field that cannot be converted; the controls the records write; random
// and strange frames.
#include "DecoderHarness.h"

#include "telemetry/Decoders.h"
#include "telemetry/FieldScanner.h"

#include <QFile>
#include <QRandomGenerator>

using namespace StatusColor;

namespace {

void receive(ReceivePath &path, const QByteArray &frame)
{
    // Passes the frame's bytes and their count straight to the path, the same way a port read
    // would.
    path.receive(frame.constData(), int(frame.size()));
}

// Reads a fixture from the test data directory and splits it into frames, each ending after a line
// feed. A file that cannot be opened gives an empty list, which the tests that use it reject with
// QVERIFY.
QList<QByteArray> fixtureFrames(const char *name)
{
    QFile file(QStringLiteral(PROBEX_TEST_DATA "/telemetry/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return splitAfterLineFeeds(file.readAll());
}

// Gives the position of the first write to the named control in the sink's history, or -1 when
// there is none. Callers compare these positions to check the order of decoding.
int indexOfWrite(const RecordingSink &sink, const QString &control)
{
    for (int i = 0; i < sink.writes().size(); ++i) {
        if (sink.writes().at(i).control == control)
            return i;
    }
    return -1;
}

} // namespace

class TestReceivePath : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void totalGrowsByFrameSizes();
    void totalStaysPositivePast2To31();
    void totalTextFollowsEveryTotal();
    void everyFrameIsLogged();
    void emptyOrMissingDataIsIgnored();
    void servResets_data();
    void servResets();
    void servResetComesBeforeLaterRecords();
    void tableOrderNotTextOrder();
    void firstRecordOfATagOnly();
    void conversionErrorStopsFrameKeepsEarlierValues();
    void conversionErrorReportShortensLongFields();

    void recordingSinkStartsAndResetsLikeTheWindow();
    void recordsDecodeInTheReceiveOrder();
    void controlNamesMatchWhatDecodersWrite();

    void strangeFramesDecode();
    void randomBytesDoNotCrash();

private:
    // Tags in the order the decoders run within one frame, whatever order the records have in the
    // text.
    static const QStringList kReceiveOrder;
};

// ">I" and ">O" are bare prefixes. As FindTag matches prefixes, they also match longer tags that
// start with the same letters.
const QStringList TestReceivePath::kReceiveOrder = {
    ">SERV=", ">GK=", ">GP=", ">GS=", ">GAS=1480;", ">GAS=10;", ">GAS=20;", ">GAS=70;", ">GAS=1520;", ">GAS=340;",
    ">GAS=960;", ">GAS=1460;", ">DF=", ">DN=", ">PB=", ">DI=", ">TW=", ">LLS=", ">MN=", ">MO=", ">MD=", ">ML=",
    ">RW=", ">MT=", ">CV=", ">SMS=", ">MB=", ">MW=", ">SA=", ">SS=", ">DS=", ">MS=", ">I", ">O", ">PIN1=", ">PIN2=",
    ">ISS1=", ">ISS2=", ">CA=", ">CB=", ">CC=", ">CD=", ">CE=", ">CF=", ">CG=", ">CH=", ">CI=", ">CJ=", ">CK=",
    ">CL=", ">CM=", ">CN=", ">CO=", ">CP=", ">CR=", ">CS=", ">CQ=", ">CU=", ">OWT=", ">ML3=", ">ICT=",
};

void TestReceivePath::totalGrowsByFrameSizes()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // Each frame adds its size to the total, and LL_PIN shows the total as a byte count in gray:
    // 21 bytes, then 21 + 20 = 41.
    receive(path, ">GS=9;45;120;12;270\r\n"); // 21 bytes, the typical frame
    QCOMPARE(path.receivedTotal(), 21);
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("21 B"));
    QCOMPARE(sink.color("LL_PIN"), clGray);
    receive(path, "noise without a tag\n");
    QCOMPARE(path.receivedTotal(), 41);
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("41 B"));
    // 10240 - 41 - 1 filler bytes plus the line feed bring the total to exactly 10240, the first
    // count shown in KB.
    receive(path, QByteArray(10240 - 41 - 1, 'x') + '\n');
    QCOMPARE(path.receivedTotal(), 10240);
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("10.0 KB"));
    // After resetTotal, counting starts again from zero, so a single byte then shows "1 B".
    path.resetTotal();
    receive(path, "\n");
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("1 B"));
}

void TestReceivePath::totalStaysPositivePast2To31()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // (2^31 - 1 - 10) + 21 = 2^31 + 10. The total is a 64-bit count, so it stays positive and
    // shows 2048.0 MB.
    path.setTotal(std::numeric_limits<qint32>::max() - 10);
    receive(path, ">GS=9;45;120;12;270\r\n");
    QCOMPARE(path.receivedTotal(), qint64(std::numeric_limits<qint32>::max()) + 11);
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("2048.0 MB"));
    // 4294967295 + 1 = 2^32, which must not wrap to zero.
    path.setTotal(std::numeric_limits<quint32>::max());
    receive(path, "\n");
    QCOMPARE(path.receivedTotal(), qint64(1) << 32);
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("4096.0 MB"));
}

void TestReceivePath::totalTextFollowsEveryTotal()
{
    // The path formats LL_PIN again only when the shown value changes: byte
    // by byte through the unit changes and the tenths, in big random steps,
    // after a reset, and across a change of locale.
    RecordingSink sink;
    ReceivePath path(sink);
    // After each frame, LL_PIN must equal FormatByteCount of the new total. The history is cleared
    // so that the 38000 or so frames do not pile up writes.
    auto check = [&](const QByteArray &frame) {
        receive(path, frame);
        QCOMPARE(sink.text("LL_PIN"), FormatByteCount(path.receivedTotal()));
        sink.clearHistory();
    };
    for (int i = 0; i < 12000; ++i)
        check("\n");
    // 12000 single bytes cross the 10240-byte boundary into KB. Starting 3000 bytes below 1 MiB,
    // 6000 more cross into MB.
    path.setTotal(1048576 - 3000);
    for (int i = 0; i < 6000; ++i)
        check("\n");
    QRandomGenerator random(31337);
    for (int i = 0; i < 20000; ++i) {
        if (i % 100 == 0)
            path.setTotal(random.bounded(qint64(1) << 36));
        check(QByteArray(1 + int(random.bounded(300)), '\n'));
    }
    path.resetTotal();
    check("\n");
    // 14991 / 1024 is about 14.64, shown as 14.6. The next byte leaves the tenths unchanged, yet
    // the text must change to a decimal comma once the locale changes, and change back afterwards.
    path.setTotal(14990);
    check("\n");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    check("\n");
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("14,6 KB"));
    QLocale::setDefault(QLocale::c());
    check("\n");
    QCOMPARE(sink.text("LL_PIN"), QStringLiteral("14.6 KB"));
}

void TestReceivePath::everyFrameIsLogged()
{
    RecordingSink sink;
    ReceivePath path(sink);
    receive(path, ">GS=9;45;120;12;270\r\n");
    // The explicit length of 5 keeps the NUL. The log line is the whole frame decoded through the
    // code page, with CR and LF included.
    receive(path, QByteArray("\xC0\x98\x00z\n", 5));
    QCOMPARE(sink.logLines(),
             QStringList({QStringLiteral(">GS=9;45;120;12;270\r\n"), QStringLiteral(u"\u0410\u0098") + QChar(0) + "z\n"}));
}

void TestReceivePath::emptyOrMissingDataIsIgnored()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // A null pointer, a zero length and a negative length are each ignored entirely: nothing is
    // counted, written or logged.
    path.receive(nullptr, 5);
    path.receive("abc", 0);
    path.receive("abc", -3);
    QCOMPARE(path.receivedTotal(), 0);
    QVERIFY(sink.writes().isEmpty());
    QVERIFY(sink.logLines().isEmpty());
}

void TestReceivePath::servResets_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("resets");
    // Only a value of exactly "0", with or without the CR, triggers a full reset. "00", "0 ", an
    // empty value and "1" do not.
    QTest::newRow("0") << QByteArray(">SERV=0\r\n") << 1;
    QTest::newRow("0 without CR") << QByteArray(">SERV=0\n") << 1;
    QTest::newRow("1") << QByteArray(">SERV=1\r\n") << 0;
    QTest::newRow("00") << QByteArray(">SERV=00\r\n") << 0;
    QTest::newRow("0 and blank") << QByteArray(">SERV=0 \r\n") << 0;
    QTest::newRow("empty") << QByteArray(">SERV=\r\n") << 0;
}

void TestReceivePath::servResets()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, resets);
    RecordingSink sink;
    ReceivePath path(sink);
    // The setup frames are 8 + 16 = 24 bytes long. They change the captions of LL2 and LLS0 and
    // set LL_I2, so a reset shows up as those going back to their starting state.
    receive(path, ">ID2=1\r\n>LLS=1;5;1;2;3\r\n");
    receive(path, frame);
    QCOMPARE(sink.fullResetCount(), resets);
    QCOMPARE(sink.caption("LL2"), resets ? QStringLiteral("2:") : QStringLiteral(u"Дискретный 2:"));
    QCOMPARE(sink.caption("LLS0"), resets ? QStringLiteral(":") : QStringLiteral("5:"));
    QCOMPARE(sink.hasValue("LL_I2"), resets == 0);
    // The total is no part of the reset.
    QCOMPARE(path.receivedTotal(), 24 + frame.size());
}

void TestReceivePath::servResetComesBeforeLaterRecords()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // ">SERV=" comes first in the receive order, so the reset runs before GS even though GS comes
    // earlier in the text, and the GS value survives.
    receive(path, ">GS=9;45;120;12;270\r\n>SERV=0\r\n");
    QCOMPARE(sink.fullResetCount(), 1);
    QCOMPARE(sink.text("LL_GS0"), QStringLiteral("9"));
}

void TestReceivePath::tableOrderNotTextOrder()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // The records here are separated by a bare CR. GS is first in the text, but GK is earlier in
    // the receive order and so is written first.
    receive(path, ">GS=9;45;120;12;270\r>GK=55.1;37.2\r\n");
    const int gk = indexOfWrite(sink, "LL_GK0");
    const int gs = indexOfWrite(sink, "LL_GS0");
    QVERIFY(gk >= 0 && gs >= 0);
    QVERIFY2(gk < gs, "GK decodes before GS");
    QCOMPARE(sink.text("LL_GK1"), QStringLiteral("37.2"));
    QCOMPARE(sink.text("LL_GS4"), QStringLiteral("270"));
}

void TestReceivePath::firstRecordOfATagOnly()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // Only the first record of a tag in a frame is decoded. The second GK is ignored, so there are
    // exactly two GK writes.
    receive(path, ">GK=1;2\r\n>GK=3;4\r\n");
    QCOMPARE(sink.text("LL_GK0"), QStringLiteral("1"));
    QCOMPARE(sink.text("LL_GK1"), QStringLiteral("2"));
    int gkWrites = 0;
    for (const RecordingSink::Write &write : sink.writes())
        gkWrites += write.control.startsWith(QLatin1String("LL_GK"));
    QCOMPARE(gkWrites, 2);
}

void TestReceivePath::conversionErrorStopsFrameKeepsEarlierValues()
{
    RecordingSink sink;
    ReceivePath path(sink);
    // 1065353216 is 0x3F800000, which the gas field shows as 1.0000.
    receive(path, ">GAS=1480;1065353216\r\n");
    receive(path, ">DN=abc\r\n");
    // GK (before the gas records) decodes, the bad CO value stops DN and CA.
    receive(path, ">GK=1;2\r\n>GAS=1480;x\r\n>DN=def\r\n>CA=100\r\n");
    QCOMPARE(sink.text("LL_GAS1480"), QStringLiteral("1.0000"));
    QCOMPARE(sink.text("LL_GK0"), QStringLiteral("1"));
    QCOMPARE(sink.text("LL_DN"), QStringLiteral("abc"));
    QVERIFY(!sink.hasValue("LL_CA"));
    // The error names the raw field and the tag of its record. Only one error is reported for the
    // whole frame.
    QCOMPARE(sink.decodeErrors(), QStringList{QStringLiteral("Не удалось преобразовать поле \"x\" записи >GAS=1480;")});
    // The frame still counted and was logged.
    QCOMPARE(sink.logLines().size(), 3);
    // The frame sizes are 22, 9 and 9 + 13 + 9 + 9 = 40. A frame that fails is still counted in
    // full.
    QCOMPARE(path.receivedTotal(), 22 + 9 + 40);
    // The next frame decodes normally.
    receive(path, ">DN=ghi\r\n");
    QCOMPARE(sink.text("LL_DN"), QStringLiteral("ghi"));
    QCOMPARE(sink.decodeErrors().size(), 1);
}

void TestReceivePath::conversionErrorReportShortensLongFields()
{
    RecordingSink sink;
    ReceivePath path(sink);
    receive(path, ">GAS=10;" + QByteArray(5000, 'y') + "\r\n");
    QCOMPARE(sink.decodeErrors().size(), 1);
    // A field longer than 64 characters is reported as its first 64 characters followed by "...".
    QCOMPARE(sink.decodeErrors().first(),
             QStringLiteral("Не удалось преобразовать поле \"%1...\" записи >GAS=10;").arg(QString(64, QLatin1Char('y'))));
}

void TestReceivePath::recordingSinkStartsAndResetsLikeTheWindow()
{
    RecordingSink sink;
    // The sink starts with the same captions that a full reset restores: "N:" for rows LL0..LL7,
    // and ":" for the six LLS and LLOWT rows.
    for (int row = 0; row < 8; ++row)
        QCOMPARE(sink.caption(QStringLiteral("LL%1").arg(row)), QStringLiteral("%1:").arg(row));
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(sink.caption(QStringLiteral("LLS%1").arg(row)), QStringLiteral(":"));
        QCOMPARE(sink.caption(QStringLiteral("LLOWT%1").arg(row)), QStringLiteral(":"));
    }
    // Each setValue is recorded in the history, but text() and color() report only the last one.
    sink.setValue(Control::LL_GS0, "9", clOlive);
    sink.setValue(Control::LL_GS0, "10", clBlack);
    sink.setBar(Control::SB_ML, 17);
    sink.setCaption(Control::LLS3, "85:");
    sink.feedCalibration("1", "Y", "2");
    sink.appendLog("line");
    sink.reportDecodeError("bad");
    QCOMPARE(sink.text("LL_GS0"), QStringLiteral("10"));
    QCOMPARE(sink.color("LL_GS0"), clBlack);
    QCOMPARE(sink.writes().size(), 2);
    QCOMPARE(sink.writes().first().text, QStringLiteral("9"));
    QCOMPARE(sink.writes().first().color, clOlive);
    QCOMPARE(sink.bar("SB_ML"), 17);

    // fullReset clears values (the color falls back to gray), bars and captions, and counts each
    // call.
    sink.fullReset();
    QCOMPARE(sink.fullResetCount(), 1);
    QVERIFY(!sink.hasValue("LL_GS0"));
    QCOMPARE(sink.color("LL_GS0"), clGray);
    QCOMPARE(sink.bar("SB_ML"), 0);
    QCOMPARE(sink.caption("LLS3"), QStringLiteral(":"));
    // Histories outlive the reset; clearHistory drops them.
    QCOMPARE(sink.writes().size(), 2);
    QCOMPARE(sink.feeds().size(), 1);
    QCOMPARE(sink.logLines(), QStringList{QStringLiteral("line")});
    QCOMPARE(sink.decodeErrors(), QStringList{QStringLiteral("bad")});
    sink.clearHistory();
    QVERIFY(sink.writes().isEmpty() && sink.feeds().isEmpty() && sink.logLines().isEmpty()
            && sink.decodeErrors().isEmpty() && sink.touched().isEmpty());
}

void TestReceivePath::recordsDecodeInTheReceiveOrder()
{
    // Per tag of the receive order, a record of the fixture and the first
    // value it shows when it is alone in a frame: a control and its text,
    // which no other record of the fixture shows (">MT=" shows an empty
    // queue where ">MB=" shows its queue). ">SERV=" resets and is checked
    // above; ">I" and ">O" are found by a prefix that other records share,
    // so a mixed frame would hand them another record.
    struct Probe
    {
        // The tag whose record is being probed.
        QString tag;
        // The fixture line holding that record, decoded alone to find what it shows.
        QByteArray line;
        QString shown; // control + '=' + text
    };
    const auto shownBy = [](const RecordingSink::Write &write) { return write.control + QLatin1Char('=') + write.text; };
    // For each tag, the first fixture line starting with it is decoded in a fresh path. Its first
    // write other than LL_PIN becomes its signature.
    const QList<QByteArray> lines = fixtureFrames("all-records.txt");
    std::vector<Probe> candidates;
    QHash<QString, int> showers;
    for (const QString &tag : kReceiveOrder) {
        if (tag == QLatin1String(">SERV=") || tag == QLatin1String(">I") || tag == QLatin1String(">O"))
            continue;
        for (const QByteArray &line : lines) {
            if (!line.startsWith(tag.toLatin1()))
                continue;
            RecordingSink alone;
            ReceivePath path(alone);
            receive(path, line);
            for (const RecordingSink::Write &write : alone.writes()) {
                if (write.control == QLatin1String("LL_PIN"))
                    continue;
                candidates.push_back({tag, line, shownBy(write)});
                ++showers[shownBy(write)];
                break;
            }
            break;
        }
    }
    // Only signatures that a single tag produces are kept, so that a signature found in the mixed
    // frame points to one tag.
    std::vector<Probe> probes;
    for (const Probe &probe : candidates) {
        if (showers.value(probe.shown) == 1)
            probes.push_back(probe);
    }
    // The number of usable probes is printed when there are too few, which shows how much of the
    // receive order is still covered.
    QVERIFY2(probes.size() >= 50, qPrintable(QString::number(probes.size())));

    // All of them in one frame, in the reverse of that order: they are shown
    // in the receive order all the same.
    QByteArray mixed;
    // Trimming removes each line's own ending, and CRLF is then added back, so every record in the
    // mixed frame ends the same way.
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe)
        mixed += probe->line.trimmed() + "\r\n";
    RecordingSink sink;
    ReceivePath path(sink);
    receive(path, mixed);
    QVERIFY2(sink.decodeErrors().isEmpty(), qPrintable(sink.decodeErrors().join('\n')));
    int previous = -1;
    QString previousTag;
    for (const Probe &probe : probes) {
        int at = -1;
        // The first write matching each signature must come after the previous probe's, in the
        // order of kReceiveOrder.
        for (int w = 0; w < sink.writes().size() && at < 0; ++w) {
            if (shownBy(sink.writes().at(w)) == probe.shown)
                at = w;
        }
        QVERIFY2(at >= 0, qPrintable(probe.tag + QLatin1String(" not decoded in the mixed frame")));
        QVERIFY2(at > previous, qPrintable(probe.tag + QLatin1String(" decoded before ") + previousTag));
        previous = at;
        previousTag = probe.tag;
    }
}

void TestReceivePath::controlNamesMatchWhatDecodersWrite()
{
    const QList<QByteArray> frames = fixtureFrames("all-records.txt");
    QVERIFY(!frames.isEmpty());
    RecordingSink sink;
    ReceivePath path(sink);
    for (const QByteArray &frame : frames)
        receive(path, frame);
    QVERIFY2(sink.decodeErrors().isEmpty(), qPrintable(sink.decodeErrors().join('\n')));

    // The listed names must have no duplicates. Every control written while decoding the full
    // fixture must be listed, and every listed control must be written by some record.
    const QStringList names = decoderControlNames();
    const QSet<QString> listed(names.begin(), names.end());
    QCOMPARE(listed.size(), names.size());
    const QSet<QString> written(sink.touched().begin(), sink.touched().end());
    for (const QString &control : written)
        QVERIFY2(listed.contains(control), qPrintable(control + QLatin1String(" is written but not listed")));
    for (const QString &control : listed)
        QVERIFY2(written.contains(control), qPrintable(control + QLatin1String(" is listed but no record writes it")));
}

void TestReceivePath::strangeFramesDecode()
{
    // Frames are split after line feeds. The fixture is expected to hold more than 30 of them.
    const QList<QByteArray> frames = fixtureFrames("strange-frames.bin");
    QVERIFY(frames.size() > 30);
    RecordingSink sink;
    ReceivePath path(sink);
    qint64 bytes = 0;
    for (const QByteArray &frame : frames) {
        receive(path, frame);
        bytes += frame.size();
    }
    QCOMPARE(path.receivedTotal(), bytes);
    QCOMPARE(sink.logLines().size(), frames.size());
    // The gas lines without a number (no CR, empty, above 64 bits) and the
    // reefer lines without a selector or value stop their frames.
    QCOMPARE(sink.decodeErrors().size(), 5);
    // The single ">SERV=0" in the fixture resets all controls once. Any values checked afterwards
    // come from records that follow it.
    QCOMPARE(sink.fullResetCount(), 1);
    // A value of 65536 characters is shown in full. Only the error report shortens long fields.
    QCOMPARE(sink.text("LL_DN"), QString(65536, QLatin1Char('A')));
    // Code page letters, the unassigned 0x98 and a NUL all come through.
    QCOMPARE(sink.text("LL_MO"), QStringLiteral(u"\u0410\u044F\u0098 [") + QChar(0) + QLatin1Char(']'));
    // Of two records with one tag in a frame the first counts.
    QCOMPARE(sink.text("LL_GK0"), QStringLiteral("1"));
    QCOMPARE(sink.text("LL_GS0"), QStringLiteral("1"));
}

void TestReceivePath::randomBytesDoNotCrash()
{
    // Random frames built from pieces of real records and random bytes.
    static const char *const kPieces[] = {">", "=", ";", "\r", "\n", ">GS=", ">GAS=1480;", ">ML3=", ">LLS=", ">OWT=",
                                          ">ID", ">O1", ">DS=", ">TW=", ">SERV=0", "$", "0x", "-", "9", "4294967295"};
    // A fixed seed means the same 20000 frames are built on every run.
    QRandomGenerator random(20240611);
    RecordingSink sink;
    ReceivePath path(sink);
    qint64 bytes = 0;
    int frames = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray frame;
        // Each frame has 0..11 parts, each either a piece or 0..7 random bytes, and always ends in
        // a line feed.
        const int parts = int(random.bounded(12));
        for (int p = 0; p < parts; ++p) {
            if (random.bounded(2)) {
                frame += kPieces[random.bounded(int(std::size(kPieces)))];
            } else {
                const int length = int(random.bounded(8));
                for (int b = 0; b < length; ++b)
                    frame += char(random.bounded(256));
            }
        }
        frame += '\n';
        receive(path, frame);
        bytes += frame.size();
        ++frames;
        // The history is cleared every 1000 frames so that it stays small. The totals are kept.
        if (i % 1000 == 0)
            sink.clearHistory();
    }
    QCOMPARE(path.receivedTotal(), bytes);
    // Rows found by address never leave their six rows.
    for (int row = 6; row < 10; ++row) {
        QVERIFY(!sink.hasValue(QStringLiteral("LL_LS%1Y").arg(row)));
        QVERIFY(!sink.hasValue(QStringLiteral("LL_OW%1").arg(row)));
    }
    QVERIFY(frames > 0);
}

QTEST_GUILESS_MAIN(TestReceivePath)
#include "tst_receivepath.moc"
