// The simulated terminal without its pty: the record stream, the answers to
// command lines and the settings it stores. Lines are read back with the
// tool's own field scanner, so a record the tool could not decode fails here.
#include "SimTerminal.h"
#include "core/Cp1251.h"
#include "telemetry/FieldScanner.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

// Fixed time for tests that need a connected modem. valuesMoveWithTime counts up to 119000 ms, and
// restartAnnouncesItselfAndReconnects sets twice this value to wait out a second connect.
constexpr qint64 kConnectedMs = 20000; // the modem has reached stage 7 by then

// Only the seed is set; every other SimSettings field keeps its default, so two terminals built
// from the same seed start alike.
SimSettings settingsWithSeed(quint32 seed)
{
    SimSettings settings;
    settings.seed = seed;
    return settings;
}

// ">GK=", ">GAS=1480;", ">IA0=", ... : the name a line is known by.
QByteArray tagOf(const QByteArray &line)
{
    // A line without '=' gives -1 here, so the tag becomes left(0), an empty array, and it matches
    // no expected tag.
    const int equals = line.indexOf('=');
    // Gas lines all share ">GAS=", so the gas code up to and including the first ';' belongs to
    // the tag; ">GAS=1480;x\r\n" gives ">GAS=1480;".
    if (line.startsWith(">GAS="))
        return line.left(line.indexOf(';') + 1);
    return line.left(equals + 1);
}

// One cycle is kBurstsPerCycle calls to nextBurst(), appended in order. Several tests take it as
// the span in which every record kind appears once, and the terminal's elapsed time is not moved
// in between.
QByteArrayList cycle(SimTerminal &terminal)
{
    QByteArrayList lines;
    for (int i = 0; i < SimTerminal::kBurstsPerCycle; ++i)
        lines += terminal.nextBurst();
    return lines;
}

// Keeps the order and duplicates of the lines, so QCOMPARE against a list checks both the tags and
// the order in which they were answered.
QByteArrayList tagsOf(const QByteArrayList &lines)
{
    QByteArrayList tags;
    for (const QByteArray &line : lines)
        tags += tagOf(line);
    return tags;
}

// The fields between "=" and the CR, split at ";".
QByteArrayList fieldsOf(const QByteArray &line)
{
    const int equals = line.indexOf('=');
    // The length drops the '=' position and the two ending bytes CR LF. For ">TW=5;6\r\n" (9
    // bytes, '=' at 3) this is mid(4, 3) = "5;6", giving {"5","6"}. A trailing ';' yields an empty
    // last field.
    return line.mid(equals + 1, line.size() - equals - 3).split(';');
}

// Returns the first match in list order, or an empty array when no line starts with the prefix.
QByteArray lineStartingWith(const QByteArrayList &lines, const QByteArray &prefix)
{
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line;
    }
    return {};
}

QByteArrayList send(SimTerminal &terminal, const QByteArray &body)
{
    // Frames the body as the tool sends a command, CR before and LF after, and returns whatever
    // the terminal answers to that single read.
    return terminal.receive("\r" + body + "\n");
}

// Places the scanner of `line` right after `tag`, which the line must hold.
void placeAfterTag(FieldScanner &scanner, const QByteArray &line, const QByteArray &tag)
{
    // qFatal aborts the whole test run instead of failing one row. A missing tag means every later
    // read from this scanner would be meaningless.
    if (!scanner.FindTag(QString::fromLatin1(tag)))
        qFatal("tag %s not in %s", tag.constData(), line.constData());
}

} // namespace

// QtTest runs each private slot as a test and calls init() before every test function and data
// row. Each test builds its own SimTerminal, so no state carries over between them.
class TestSimTerminal : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default QLocale to C before each test, so results do not depend on the locale of
    // the machine running them.
    void init() { QLocale::setDefault(QLocale::c()); }

    void everyRecordKindWithinOneCycle_data();
    void everyRecordKindWithinOneCycle();
    void linesHaveTheRecordForm();
    void sameSeedGivesSameLines();
    void valuesMoveWithTime();
    void singlePatternsDecode();
    void answers_data();
    void answers();
    void settingsAreStoredAndReadBack_data();
    void settingsAreStoredAndReadBack();
    void storedPinShowsInStatusWord();
    void commandSplitAcrossReads();
    void oversizeCommandLineIsDropped();
    void logSwitchesStartAndStopTheirOutput();
    void quietStartWaitsForALog();
    void restartAnnouncesItselfAndReconnects();
    void updateJobsAdvanceToDone();
    void clearMemoryResetsPointers();
    void toolDecodesTheStream();
    void operatorNamesReachTheToolAsTheyMean();
};

// Every record the tool decodes from the stream; PINs, access settings and
// ">SERV=" only come as answers.
void TestSimTerminal::everyRecordKindWithinOneCycle_data()
{
    QTest::addColumn<QByteArray>("tag");
    // Each entry becomes one data row named after its tag. The eight gas tags are matched with
    // their code, as tagOf builds them.
    const char *const tags[] = {
        ">GK=", ">GP=", ">GS=", ">GAS=1480;", ">GAS=10;", ">GAS=20;", ">GAS=70;", ">GAS=1520;",
        ">GAS=340;", ">GAS=960;", ">GAS=1460;", ">DF=", ">DN=", ">PB=", ">DI=", ">TW=", ">LLS=", ">MN=",
        ">MO=", ">MD=", ">ML=", ">RW=", ">MT=", ">CV=", ">SMS=", ">MB=", ">MW=", ">SA=", ">SS=", ">DS=",
        ">MS=", ">IA0=", ">ID1=", ">IF2=", ">II3=", ">O16=", ">OD7=", ">CA=", ">CB=", ">CC=", ">CD=", ">CE=",
        ">CF=", ">CG=", ">CH=", ">CI=", ">CJ=", ">CK=", ">CL=", ">CM=", ">CN=", ">CO=", ">CP=", ">CR=",
        ">CS=", ">CQ=", ">CU=", ">OWT=", ">ML3=", ">ICT="};
    for (const char *tag : tags)
        QTest::newRow(tag) << QByteArray(tag);
}

void TestSimTerminal::everyRecordKindWithinOneCycle()
{
    QFETCH(QByteArray, tag);
    // Both at power-on and once connected: the modem stage changes what the
    // GSM part sends.
    for (qint64 at : {qint64(0), kConnectedMs}) {
        // A fresh terminal for each time point, so the power-on run and the connected run do not
        // affect each other.
        SimTerminal terminal(settingsWithSeed(11));
        // The time is set before the cycle and then held, so the whole cycle is produced at one
        // modem stage.
        terminal.setElapsed(at);
        QVERIFY2(tagsOf(cycle(terminal)).contains(tag), qPrintable(QStringLiteral("at %1 ms").arg(at)));
    }
}

void TestSimTerminal::linesHaveTheRecordForm()
{
    // Fields per record, as the tool reads them.
    const QHash<QByteArray, int> fieldCounts = {
        {">DI=", 3}, {">DN=", 1}, {">MN=", 1}, {">TW=", 2}, {">DF=", 2}, {">PB=", 2}, {">DS=", 1},
        {">RW=", 2}, {">GK=", 2}, {">GP=", 2}, {">GS=", 5}, {">MO=", 2}, {">MD=", 3}, {">ML=", 1},
        {">MT=", 3}, {">SMS=", 3}, {">MB=", 2}, {">MW=", 2}, {">SA=", 1}, {">SS=", 2}, {">MS=", 1},
        {">CV=", 3}, {">LLS=", 5}, {">OWT=", 2}, {">ICT=", 3},
    };
    // A '>', an upper-case letter, then upper-case letters or digits, '=', a body with no CR, LF
    // or '>', and CR LF at the end. Keeping '>' out of the body means no record can hold the start
    // of another.
    const QRegularExpression form(QStringLiteral("^>[A-Z][A-Z0-9]*=[^\\r\\n>]*\\r\\n$"));
    SimTerminal terminal(settingsWithSeed(5));
    // 40 bursts 700 ms apart cover 0 to 27300 ms, past kConnectedMs, so lines from before and
    // after the modem connects are both checked.
    for (int burst = 0; burst < 40; ++burst) {
        terminal.setElapsed(burst * 700);
        for (const QByteArray &line : terminal.nextBurst()) {
            QVERIFY2(form.match(QString::fromLatin1(line)).hasMatch(), line.constData());
            const QByteArray tag = tagOf(line);
            const QByteArrayList fields = fieldsOf(line);
            // Tags with a fixed count come from the table. ">ML3=" depends on its first field, gas
            // lines are told apart by prefix because their tag carries the code, and anything else
            // must be a single field.
            if (fieldCounts.contains(tag))
                QCOMPARE(fields.size(), fieldCounts.value(tag));
            else if (tag == ">ML3=")
                QCOMPARE(fields.size(), fields.first() == "3" ? 3 : 2);
            else if (line.startsWith(">GAS="))
                QCOMPARE(fields.size(), 2); // the gas code is the first
            else
                QCOMPARE(fields.size(), 1); // CAN, inputs, outputs
            // The count above already includes this empty field after the trailing ';', so ">MW="
            // has 2 fields of which only the first holds a value.
            if (tag == ">MW=")
                QVERIFY2(fields.last().isEmpty(), "the seconds field ends with ';'");
        }
    }
}

void TestSimTerminal::sameSeedGivesSameLines()
{
    // Builds a fresh terminal per call, so two calls with one seed must give byte-equal lists.
    const auto run = [](quint32 seed) {
        SimTerminal terminal(settingsWithSeed(seed));
        QByteArrayList lines;
        for (int burst = 0; burst < 24; ++burst) {
            terminal.setElapsed(burst * 850);
            lines += terminal.nextBurst();
            // A restart command in the middle shows that answers, and the stream after the
            // restart, are just as repeatable as the plain stream.
            if (burst == 10)
                lines += send(terminal, ">D 1;0");
        }
        return lines;
    };
    const QByteArrayList first = run(42);
    QCOMPARE(run(42), first);
    // A neighbouring seed must change at least one line, so the seed really reaches the generated
    // values.
    QVERIFY(run(43) != first);
}

void TestSimTerminal::valuesMoveWithTime()
{
    SimTerminal terminal(settingsWithSeed(9));
    QList<int> stages;
    QByteArray firstClock;
    QByteArray firstPosition;
    QByteArrayList clocks;
    QSet<QByteArray> positions;
    QSet<QByteArray> fuelLevels;
    // 120 bursts one second apart run from 0 to 119000 ms, well past kConnectedMs, so the modem
    // should reach its final stage along the way.
    for (int burst = 0; burst < 120; ++burst) {
        terminal.setElapsed(burst * 1000);
        for (const QByteArray &line : terminal.nextBurst()) {
            if (line.startsWith(">MS="))
                stages += fieldsOf(line).first().toInt();
            if (line.startsWith(">TW="))
                clocks += fieldsOf(line).first();
            if (line.startsWith(">GK="))
                positions.insert(line);
            // Only level sensor 0 is sampled, and its third field (index 2) is the value
            // collected.
            if (line.startsWith(">LLS=0;"))
                fuelLevels.insert(fieldsOf(line).at(2));
        }
    }
    // The modem climbs through every stage, never back, and stays connected.
    QCOMPARE(stages.first(), 0);
    // Each stage must be no lower than the one before, so any drop, restart included, fails here.
    for (int i = 1; i < stages.size(); ++i)
        QVERIFY(stages[i] >= stages[i - 1]);
    for (int stage = 0; stage <= 7; ++stage)
        QVERIFY2(stages.contains(stage), qPrintable(QString::number(stage)));
    // The clock runs with the time passed in: one second per burst here.
    QCOMPARE(clocks.size(), 120);
    // First and last readings are 119 seconds apart: 120 bursts leave 119 one-second steps.
    QCOMPARE(clocks.last().toLongLong() - clocks.first().toLongLong(), 119);
    // Whole ">GK=" lines are compared, so any changed field counts as a new position.
    QVERIFY2(positions.size() > 20, "the vehicle moves");
    QVERIFY2(fuelLevels.size() > 5, "fuel levels drift");
}

// Gas and reefer values are single bit patterns; the tool turns them back into
// numbers that must be the plausible ones the terminal meant.
void TestSimTerminal::singlePatternsDecode()
{
    SimTerminal terminal(settingsWithSeed(3));
    // Once connected, so the gas and reefer records appear within the cycle below.
    terminal.setElapsed(kConnectedMs);
    const QByteArrayList lines = cycle(terminal);
    int gases = 0;
    int reefer = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith(">GAS=")) {
            FieldScanner scanner(Cp1251::toUnicode(line));
            placeAfterTag(scanner, line, tagOf(line));
            // The scanner reads the value as the tool does, from the scanner's position up to the
            // record end. A wrong bit pattern would land outside the 0 to 20 range checked next.
            const double value = scanner.ReadFixedField(kRecordEnd, 4).toDouble();
            QVERIFY2(value > 0 && value < 20, line.constData());
            ++gases;
        }
        if (line.startsWith(">ML3=")) {
            FieldScanner scanner(Cp1251::toUnicode(line));
            placeAfterTag(scanner, line, ">ML3=");
            const qint32 selector = scanner.ReadIntField(kFieldSeparator);
            // Selectors up to 2 carry a temperature, and 3 carries a prefix packed into an int
            // followed by a number as text. Higher selectors are only counted.
            if (selector <= 2) {
                const double celsius = scanner.ReadFixedField(kRecordEnd, 2).toDouble();
                QVERIFY2(celsius > -30 && celsius < -5, line.constData());
            } else if (selector == 3) {
                // The prefix is compared as packChars packs it, so the tool's int reading and the
                // terminal's packing must agree.
                QCOMPARE(scanner.ReadIntField(kFieldSeparator), packChars("MSKU"));
                QCOMPARE(scanner.ReadField(kRecordEnd), QStringLiteral("7071204"));
            }
            ++reefer;
        }
    }
    // Eight gas lines, one per gas tag in the list above, and five ML3 lines must appear in a
    // single cycle.
    QCOMPARE(gases, 8);
    QCOMPARE(reefer, 5);
    // packChars puts the first character in the most significant byte: 'A' = 0x41 leads and 'U' =
    // 0x55 ends.
    QCOMPARE(packChars("ABCU"), qint32(0x41424355));
    // floatBits gives the IEEE 754 single-precision bits, 0x3F800000 for 1.0, and -1.0 differs
    // only in the sign bit.
    QCOMPARE(floatBits(1.0f), quint32(0x3F800000));
    QCOMPARE(floatBits(-1.0f), quint32(0xBF800000));
}

void TestSimTerminal::answers_data()
{
    // Each row gives a command body and the tags expected back, in answer order. An empty list
    // means the command must get no answer at all.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArrayList>("tags");
    QTest::newRow("I 0 parameters") << QByteArray(">I 0") << QByteArrayList{">DI=", ">DN=", ">MN=", ">TW="};
    QTest::newRow("I 1 status") << QByteArray(">I 1") << QByteArrayList{">DS=", ">PB=", ">RW=", ">DF="};
    QTest::newRow("I 7 GSM") << QByteArray(">I 7")
                             << QByteArrayList{">MO=", ">MD=", ">ML=", ">MT=", ">SMS=",
                                               ">MB=", ">MW=", ">SA=", ">SS=", ">MS="};
    QTest::newRow("I 4 PINs") << QByteArray(">I 4") << QByteArrayList{">PIN1=", ">PIN2="};
    QTest::newRow("I 3 access SIM 1") << QByteArray(">I 3") << QByteArrayList{">ISS1="};
    QTest::newRow("I 9 access SIM 2") << QByteArray(">I 9") << QByteArrayList{">ISS2="};
    QTest::newRow("D 1;0 restart") << QByteArray(">D 1;0")
                                   << QByteArrayList{">SERV=", ">DI=", ">DN=", ">MN=", ">TW="};
    QTest::newRow("D 0;0 settings update") << QByteArray(">D 0;0") << QByteArrayList{">DF="};
    QTest::newRow("D 2;0 firmware via web") << QByteArray(">D 2;0") << QByteArrayList{">DF="};
    QTest::newRow("D 3;0 firmware local") << QByteArray(">D 3;0") << QByteArrayList{">DF="};
    QTest::newRow("D 4;1 coordinate packet") << QByteArray(">D 4;1") << QByteArrayList{">GK=", ">SS="};
    QTest::newRow("D 8;0 clear memory") << QByteArray(">D 8;0") << QByteArrayList{">RW="};
    QTest::newRow("D 10;1 log on is silent") << QByteArray(">D 10;1") << QByteArrayList{};
    QTest::newRow("unknown request") << QByteArray(">I 5") << QByteArrayList{};
    QTest::newRow("unknown letter") << QByteArray(">X 1") << QByteArrayList{};
    // The rows from here on are malformed lines. They must be ignored without an answer rather
    // than run as a nearby valid command.
    QTest::newRow("no blank after letter") << QByteArray(">I1") << QByteArrayList{};
    QTest::newRow("no lead-in >") << QByteArray("I 1") << QByteArrayList{};
    QTest::newRow("request not a number") << QByteArray(">I one") << QByteArrayList{};
    QTest::newRow("action missing value") << QByteArray(">D 1") << QByteArrayList{};
    QTest::newRow("empty line") << QByteArray() << QByteArrayList{};
}

void TestSimTerminal::answers()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArrayList, tags);
    SimTerminal terminal(settingsWithSeed(1));
    terminal.setElapsed(kConnectedMs);
    // Answers do not depend on where the stream stands.
    for (int burst = 0; burst < 3; ++burst)
        terminal.nextBurst();
    // The answer list holds only the reply lines, because send returns what receive gives back for
    // this one command.
    const QByteArrayList answers = send(terminal, command);
    QCOMPARE(tagsOf(answers), tags);
    for (const QByteArray &line : answers)
        QVERIFY2(line.endsWith("\r\n"), line.constData());
    // A restart must announce itself before the identity lines.
    if (command == ">D 1;0")
        QCOMPARE(answers.first(), QByteArray(">SERV=0\r\n"));
}

void TestSimTerminal::settingsAreStoredAndReadBack_data()
{
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("expected");
    // The write is "S ISS<n>" followed by three ';'-separated values, and reading back gives the
    // same three values behind "ISS<n>=".
    QTest::newRow("access SIM 1") << QByteArrayList{">S ISS1 a;b;c"} << QByteArray(">I 3")
                                  << QByteArray(">ISS1=a;b;c\r\n");
    QTest::newRow("access SIM 2") << QByteArrayList{">S ISS2 internet.beeline.ru;beeline;beeline"}
                                  << QByteArray(">I 9")
                                  << QByteArray(">ISS2=internet.beeline.ru;beeline;beeline\r\n");
    QTest::newRow("auto keeps three fields") << QByteArrayList{">S ISS1 auto;auto;auto"} << QByteArray(">I 3")
                                             << QByteArray(">ISS1=auto;auto;auto\r\n");
    QTest::newRow("SIM 2 write leaves SIM 1") << QByteArrayList{">S ISS1 a;b;c", ">S ISS2 x;y;z"}
                                              << QByteArray(">I 3") << QByteArray(">ISS1=a;b;c\r\n");
    QTest::newRow("last write wins") << QByteArrayList{">S ISS1 a;b;c", ">S ISS1 d;e;f"} << QByteArray(">I 3")
                                     << QByteArray(">ISS1=d;e;f\r\n");
    // Each refused write leaves the earlier stored value unchanged, so the read shows the first
    // write.
    QTest::newRow("two fields refused") << QByteArrayList{">S ISS1 a;b;c", ">S ISS1 d;e"} << QByteArray(">I 3")
                                        << QByteArray(">ISS1=a;b;c\r\n");
    QTest::newRow("four fields refused") << QByteArrayList{">S ISS1 a;b;c", ">S ISS1 d;e;f;g"}
                                         << QByteArray(">I 3") << QByteArray(">ISS1=a;b;c\r\n");
    // The '>' inside the value is refused; stored, it would put the start of a new record inside
    // this answer.
    QTest::newRow("tag inside a value refused") << QByteArrayList{">S ISS1 a;b;c", ">S ISS1 x>DS=0;e;f"}
                                                << QByteArray(">I 3") << QByteArray(">ISS1=a;b;c\r\n");
    QTest::newRow("empty value refused") << QByteArrayList{">S ISS1 a;b;c", ">S ISS1 ;e;f"}
                                         << QByteArray(">I 3") << QByteArray(">ISS1=a;b;c\r\n");
    QTest::newRow("control byte refused") << QByteArrayList{">S ISS1 a;b;c", ">S ISS1 d;e\x01;f"}
                                          << QByteArray(">I 3") << QByteArray(">ISS1=a;b;c\r\n");
    // Setting 6 writes PIN 1 and setting 14 writes PIN 2. The other PIN stays at its default 0000.
    QTest::newRow("PIN 1") << QByteArrayList{">S 6;1234"} << QByteArray(">I 4")
                           << QByteArray(">PIN1=1234\r\n>PIN2=0000\r\n");
    QTest::newRow("PIN 2") << QByteArrayList{">S 14;4321"} << QByteArray(">I 4")
                           << QByteArray(">PIN1=0000\r\n>PIN2=4321\r\n");
    QTest::newRow("PIN with a blank refused") << QByteArrayList{">S 6;12 4"} << QByteArray(">I 4")
                                              << QByteArray(">PIN1=0000\r\n>PIN2=0000\r\n");
    // A PIN must keep four characters without blanks, so too short or with a blank is refused.
    // Setting number 7 is unknown and stores nothing.
    QTest::newRow("short PIN refused") << QByteArrayList{">S 6;12"} << QByteArray(">I 4")
                                       << QByteArray(">PIN1=0000\r\n>PIN2=0000\r\n");
    QTest::newRow("unknown setting number") << QByteArrayList{">S 7;1234"} << QByteArray(">I 4")
                                            << QByteArray(">PIN1=0000\r\n>PIN2=0000\r\n");
}

void TestSimTerminal::settingsAreStoredAndReadBack()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, expected);
    SimTerminal terminal(settingsWithSeed(1));
    for (const QByteArray &write : writes)
        QVERIFY2(send(terminal, write).isEmpty(), "a setting write is not answered");
    // join() with no separator concatenates the lines, so the expected value holds every answer
    // line with its CR LF.
    QCOMPARE(send(terminal, read).join(), expected);
}

void TestSimTerminal::storedPinShowsInStatusWord()
{
    SimTerminal terminal(settingsWithSeed(1));
    terminal.setElapsed(kConnectedMs);
    const auto statusWord = [&] {
        // Takes the first field of the ">DS=" line from a status request as an unsigned number.
        return fieldsOf(lineStartingWith(send(terminal, ">I 1"), ">DS=")).first().toUInt();
    };
    // PIN 1 owns bits 7 and 8 (0x180 = 384) and PIN 2 bits 17 and 18 (0x60000 = 393216). Each pair
    // is set in full only after its PIN is stored.
    constexpr quint32 kPin1Bits = (1u << 7) | (1u << 8);
    constexpr quint32 kPin2Bits = (1u << 17) | (1u << 18);
    // Both pairs are clear with the default PINs.
    QCOMPARE(statusWord() & (kPin1Bits | kPin2Bits), 0u);
    send(terminal, ">S 6;1234");
    // After PIN 1 only its own pair is set, so a write touching PIN 2's bits would fail here.
    QCOMPARE(statusWord() & (kPin1Bits | kPin2Bits), kPin1Bits);
    send(terminal, ">S 14;5678");
    QCOMPARE(statusWord() & (kPin1Bits | kPin2Bits), kPin1Bits | kPin2Bits);
}

void TestSimTerminal::commandSplitAcrossReads()
{
    SimTerminal terminal(settingsWithSeed(1));
    const QByteArray bytes = "\r>I 4\n";
    QByteArrayList answers;
    // Feeds one byte per call. The check runs before each receive, so any answer to a byte before
    // the final LF fails on the next pass.
    for (char c : bytes) {
        QVERIFY2(answers.isEmpty(), "answered before the line was complete");
        answers = terminal.receive(QByteArray(1, c));
    }
    QCOMPARE(tagsOf(answers), (QByteArrayList{">PIN1=", ">PIN2="}));

    // Two lines in one read, and a line ended by CR alone.
    QCOMPARE(tagsOf(terminal.receive("\r>I 3\n\r>I 9\n")), (QByteArrayList{">ISS1=", ">ISS2="}));
    // No leading CR and only a CR at the end: the CR alone closes the line.
    QCOMPARE(tagsOf(terminal.receive(">I 3\r")), (QByteArrayList{">ISS1="}));
    // A split in the middle of a settings value.
    QVERIFY(terminal.receive("\r>S ISS1 ap").isEmpty());
    QVERIFY(terminal.receive("n;lo;pw\n").isEmpty());
    QCOMPARE(send(terminal, ">I 3").join(), QByteArray(">ISS1=apn;lo;pw\r\n"));
}

void TestSimTerminal::oversizeCommandLineIsDropped()
{
    SimTerminal terminal(settingsWithSeed(1));
    // 100004 bytes without a line end, to be discarded whole instead of kept until the LF.
    QByteArray flood = ">I 4";
    flood += QByteArray(100000, ' ');
    QVERIFY(terminal.receive(flood).isEmpty());
    // The LF that would end the oversize line runs nothing, so the buffered bytes were dropped and
    // not cut down to ">I 4".
    QVERIFY2(terminal.receive("\n").isEmpty(), "the oversize line is not executed");
    // The terminal still takes commands afterwards, so dropping the long line left the buffer
    // empty and not stuck.
    QCOMPARE(tagsOf(send(terminal, ">I 4")), (QByteArrayList{">PIN1=", ">PIN2="}));
}

void TestSimTerminal::logSwitchesStartAndStopTheirOutput()
{
    const QByteArrayList gsmTags = {">MO=", ">MD=", ">ML=", ">MT=", ">SMS=", ">MB=", ">MW=", ">SA=", ">SS=", ">MS="};
    SimTerminal terminal(settingsWithSeed(2));
    terminal.setElapsed(kConnectedMs);
    // Returns (GSM lines, other lines) over one cycle, with GSM meaning the ten tags above.
    const auto gsmShare = [&] {
        const QByteArrayList tags = tagsOf(cycle(terminal));
        int gsm = 0;
        for (const QByteArray &tag : tags)
            gsm += gsmTags.contains(tag) ? 1 : 0;
        return qMakePair(gsm, int(tags.size()) - gsm);
    };
    QVERIFY(gsmShare().first > 0);

    // "D 10;0" turns off the Module output. The cycle after it must hold GSM lines only.
    send(terminal, ">D 10;0");
    QVERIFY(!terminal.outputOn(SimTerminal::Output::Module));
    auto share = gsmShare();
    QVERIFY(share.first > 0);
    QCOMPARE(share.second, 0);

    // "D 9;0" turns off GSM as well, so both the single-line stream and a whole burst come back
    // empty.
    send(terminal, ">D 9;0");
    QVERIFY(terminal.nextStreamLine().isEmpty());
    QVERIFY(terminal.nextBurst().isEmpty());
    // A status request still gets its four answer lines, since switching the logs off only stops
    // the stream.
    QCOMPARE(tagsOf(send(terminal, ">I 1")).size(), 4); // requests still answered

    // "D 10;1" brings Module back while GSM stays off, so the cycle now has no GSM lines at all.
    send(terminal, ">D 10;1");
    share = gsmShare();
    QCOMPARE(share.first, 0);
    QVERIFY(share.second > 0);
}

void TestSimTerminal::quietStartWaitsForALog()
{
    SimSettings settings = settingsWithSeed(4);
    settings.quietStart = true;
    SimTerminal terminal(settings);
    // With quietStart no stream line comes out before a log is switched on.
    QVERIFY(terminal.nextStreamLine().isEmpty());
    // "D 9;1" switches on the GSM output only. Module output stays off, as the two checks after it
    // confirm.
    send(terminal, ">D 9;1");
    const QByteArray line = terminal.nextStreamLine();
    QVERIFY(!line.isEmpty());
    QVERIFY(terminal.outputOn(SimTerminal::Output::Gsm));
    QVERIFY(!terminal.outputOn(SimTerminal::Output::Module));
}

void TestSimTerminal::restartAnnouncesItselfAndReconnects()
{
    SimSettings settings = settingsWithSeed(6);
    settings.unitId = "VT-77";
    settings.imei = "490154203237518";
    settings.model = 203;
    SimTerminal terminal(settings);
    terminal.setElapsed(kConnectedMs);
    // At kConnectedMs the modem has reached stage 7 before the restart.
    QCOMPARE(terminal.modemStage(), 7);
    const QByteArrayList answers = send(terminal, ">D 1;0");
    QCOMPARE(answers.value(0), QByteArray(">SERV=0\r\n"));
    // The model number 203 from the settings becomes the first field of ">DI=", and unitId and
    // imei follow as ">DN=" and ">MN=".
    QCOMPARE(answers.value(1), QByteArray(">DI=203;3;17\r\n"));
    QCOMPARE(answers.value(2), QByteArray(">DN=VT-77\r\n"));
    QCOMPARE(answers.value(3), QByteArray(">MN=490154203237518\r\n"));
    // The restart drops the modem to stage 0 at once, and the next burst already reports ">MS=0".
    QCOMPARE(terminal.modemStage(), 0);
    QCOMPARE(lineStartingWith(terminal.nextBurst(), ">MS="), QByteArray(">MS=0\r\n"));
    // Another kConnectedMs after the restart, the modem is back at stage 7.
    terminal.setElapsed(kConnectedMs * 2);
    QCOMPARE(terminal.modemStage(), 7);
}

void TestSimTerminal::updateJobsAdvanceToDone()
{
    SimTerminal terminal(settingsWithSeed(1));
    terminal.setElapsed(1000);
    // At 1000 ms, "D 2;0" answers ">DF=0;1", and "D 0;0" right after answers ">DF=1;1".
    QCOMPARE(send(terminal, ">D 2;0").join(), QByteArray(">DF=0;1\r\n"));
    QCOMPARE(send(terminal, ">D 0;0").join(), QByteArray(">DF=1;1\r\n"));
    // Moves the clock to `at`, then reads ">DF=" from a status request.
    const auto jobs = [&](qint64 at) {
        terminal.setElapsed(at);
        return lineStartingWith(send(terminal, ">I 1"), ">DF=");
    };
    // At 3000 ms nothing has moved yet, at 6000 ms both fields read 2, and at 11000 ms both are
    // back at 0.
    QCOMPARE(jobs(3000), QByteArray(">DF=1;1\r\n"));
    QCOMPARE(jobs(6000), QByteArray(">DF=2;2\r\n"));
    QCOMPARE(jobs(11000), QByteArray(">DF=0;0\r\n"));
}

void TestSimTerminal::clearMemoryResetsPointers()
{
    SimTerminal terminal(settingsWithSeed(1));
    terminal.setElapsed(kConnectedMs);
    // Once connected, the pointers reported in ">RW=" are not both zero, so the clear below has
    // something to reset.
    QVERIFY(lineStartingWith(send(terminal, ">I 1"), ">RW=") != ">RW=0;0\r\n");
    // The clear answers with zeroed pointers, and the next status request shows them still zero.
    QCOMPARE(send(terminal, ">D 8;0").join(), QByteArray(">RW=0;0\r\n"));
    QCOMPARE(lineStartingWith(send(terminal, ">I 1"), ">RW="), QByteArray(">RW=0;0\r\n"));
}

namespace {

// Hands lines to the tool's receive path one frame each, as its driver would.
void decode(ReceivePath &path, const QByteArrayList &lines)
{
    // One receive call per line, with the byte count passed explicitly.
    for (const QByteArray &line : lines)
        path.receive(line.constData(), int(line.size()));
}

} // namespace

// The whole stream through the tool's own decoders: nothing fails to convert,
// and every value row the stream is meant to fill gets a value.
void TestSimTerminal::toolDecodesTheStream()
{
    SimSettings settings = settingsWithSeed(21);
    settings.unitId = "VT-0815";
    SimTerminal terminal(settings);
    RecordingSink sink;
    ReceivePath path(sink);
    // Three full cycles one second apart, all after kConnectedMs, so every value row gets at least
    // one update from a connected modem.
    for (int burst = 0; burst < 3 * SimTerminal::kBurstsPerCycle; ++burst) {
        terminal.setElapsed(kConnectedMs + burst * 1000);
        decode(path, terminal.nextBurst());
    }
    // An empty list means no line in those three cycles failed to convert.
    QCOMPARE(sink.decodeErrors(), QStringList());
    const char *const controls[] = {
        "LL_DI0", "LL_DI1", "LL_DN", "LL_MN", "LL_TW0", "LL_TW1", "LL_DF0", "LL_DF1", "LL_PB0", "LL_PB1",
        "LL_DS0", "LL_DS1", "LL_DS2", "LL_DS4", "LL_DS6", "LL_DS62", "LL_DS8", "LL_DS82", "LL_DS10", "LL_DS11",
        "LL_RW0", "LL_RW1", "LL_RWRES", "LL_GK0", "LL_GK1", "LL_RMC", "LL_GCA", "LL_GS0", "LL_GS1", "LL_GS2",
        "LL_GS3", "LL_GS4", "LL_MO", "LL_ML", "LL_MS1", "LL_MS2", "LL_MS4", "LL_MS6", "LL_MS7", "LL_MW1",
        "LL_MT1", "LL_MT2", "LL_MT3", "LL_MB", "LL_SMSIN", "LL_SMSOUT", "LL_SA", "LL_MD0", "LL_MD2", "LL_SS",
        "LL_I0", "LL_I1", "LL_I2", "LL_I3", "LL_I4", "LL_I5", "LL_I6", "LL_I7", "LL_CV0", "LL_CV1", "LL_CA",
        "LL_CC", "LL_CE", "LL_CG", "LL_CH", "LL_CI", "LL_CJ", "LL_CK", "LL_CL", "LL_CM", "LL_CN", "LL_CO",
        "LL_CP", "LL_CR", "LL_CS", "LL_CT", "LL_CU", "LL_GAS1480", "LL_GAS10", "LL_GAS20", "LL_GAS70",
        "LL_GAS1520", "LL_GAS340", "LL_GAS960", "LL_GAS1460", "LL_LS0Y", "LL_LS0Z", "LL_LS0T", "LL_LS1Y",
        "LL_OW0", "LL_OW1", "LL_ML0", "LL_ML1", "LL_ML2", "LL_ML3", "LL_ML5", "LL_ICT0", "LL_ICT1", "LL_ICT2"};
    // Each control must hold a value. The failure message names the one that stayed empty.
    for (const char *control : controls)
        QVERIFY2(sink.hasValue(QLatin1String(control)), control);

    // The tool's display text, derived from the decoded records, must match what the terminal
    // meant, unitId included.
    QCOMPARE(sink.text(QStringLiteral("LL_DI0")), QStringLiteral("Veltor 3"));
    QCOMPARE(sink.text(QStringLiteral("LL_DN")), QStringLiteral("VT-0815"));
    QCOMPARE(sink.text(QStringLiteral("LL_MS7")), QStringLiteral("Ok"));
    QCOMPARE(sink.text(QStringLiteral("LL_ML3")), QStringLiteral("MSKU7071204"));
    // Captions of the two level-sensor rows.
    QCOMPARE(sink.caption(QStringLiteral("LLS0")), QStringLiteral("1:"));
    QCOMPARE(sink.caption(QStringLiteral("LLS1")), QStringLiteral("2:"));
    QCOMPARE(sink.text(QStringLiteral("LL_DS0")), QStringLiteral("Ok"));

    // The restart answer resets the dashboard, then shows the identity again.
    const int resets = sink.fullResetCount();
    decode(path, send(terminal, ">D 1;0"));
    QCOMPARE(sink.fullResetCount(), resets + 1);
    // The identity lines that follow ">SERV=" fill the name again after the reset.
    QCOMPARE(sink.text(QStringLiteral("LL_DN")), QStringLiteral("VT-0815"));
    // The position row stays empty after the reset, because the restart answer holds no ">GK="
    // line.
    QVERIFY(!sink.hasValue(QStringLiteral("LL_GK0")));
}

// One of the operators is reported in Windows-1251 Cyrillic.
void TestSimTerminal::operatorNamesReachTheToolAsTheyMean()
{
    QSet<QString> operators;
    // Forty seeds, one terminal each, so the random choice of operator is expected to hit every
    // possible name.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SimTerminal terminal(settingsWithSeed(seed));
        terminal.setElapsed(kConnectedMs);
        RecordingSink sink;
        ReceivePath path(sink);
        // The names go through the tool's receive path, which must turn the Windows-1251 bytes
        // into the intended Cyrillic text.
        decode(path, send(terminal, ">I 7"));
        operators.insert(sink.text(QStringLiteral("LL_MO")));
    }
    const QSet<QString> expected = {QStringLiteral("MTS RUS [25001]"), QStringLiteral("MegaFon [25002]"),
                                    QStringLiteral("МТС [25001]")};
    // The exact set fails both on a missing operator and on a name decoded into other characters.
    QCOMPARE(operators, expected);
}

// Builds a main() that runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestSimTerminal)
#include "tst_simterminal.moc"
