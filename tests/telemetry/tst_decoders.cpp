// Record decoders: received frames in, control texts and colours out, through
// the real receive path and a RecordingSink.
#include "DecoderHarness.h"

#include "telemetry/Decoders.h"
#include "telemetry/FieldScanner.h"

using namespace StatusColor;

namespace {

// "Hе требуется" with a Latin capital H; "Оk" with a Cyrillic О; "Ok" Latin.
const QString kNotRequired = QStringLiteral(u"H") + QStringLiteral(u"е требуется");
// The MS rows expect this text for a working AT stage. Its first letter is Cyrillic, so a Latin
// "Ok" there would fail the comparison, while the DS rows and the last MS row expect the Latin
// "Ok".
const QString kCyrillicOk = QStringLiteral(u"\u041Ek");
const QString kVolt = QStringLiteral(u" \u0412"); // Cyrillic Ve

// Gives the decimal text of the float's 32-bit IEEE 754 bit pattern, which is how GAS and ML3
// records carry their values. For example, pattern(1.0f) is "1065353216", as in the benchmarks'
// GAS frame.
QString pattern(float value)
{
    // Copying the bytes avoids a pointer cast, which the aliasing rules forbid for reading a float
    // as an integer.
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QString::number(bits);
}

// These are the four columns every record-decoder row carries. runRow fetches them by these names,
// so renaming a column here makes QFETCH fail.
void addColumns()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<Expects>("expects");
    QTest::addColumn<Feeds>("feeds");
    QTest::addColumn<QStringList>("errors");
}

// Feeds and errors default to empty, and runRow compares them for equality. A row that leaves them
// out therefore asserts that no calibration feed and no decode error were recorded.
void row(const char *name, const QStringList &frames, const Expects &expects, const Feeds &feeds = {},
         const QStringList &errors = {})
{
    QTest::newRow(name) << frames << expects << feeds << errors;
}

} // namespace

// The first five data-driven groups share one body: each *_data builds rows with row(), and its
// slot calls runRow. commaLocale does the same under another locale, and the remaining slots test
// single helpers directly.
class TestDecoders : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so the Russian default that commaLocale sets does not leak into later
    // tests. Every other row's decimal points and dates stay in the C locale's form.
    void init() { QLocale::setDefault(QLocale::c()); }

    void identity_data();
    void identity() { runRow(); }
    void navigationGsm_data();
    void navigationGsm() { runRow(); }
    void inputsOutputs_data();
    void inputsOutputs() { runRow(); }
    void canGas_data();
    void canGas() { runRow(); }
    void sensors_data();
    void sensors() { runRow(); }
    void commaLocale_data();
    void commaLocale();

    void signedByteText_data();
    void signedByteText();
    void packedCharsText_data();
    void packedCharsText();
    void packedCharsTextRejectsNonInteger();
    void ioKindName();

private:
    void runRow();
};

// Each row gets a fresh sink and receive path, so nothing a decoder keeps between frames (sensor
// rows, captions, the date text) carries over from another row. feedFrames clears the sink's
// history before the last frame, so the checks concern that frame. The rows' feeds list only the
// last frame's values: the three-record LLS row expects 1100 and 710, not 1024 and 700.
void TestDecoders::runRow()
{
    QFETCH(QStringList, frames);
    QFETCH(Expects, expects);
    QFETCH(Feeds, feeds);
    QFETCH(QStringList, errors);
    RecordingSink sink;
    ReceivePath path(sink);
    feedFrames(path, sink, frames);
    checkExpects(sink, expects);
    QCOMPARE(sink.feeds(), feeds);
    QCOMPARE(sink.decodeErrors(), errors);
}

void TestDecoders::identity_data()
{
    addColumns();
    const QString v = kVolt;
    // PB carries supply and battery in millivolts, shown in volts with two decimals, the battery
    // padded with a leading space. Colours and bar go by the raw number, so 11999 shows "12.00"
    // yet is olive. Supply is black from 12000, olive from 7000, red below. Battery is black from
    // 3900, olive from 3300, red below. The bar is 4 at 4200, 3 from 3900, 2 from 3600, 1 from
    // 3300, 0 below.
    row("PB supply and battery at their good bands", {">PB=12000;4200"},
        {{"LL_PB0", "12.00" + v, clBlack}, {"SB_PB", "4"}, {"LL_PB1", " 4.20" + v, clBlack}});
    row("PB just below both good bands", {">PB=11999;4199"},
        {{"LL_PB0", "12.00" + v, clOlive}, {"SB_PB", "3"}, {"LL_PB1", " 4.20" + v, clBlack}});
    row("PB at the warning bands", {">PB=7000;3300"},
        {{"LL_PB0", "7.00" + v, clOlive}, {"SB_PB", "1"}, {"LL_PB1", " 3.30" + v, clOlive}});
    row("PB below the warning bands", {">PB=6999;3299"},
        {{"LL_PB0", "7.00" + v, clRed}, {"SB_PB", "0"}, {"LL_PB1", " 3.30" + v, clRed}});
    row("PB battery 3599 and 3600", {">PB=12000;3600"},
        {{"LL_PB0", "12.00" + v, clBlack}, {"SB_PB", "2"}, {"LL_PB1", " 3.60" + v, clOlive}});
    row("PB battery 3899", {">PB=12000;3899"},
        {{"LL_PB0", "12.00" + v, clBlack}, {"SB_PB", "2"}, {"LL_PB1", " 3.90" + v, clOlive}});
    row("PB battery 3900", {">PB=12000;3900"},
        {{"LL_PB0", "12.00" + v, clBlack}, {"SB_PB", "3"}, {"LL_PB1", " 3.90" + v, clBlack}});
    // The first frame sets good values; the empty record then shows zeros in red. Missing fields
    // therefore read as 0 rather than keeping the previous values.
    row("PB without fields", {">PB=4200;4200", ">PB=\r\n"},
        {{"LL_PB0", "0.00" + v, clRed}, {"SB_PB", "0"}, {"LL_PB1", " 0.00" + v, clRed}});

    // The model code picks a name for the first row. The version row joins the next two fields as
    // numbers with a point, so "07" shows as 7, and "a" or an empty field shows as 0.
    row("DI known model", {">DI=201;2;5"}, {{"LL_DI0", "Veltor 3"}, {"LL_DI1", "2.5"}});
    row("DI last model code", {">DI=203;10;07"}, {{"LL_DI0", "Veltor 3 Lumera"}, {"LL_DI1", "10.7"}});
    // Code 199 has no name: the last frame leaves the model row unwritten but still writes the
    // version row.
    row("DI unknown model keeps the model row", {">DI=200;1;1", ">DI=199;1;0"},
        {{"LL_DI0", kUnwritten}, {"LL_DI1", "1.0"}});
    row("DI bad version fields", {">DI=202;a;"}, {{"LL_DI0", "Veltor CAN"}, {"LL_DI1", "0.0"}});

    // DF sets two rows from two codes: 1 is red and 2 is olive. A code of 0 or 3, a negative
    // number and text all show the gray idle text.
    row("DF idle and confirmation", {">DF=3;2"},
        {{"LL_DF0", QStringLiteral(u"нет заданий"), clGray}, {"LL_DF1", QStringLiteral(u"подтверждение"), clOlive}});
    row("DF required and idle", {">DF=1;0"},
        {{"LL_DF0", QStringLiteral(u"требуется"), clRed}, {"LL_DF1", QStringLiteral(u"нет заданий"), clGray}});
    row("DF negative and bad fields", {">DF=-1;x"},
        {{"LL_DF0", QStringLiteral(u"нет заданий"), clGray}, {"LL_DF1", QStringLiteral(u"нет заданий"), clGray}});

    // These are the texts each DS bit pair shows when its bits are clear. Every DS row lists them
    // in the decoder's write order, which checkExpects requires, so a reordered list fails even
    // with the right texts.
    const Expect notFound1{"LL_DS6", QStringLiteral(u"Не обнаружена"), clRed};
    const Expect notFound2{"LL_DS62", QStringLiteral(u"Не обнаружена"), clRed};
    const Expect error1{"LL_DS1", QStringLiteral(u"Ошибка"), clRed};
    const Expect error2{"LL_DS2", QStringLiteral(u"Ошибка"), clRed};
    const Expect error4{"LL_DS4", QStringLiteral(u"Ошибка"), clRed};
    const Expect error11{"LL_DS11", QStringLiteral(u"Ошибка"), clRed};
    const Expect noSettings{"LL_DS0", QStringLiteral(u"нет настроек"), clRed};
    const Expect pin1Idle{"LL_DS8", kNotRequired, clOlive};
    const Expect pin2Idle{"LL_DS82", kNotRequired, clOlive};
    // Bits 9 and 10 (512 and 1024) drive the GPS row: 512 alone, 1024 alone and both together give
    // three texts. With both clear the row is not written at all, so a word of 0 keeps whatever
    // the earlier 1536 frame showed.
    row("DS word 0 leaves the GPS row alone", {">DS=1536", ">DS=0"},
        {noSettings, error1, error2, error4, notFound2, pin2Idle, notFound1, pin1Idle, {"LL_DS10", kUnwritten}, error11});
    row("DS word 512", {">DS=512"},
        {noSettings, error1, error2, error4, notFound2, pin2Idle, notFound1, pin1Idle,
         {"LL_DS10", QStringLiteral(u"Нет NMEA"), clRed}, error11});
    row("DS word 1024", {">DS=1024"},
        {noSettings, error1, error2, error4, notFound2, pin2Idle, notFound1, pin1Idle,
         {"LL_DS10", QStringLiteral(u"Нет питания"), clRed}, error11});
    row("DS word 1536", {">DS=1536"},
        {noSettings, error1, error2, error4, notFound2, pin2Idle, notFound1, pin1Idle, {"LL_DS10", "Ok"}, error11});
    // Bit 16 alone shows the second SIM row as plain "Ok". With bit 13 as well (8192 | 65536 =
    // 73728) it shows Ok in use. These words leave bits 9 and 10 clear, so the GPS row is absent.
    row("DS bits 13 and 16: SIM 2 in use", {QStringLiteral(">DS=%1").arg((1 << 13) | (1 << 16))},
        {noSettings, error1, error2, error4, {"LL_DS62", QStringLiteral(u"Ok (В работе)")}, pin2Idle, notFound1,
         pin1Idle, error11});
    row("DS bit 16 alone", {QStringLiteral(">DS=%1").arg(1 << 16)},
        {noSettings, error1, error2, error4, {"LL_DS62", "Ok"}, pin2Idle, notFound1, pin1Idle, error11});
    // Bits 0-2, 4-11, 13, 16-18: everything fine.
    row("DS all good", {QStringLiteral(">DS=%1").arg(0x72FF7)},
        {{"LL_DS0", "Ok"}, {"LL_DS1", "Ok"}, {"LL_DS2", "Ok"}, {"LL_DS4", "Ok"},
         {"LL_DS62", QStringLiteral(u"Ok (В работе)")}, {"LL_DS82", "Ok"}, {"LL_DS6", QStringLiteral(u"Ok (В работе)")},
         {"LL_DS8", "Ok"}, {"LL_DS10", "Ok"}, {"LL_DS11", "Ok"}});
    // Bits 4 (not 5), 7 (not 8), 17 (not 18): modem and both PINs fail.
    row("DS half-set pairs", {QStringLiteral(">DS=%1").arg((1 << 4) | (1 << 7) | (1 << 17))},
        {noSettings, error1, error2, error4, notFound2, {"LL_DS82", QStringLiteral(u"Ошибка"), clRed}, notFound1,
         {"LL_DS8", QStringLiteral(u"Ошибка"), clRed}, error11});

    // The expected percentages fit (second − first) × 100 / 6592 in 32-bit arithmetic, rounded
    // half to even. 824 gives exactly 12.5, shown as 12; 2472 gives 37.5, shown as 38; 100 − 200
    // gives −1.52, shown as −2.
    row("RW twelve and a half rounds to even", {">RW=0;824"},
        {{"LL_RW0", "0"}, {"LL_RW1", "824"}, {"LL_RWRES", "12 %"}});
    row("RW thirty-seven and a half rounds to even", {">RW=0;2472"},
        {{"LL_RW0", "0"}, {"LL_RW1", "2472"}, {"LL_RWRES", "38 %"}});
    row("RW equal pointers", {">RW=100;100"}, {{"LL_RW0", "100"}, {"LL_RW1", "100"}, {"LL_RWRES", "0 %"}});
    row("RW write behind read", {">RW=200;100"}, {{"LL_RW0", "200"}, {"LL_RW1", "100"}, {"LL_RWRES", "-2 %"}});
    row("RW negative half rounds to even", {">RW=824;0"}, {{"LL_RW0", "824"}, {"LL_RW1", "0"}, {"LL_RWRES", "-12 %"}});
    // 21474837 × 100 = 2147483700, which passes 2^31 − 1 and wraps to −2147483596, giving −325771.
    row("RW product wraps at 32 bits", {">RW=0;21474837"},
        {{"LL_RW0", "0"}, {"LL_RW1", "21474837"}, {"LL_RWRES", "-325771 %"}});
    // 2147483647 − (−2147483648) wraps to −1, so −100 / 6592 rounds to 0.
    row("RW difference wraps at 32 bits", {">RW=-2147483648;2147483647"},
        {{"LL_RW0", "-2147483648"}, {"LL_RW1", "2147483647"}, {"LL_RWRES", "0 %"}});

    // The first field is seconds since 1970, shown as a date, two spaces and a time. The second is
    // operating seconds as hours:minutes:seconds with unbounded hours: 93784 = 26 × 3600 + 3 × 60
    // + 4 shows "26:03:04".
    row("TW epoch", {">TW=0;0"}, {{"LL_TW0", "1 Jan 1970  00:00:00"}, {"LL_TW1", "0:00:00"}});
    row("TW a hundred hours", {">TW=0;360000"}, {{"LL_TW0", "1 Jan 1970  00:00:00"}, {"LL_TW1", "100:00:00"}});
    row("TW last second of a day", {">TW=86399;93784"}, {{"LL_TW0", "1 Jan 1970  23:59:59"}, {"LL_TW1", "26:03:04"}});
    // −1 read as unsigned is 4294967295 seconds, the largest count that fits in 32 bits.
    row("TW clock read as unsigned", {">TW=-1;59"}, {{"LL_TW0", "7 Feb 2106  06:28:15"}, {"LL_TW1", "0:00:59"}});
    // Text reads as 0 for the clock. A negative operating time keeps its sign in front, so −61
    // shows "-0:01:01".
    row("TW negative operating time", {">TW=x;-61"}, {{"LL_TW0", "1 Jan 1970  00:00:00"}, {"LL_TW1", "-0:01:01"}});
    // The date's text is kept from frame to frame: the next second after
    // midnight, and a frame back on the day before, each show their own date.
    row("TW past midnight", {">TW=86399;0", ">TW=86400;0"}, {{"LL_TW0", "2 Jan 1970  00:00:00"}, {"LL_TW1", "0:00:00"}});
    row("TW back to the day before", {">TW=86400;0", ">TW=86399;0"},
        {{"LL_TW0", "1 Jan 1970  23:59:59"}, {"LL_TW1", "0:00:00"}});

    // DN, MN, PIN1 and PIN2 copy their text to the row as received.
    row("DN unit ID", {">DN=V3-004512"}, {{"LL_DN", "V3-004512"}});
    // A frame with its own line feed gets no "\r\n" from frameBytes, so this row checks a record
    // ending at a bare line feed.
    row("DN without CR keeps the text", {">DN=V3\n"}, {{"LL_DN", "V3"}});
    row("MN IMEI", {">MN=356938035643809"}, {{"LL_MN", "356938035643809"}});
    row("PIN1", {">PIN1=1234"}, {{"LL_SP", "1234"}});
    row("PIN2", {">PIN2=0000"}, {{"LL_SP2", "0000"}});
    row("ISS1", {">ISS1=internet.mts.ru;mts;secret"},
        {{"LL_SS01", "internet.mts.ru"}, {"LL_SS11", "mts"}, {"LL_SS21", "secret"}});
    row("ISS2", {">ISS2=apn;;"}, {{"LL_SS02", "apn"}, {"LL_SS12", ""}, {"LL_SS22", ""}});
    // The line's CR is not stripped. When a line has fewer fields than expected, the last field
    // present ends at the line feed and keeps the CR, while the missing ones show empty text. The
    // GS and GK short-line rows show the same.
    row("ISS1 short line carries the CR into the APN", {">ISS1=apn"},
        {{"LL_SS01", "apn\r"}, {"LL_SS11", ""}, {"LL_SS21", ""}});
}

void TestDecoders::navigationGsm_data()
{
    addColumns();
    // GS fields are the satellite count, two texts, HDOP in tenths (12 shows 1.2) and a last text.
    // Only the count and HDOP get colours.
    row("GS the typical frame", {">GS=9;45;120;12;270"},
        {{"LL_GS0", "9"}, {"LL_GS1", "45"}, {"LL_GS2", "120"}, {"LL_GS3", "1.2"}, {"LL_GS4", "270"}});
    struct Satellites
    {
        const char *name;
        const char *count;
        const char *shown;
        Rgb color;
    };
    // Satellite colours run red up to 4, olive from 5 to 8 and black from 9. −1 is black, and text
    // reads as 0 and is red.
    const Satellites satellites[] = {
        {"GS 4 satellites", "4", "4", clRed},     {"GS 5 satellites", "5", "5", clOlive},
        {"GS 8 satellites", "8", "8", clOlive},   {"GS 9 satellites", "9", "9", clBlack},
        {"GS -1 satellites", "-1", "-1", clBlack}, {"GS non-numeric satellites", "abc", "0", clRed},
    };
    for (const Satellites &s : satellites) {
        row(s.name, {QStringLiteral(">GS=%1;0;0;10;0").arg(QLatin1String(s.count))},
            {{"LL_GS0", s.shown, s.color}, {"LL_GS1", "0"}, {"LL_GS2", "0"}, {"LL_GS3", "1.0"}, {"LL_GS4", "0"}});
    }
    struct Hdop
    {
        const char *name;
        int tenths;
        const char *shown;
        Rgb color;
    };
    // HDOP is black up to 20 tenths, olive from 21 to 30 and red above 30. −5 stays black.
    const Hdop hdops[] = {
        {"GS HDOP 20", 20, "2.0", clBlack}, {"GS HDOP 21", 21, "2.1", clOlive}, {"GS HDOP 30", 30, "3.0", clOlive},
        {"GS HDOP 31", 31, "3.1", clRed},   {"GS HDOP -5", -5, "-0.5", clBlack},
    };
    for (const Hdop &h : hdops) {
        // Empty text fields show as empty text, so these rows vary only HDOP.
        row(h.name, {QStringLiteral(">GS=9;;;%1;").arg(h.tenths)},
            {{"LL_GS0", "9"}, {"LL_GS1", ""}, {"LL_GS2", ""}, {"LL_GS3", h.shown, h.color}, {"LL_GS4", ""}});
    }
    // The only field ends at the appended CR rather than a semicolon, so it does not read as 7.
    // The count shows 0 in red, and the missing HDOP shows 0.0.
    row("GS short line reads zeros and empty fields", {">GS=7"},
        {{"LL_GS0", "0", clRed}, {"LL_GS1", ""}, {"LL_GS2", ""}, {"LL_GS3", "0.0"}, {"LL_GS4", ""}});
    row("GS text field takes the CR of a short line", {">GS=9;45"},
        {{"LL_GS0", "9"}, {"LL_GS1", "45\r"}, {"LL_GS2", ""}, {"LL_GS3", "0.0"}, {"LL_GS4", ""}});

    row("GK position", {">GK=55.755831;37.617673"}, {{"LL_GK0", "55.755831"}, {"LL_GK1", "37.617673"}});
    row("GK short line", {">GK=55.7"}, {{"LL_GK0", "55.7\r"}, {"LL_GK1", ""}});
    row("GP sentence values", {">GP=124;118"}, {{"LL_RMC", "124"}, {"LL_GCA", "118"}});
    row("MO operator", {">MO=MTS RUS;25001"}, {{"LL_MO", "MTS RUS [25001]"}});
    row("MD server", {">MD=track.veltor.ru;20332;3"}, {{"LL_MD0", "track.veltor.ru:20332"}, {"LL_MD2", "3"}});
    // The bar takes the level clamped to 0..31, while the caption shows the number itself. 99
    // fills the bar at 31, −3 empties it, and text reads as 0.
    row("ML level 17", {">ML=17"}, {{"SB_ML", "17"}, {"LL_ML", "[17]"}});
    row("ML level 99 fills the bar", {">ML=99"}, {{"SB_ML", "31"}, {"LL_ML", "[99]"}});
    row("ML negative level empties the bar", {">ML=20", ">ML=-3"}, {{"SB_ML", "0"}, {"LL_ML", "[-3]"}});
    row("ML bad level", {">ML=x"}, {{"SB_ML", "0"}, {"LL_ML", "[0]"}});
    // Large byte counts show as KB with one decimal (20480 / 1024 = 20.0), and small ones as
    // bytes. MT alone also writes the queue row as an empty queue.
    row("MT alone empties the queue", {">MT=20480;1536;350"},
        {{"LL_MT1", "20.0 KB"}, {"LL_MT2", "1536 B"}, {"LL_MT3", QStringLiteral(u"350 мс")}, {"LL_MB", "0 [0] B"}});
    // With MT and MB in one frame, the queue row ends with MB's text, which has no space before
    // its bracket. The next row shows the same result with MB first.
    row("MT then MB in one frame keeps the queue", {">MT=1;2;3\r\n>MB=3;1024\r\n"},
        {{"LL_MT1", "1 B"}, {"LL_MT2", "2 B"}, {"LL_MT3", QStringLiteral(u"3 мс")}, {"LL_MB", "3[1024] B"}});
    // A zero count shows "0" with no unit, unlike 1, which shows "1 B".
    row("MB before MT in the text still wins", {">MB=2;50\r\n>MT=0;0;0\r\n"},
        {{"LL_MT1", "0"}, {"LL_MT2", "0"}, {"LL_MT3", QStringLiteral(u"0 мс")}, {"LL_MB", "2[50] B"}});
    row("SMS counters", {">SMS=3;2;1"}, {{"LL_SMSIN", "3/2"}, {"LL_SMSOUT", "1"}});
    // The seconds field needs its semicolon: without it the field ends at the CR and reads 0.
    row("MW seconds", {">MW=12;"}, {{"LL_MW1", QStringLiteral(u"12 сек")}});
    row("MW without its semicolon reads 0", {">MW=12"}, {{"LL_MW1", QStringLiteral(u"0 сек")}});
    row("SA answer", {">SA=OK"}, {{"LL_SA", "OK"}});
    row("SS packet", {">SS=#D#;12"}, {{"LL_SS", "#D# [12]"}});

    // Each MS stage number sets five rows. AT shows an error at 0 and below, and registration
    // shows searching below 3. The next three rows show a dash before their stage, green text at
    // it (3, 5 and 6) and a finished text after. The last row shows Ok at 7 and a dash again at 8.
    struct Stage
    {
        const char *name;
        const char *stage;
        Expects shown;
    };
    // These are reused so each stage lists only what changes. Their order in each row follows the
    // decoder's write order that checkExpects requires.
    const Expect dash4{"LL_MS4", "-"}, dash6{"LL_MS6", "-"}, dash7{"LL_MS7", "-"};
    const Expect atError{"LL_MS1", QStringLiteral(u"Ошибка"), clRed}, atOk{"LL_MS1", kCyrillicOk};
    const Expect searching{"LL_MS2", QStringLiteral(u"Поиск"), clGreen}, registered{"LL_MS2", QStringLiteral(u"Пройдена")};
    const Stage stages[] = {
        {"MS stage 0", "0", {atError, searching, dash4, dash6, dash7}},
        {"MS stage -1", "-1", {atError, searching, dash4, dash6, dash7}},
        {"MS stage 1", "1", {atOk, searching, dash4, dash6, dash7}},
        {"MS stage 3", "3", {atOk, registered, {"LL_MS4", QStringLiteral(u"Проверка"), clGreen}, dash6, dash7}},
        {"MS stage 5", "5",
         {atOk, registered, {"LL_MS4", QStringLiteral(u"Активирован")},
          {"LL_MS6", QStringLiteral(u"Устанавливается"), clGreen}, dash7}},
        {"MS stage 6", "6",
         {atOk, registered, {"LL_MS4", QStringLiteral(u"Активирован")}, {"LL_MS6", QStringLiteral(u"Установлено")},
          {"LL_MS7", QStringLiteral(u"Ожидается"), clGreen}}},
        {"MS stage 7", "7",
         {atOk, registered, {"LL_MS4", QStringLiteral(u"Активирован")}, {"LL_MS6", QStringLiteral(u"Установлено")},
          {"LL_MS7", "Ok"}}},
        {"MS stage 8", "8",
         {atOk, registered, {"LL_MS4", QStringLiteral(u"Активирован")}, {"LL_MS6", QStringLiteral(u"Установлено")},
          dash7}},
    };
    // Each stage row sends ">MS=<stage>" as its only frame.
    for (const Stage &s : stages)
        row(s.name, {QStringLiteral(">MS=%1").arg(QLatin1String(s.stage))}, s.shown);
}

void TestDecoders::inputsOutputs_data()
{
    addColumns();
    row("input D closed", {">ID2=1"}, {{"LL2", QStringLiteral(u"Дискретный 2:")}, {"LL_I2", QStringLiteral(u"замкнут")}});
    row("input D open", {">ID2=0"}, {{"LL2", QStringLiteral(u"Дискретный 2:")}, {"LL_I2", QStringLiteral(u"разомкнут")}});
    row("input D other value", {">ID2=5"}, {{"LL2", QStringLiteral(u"Дискретный 2:")}, {"LL_I2", "5"}});
    row("input D empty value", {">ID2="}, {{"LL2", QStringLiteral(u"Дискретный 2:")}, {"LL_I2", ""}});
    row("input A feeds calibration", {">IA0=1234"}, {{"LL0", QStringLiteral(u"Аналоговый 0:")}, {"LL_I0", "1234"}},
        {{"0", "A", "1234"}});
    row("input F feeds calibration", {">IF7=x1"}, {{"LL7", QStringLiteral(u"Частотный 7:")}, {"LL_I7", "x1"}},
        {{"7", "F", "x1"}});
    row("input I feeds nothing", {">II0=1234"}, {{"LL0", QStringLiteral(u"Импульсный 0:")}, {"LL_I0", "1234"}});
    // U has no kind name, so its caption is the bare "5:".
    row("input U has no kind name", {">IU5=12"}, {{"LL5", "5:"}, {"LL_I5", "12"}});
    // Records that do not match the form write nothing. The unwritten caption then reads its reset
    // text, "<digit>:".
    row("input digit 8 ignored", {">ID8=1"}, {{"LL_I8", kUnwritten}});
    row("input kind B ignored", {">IB2=1"}, {{"LL2", "2:"}, {"LL_I2", kUnwritten}});
    row("input lower-case kind ignored", {">Id2=1"}, {{"LL2", "2:"}, {"LL_I2", kUnwritten}});
    row("input blank for = ignored", {">ID2 1"}, {{"LL2", "2:"}, {"LL_I2", kUnwritten}});
    row("input cut after the kind ignored", {">IA\n"}, {{"LL_I0", kUnwritten}});
    // Output records are "O", a kind, a digit, "=" and a value, written to the same rows as
    // inputs. The caption is the kind's name, the word for output and the kind in brackets after a
    // Cyrillic Em. 1 and 0 show activated and not activated. Kinds 1, 2, D and A are taken; 4 is
    // not.
    row("output kind 1", {">O13=1"}, {{"LL3", QStringLiteral(u"Выход [\u041C1] 3:")}, {"LL_I3", QStringLiteral(u"активирован")}});
    row("output kind D", {">OD3=0"},
        {{"LL3", QStringLiteral(u"Дискретный Выход [\u041CD] 3:")}, {"LL_I3", QStringLiteral(u"не активирован")}});
    row("output other value", {">OA0=7"}, {{"LL0", QStringLiteral(u"Аналоговый Выход [\u041CA] 0:")}, {"LL_I0", "7"}});
    row("output kind 4 ignored", {">O43=1"}, {{"LL3", "3:"}, {"LL_I3", kUnwritten}});
    // Both records write row 3, and the later record in the frame decides the caption and value.
    row("output after input of the same row wins", {">ID3=1\r\n>O23=0\r\n"},
        {{"LL3", QStringLiteral(u"Выход [\u041C2] 3:")}, {"LL_I3", QStringLiteral(u"не активирован")}});
    // Within one frame, an ISS1 or OWT record earlier in the text keeps a later input or output
    // record from writing its row. The first record's own rows are still written.
    row("ISS1 before an input hides the input", {">ISS1=a;b;c\r\n>ID2=1\r\n"},
        {{"LL2", "2:"}, {"LL_I2", kUnwritten}, {"LL_SS01", "a"}, {"LL_SS11", "b"}, {"LL_SS21", "c"}});
    row("OWT before an output hides the output", {">OWT=28AA;+20.5\r\n>O13=1\r\n"},
        {{"LL3", "3:"}, {"LL_I3", kUnwritten}, {"LLOWT0", "28AA:"}, {"LL_OW0", "+20.5"}});
    // After >SERV=0 the caption is back at its reset text.
    row("captions return after a reset", {">ID2=1", ">SERV=0"}, {{"LL2", "2:"}});
}

void TestDecoders::canGas_data()
{
    addColumns();
    // Counters arrive in hundredths or tenths and show with that many decimals: 123456 shows
    // 1234.56, and 45215 shows 4521.5.
    row("CA engine hours", {">CA=123456"}, {{"LL_CA", "1234.56"}});
    // CB writes the engine-hours row in hundredths as well. In a frame holding both, CB's value is
    // shown even when CA follows it.
    row("CB shares the engine hours row", {">CB=500"}, {{"LL_CA", "5.00"}});
    row("CB after CA in one frame wins", {">CB=500\r\n>CA=123456\r\n"}, {{"LL_CA", "5.00"}});
    // CC=1 then CD=2 leave the mileage row at 0.02, which is CD's value in hundredths.
    row("CC and CD mileage", {">CC=1\r\n>CD=2\r\n"}, {{"LL_CC", "0.02"}});
    row("CE fuel used", {">CE=45215"}, {{"LL_CE", "4521.5"}});
    row("CF shares the fuel row", {">CF=5"}, {{"LL_CE", "0.5"}});
    row("CG tank level", {">CG=755"}, {{"LL_CG", "75.5"}});
    // Text reads as 0 and is shown as 0.0.
    row("CG non-numeric", {">CG=abc"}, {{"LL_CG", "0.0"}});
    row("CR tank litres", {">CR=2150"}, {{"LL_CR", "215.0"}});
    // −15 tenths shows as −1.5.
    row("CR negative rounds away", {">CR=-15"}, {{"LL_CR", "-1.5"}});
    row("CQ instant consumption", {">CQ=25"}, {{"LL_CT", "2.5"}});
    // These records copy their text unchanged, including the sign and leading zeros ("00").
    row("CI text as received", {">CI=-12"}, {{"LL_CI", "-12"}});
    row("CH, CJ, CK .. CP, CS, CU texts",
        {">CH=1450\r\n>CJ=63\r\n>CK=1\r\n>CL=2\r\n>CM=3\r\n>CN=4\r\n>CO=5\r\n>CP=00\r\n>CS=7\r\n>CU=80\r\n"},
        {{"LL_CH", "1450"}, {"LL_CJ", "63"}, {"LL_CK", "1"}, {"LL_CL", "2"}, {"LL_CM", "3"}, {"LL_CN", "4"},
         {"LL_CO", "5"}, {"LL_CP", "00"}, {"LL_CS", "7"}, {"LL_CU", "80"}});
    row("CH empty", {">CH="}, {{"LL_CH", ""}});
    // CV shows the first field alone and joins the second and third with a slash.
    row("CV counters", {">CV=12;3456;7"}, {{"LL_CV0", "12"}, {"LL_CV1", "3456/7"}});

    // A GAS record is a gas code and a float's bit pattern, shown with four decimals on the row
    // named after the code. 0.00005 rounds to 0.0000, and 0x7F800000, the pattern of positive
    // infinity, shows "INF".
    const QString one = pattern(1.0f);
    row("GAS CO 1.0", {">GAS=1480;" + one}, {{"LL_GAS1480", "1.0000"}});
    row("GAS CH4 0", {">GAS=960;0"}, {{"LL_GAS960", "0.0000"}});
    row("GAS all eight",
        {">GAS=1480;" + one + "\r\n>GAS=10;" + pattern(2.5f) + "\r\n>GAS=20;" + pattern(0.125f) + "\r\n>GAS=70;"
         + pattern(-3.125f) + "\r\n>GAS=1520;0\r\n>GAS=340;" + pattern(100.0f) + "\r\n>GAS=960;" + pattern(0.00005f)
         + "\r\n>GAS=1460;" + QString::number(0x7F800000) + "\r\n"},
        {{"LL_GAS1480", "1.0000"}, {"LL_GAS10", "2.5000"}, {"LL_GAS20", "0.1250"}, {"LL_GAS70", "-3.1250"},
         {"LL_GAS1520", "0.0000"}, {"LL_GAS340", "100.0000"}, {"LL_GAS960", "0.0000"}, {"LL_GAS1460", "INF"}});
    // The code must match in full: 14801 does not write the 1480 row.
    row("GAS code with a further digit is no CO record", {">GAS=14801;" + one}, {{"LL_GAS1480", kUnwritten}});
    // A field that is not an integer reports a decode error naming the field and the record up to
    // its code. The rest of the frame is then dropped: the GK record before it is written, the DN
    // record after it is not.
    row("GAS letter stops the frame", {">GAS=1480;" + one, ">GK=1;2\r\n>GAS=1480;x\r\n>DN=abc\r\n"},
        {{"LL_GAS1480", kUnwritten}, {"LL_GK0", "1"}, {"LL_GK1", "2"}, {"LL_DN", kUnwritten}}, {},
        {"Не удалось преобразовать поле \"x\" записи >GAS=1480;"});
    // An empty field fails the same way and also drops the CA record after it.
    row("GAS empty field stops the frame", {">GAS=10;\r\n>CA=1\r\n"}, {{"LL_GAS10", kUnwritten}, {"LL_CA", kUnwritten}},
        {}, {"Не удалось преобразовать поле \"\" записи >GAS=10;"});
    // 1.5 is not an integer pattern, so the second gas fails and the third is dropped, while the
    // first is written.
    row("GAS error in one of two gases", {">GAS=1480;" + one + "\r\n>GAS=10;1.5\r\n>GAS=20;0\r\n"},
        {{"LL_GAS1480", "1.0000"}, {"LL_GAS10", kUnwritten}, {"LL_GAS20", kUnwritten}}, {},
        {"Не удалось преобразовать поле \"1.5\" записи >GAS=10;"});
}

void TestDecoders::sensors_data()
{
    addColumns();
    // Each address gets the first free sensor row, whose caption becomes "<address>:", and keeps
    // that row. The third record, address 5 again, updates row 0, and a free row's caption reads
    // ":". The temperature shows as signed-byte text. The last frame, on row 0, feeds Y and Z to
    // calibration.
    row("LLS three records, two sensors", {">LLS=1;5;1024;700;25", ">LLS=1;85;2048;800;-3", ">LLS=1;5;1100;710;26"},
        {{"LLS0", "5:"}, {"LLS1", "85:"}, {"LLS2", ":"}, {"LL_LS0Y", "1100"}, {"LL_LS0Z", "710"}, {"LL_LS0T", "+26"},
         {"LL_LS1Y", "2048"}, {"LL_LS1Z", "800"}, {"LL_LS1T", "-3"}},
        {{"0", "Y", "1100"}, {"0", "Z", "710"}});
    // 255 read as a signed byte is −1, and text shows Err (see signedByteText).
    row("LLS temperature 255", {">LLS=1;5;1;2;255"},
        {{"LLS0", "5:"}, {"LL_LS0Y", "1"}, {"LL_LS0Z", "2"}, {"LL_LS0T", "-1"}}, {{"0", "Y", "1"}, {"0", "Z", "2"}});
    row("LLS temperature x", {">LLS=1;5;1;2;x"},
        {{"LLS0", "5:"}, {"LL_LS0Y", "1"}, {"LL_LS0Z", "2"}, {"LL_LS0T", "Err"}}, {{"0", "Y", "1"}, {"0", "Z", "2"}});
    // There are six rows. The seventh address takes no caption, and its values overwrite row 0's,
    // which keeps the caption "a:".
    row("LLS seventh sensor shares row 0",
        {">LLS=1;a;1;1;1", ">LLS=1;b;1;1;1", ">LLS=1;c;1;1;1", ">LLS=1;d;1;1;1", ">LLS=1;e;1;1;1", ">LLS=1;f;1;1;1",
         ">LLS=1;g;7;8;9"},
        {{"LLS0", "a:"}, {"LLS5", "f:"}, {"LL_LS0Y", "7"}, {"LL_LS0Z", "8"}, {"LL_LS0T", "+9"}},
        {{"0", "Y", "7"}, {"0", "Z", "8"}});
    // An empty address claims no row, so address 9 still gets row 0.
    row("LLS empty address keeps its row free", {">LLS=1;;3;4;5", ">LLS=1;9;6;7;8"},
        {{"LLS0", "9:"}, {"LLS1", ":"}, {"LL_LS0Y", "6"}, {"LL_LS0Z", "7"}, {"LL_LS0T", "+8"}},
        {{"0", "Y", "6"}, {"0", "Z", "7"}});
    // >SERV=0 frees the rows, so address 85 then takes row 0.
    row("LLS rows free again after a reset", {">LLS=1;5;1;1;1", ">SERV=0", ">LLS=1;85;2;2;2"},
        {{"LLS0", "85:"}, {"LLS1", ":"}, {"LL_LS0Y", "2"}, {"LL_LS0Z", "2"}, {"LL_LS0T", "+2"}},
        {{"0", "Y", "2"}, {"0", "Z", "2"}});

    QStringList thermometers;
    // arg fills both %1 markers, so record i is ">OWT=28FF<i>;+2<i>.5"; for example, 7 gives 28FF7
    // and +27.5.
    for (int i = 1; i <= 7; ++i)
        thermometers << QStringLiteral(">OWT=28FF%1;+2%1.5").arg(i);
    // As with LLS there are six thermometer rows. The seventh writes its value to row 0 and leaves
    // row 0's caption as 28FF1.
    row("OWT seventh thermometer replaces row 0's value", thermometers,
        {{"LLOWT0", "28FF1:"}, {"LLOWT5", "28FF6:"}, {"LL_OW0", "+27.5"}});
    row("OWT known thermometer keeps its row", {">OWT=A;1", ">OWT=B;2", ">OWT=A;3"},
        {{"LLOWT0", "A:"}, {"LLOWT1", "B:"}, {"LL_OW0", "3"}});

    // An ML3 record is a selector and values. Selectors 0, 1 and 2 carry float bit patterns shown
    // with two decimals, 3 a packed container code plus a number, and 5 a serial text. Selectors 4
    // and 9 write nothing.
    row("ML3 selector 4 changes nothing", {">ML3=4;1;2"}, {{"LL_ML3", kUnwritten}});
    row("ML3 unknown selector changes nothing", {">ML3=9;1"}, {{"LL_ML0", kUnwritten}});
    row("ML3 serial number", {">ML3=5;AB123"}, {{"LL_ML5", "AB123"}});
    row("ML3 empty container code", {">ML3=3;;42"}, {{"LL_ML3", "42"}});
    // 1094861653 is 0x41424355, whose packed characters are ABCU (see packedCharsText), followed
    // by the number. An empty packed field leaves just the number.
    row("ML3 packed container code", {">ML3=3;1094861653;1234567"}, {{"LL_ML3", "ABCU1234567"}});
    row("ML3 return temperature", {">ML3=0;" + pattern(1.0f)}, {{"LL_ML0", "1.00"}});
    row("ML3 supply temperature", {">ML3=1;" + pattern(-3.125f)}, {{"LL_ML1", "-3.13"}});
    row("ML3 set point", {">ML3=2;" + pattern(20.0f)}, {{"LL_ML2", "20.00"}});
    // A selector that is not an integer reports an error naming only ">ML3=" and drops the rest of
    // the frame, here the ICT record.
    row("ML3 selector x stops the frame", {">ML3=x;1\r\n>ICT=1;2;3\r\n"},
        {{"LL_ML0", kUnwritten}, {"LL_ICT0", kUnwritten}}, {}, {"Не удалось преобразовать поле \"x\" записи >ML3="});
    row("ML3 empty selector stops the frame", {">ML3=;1"}, {}, {}, {"Не удалось преобразовать поле \"\" записи >ML3="});
    row("ML3 bad temperature stops the frame", {">ML3=1;x\r\n>ICT=1;2;3\r\n"},
        {{"LL_ML1", kUnwritten}, {"LL_ICT0", kUnwritten}}, {}, {"Не удалось преобразовать поле \"x\" записи >ML3="});
    // "AB" is the text packedCharsTextRejectsNonInteger expects PackedCharsText to reject. Here it
    // is reported as a decode error, and the frame stops.
    row("ML3 bad container code stops the frame", {">ML3=3;AB;1\r\n>ICT=1;2;3\r\n"},
        {{"LL_ML3", kUnwritten}, {"LL_ICT0", kUnwritten}}, {}, {"Не удалось преобразовать поле \"AB\" записи >ML3="});
    row("ICT bill acceptor", {">ICT=100;1500;12"}, {{"LL_ICT0", "100"}, {"LL_ICT1", "1500"}, {"LL_ICT2", "12"}});
}

// These are the same kinds of records under the Russian locale: decimal commas, and the date as
// day.month.year. For example, 10496 bytes is 10.25 KB, shown as 10,3.
void TestDecoders::commaLocale_data()
{
    addColumns();
    row("PB volts", {">PB=12345;4200"},
        {{"LL_PB0", "12,35" + kVolt}, {"SB_PB", "4"}, {"LL_PB1", " 4,20" + kVolt}});
    row("GS HDOP", {">GS=9;1;2;12;3"}, {{"LL_GS0", "9"}, {"LL_GS1", "1"}, {"LL_GS2", "2"}, {"LL_GS3", "1,2"}, {"LL_GS4", "3"}});
    row("MT kilobytes", {">MT=10496;0;0"},
        {{"LL_MT1", "10,3 KB"}, {"LL_MT2", "0"}, {"LL_MT3", QStringLiteral(u"0 мс")}, {"LL_MB", "0 [0] B"}});
    row("CA hours", {">CA=123456"}, {{"LL_CA", "1234,56"}});
    row("GAS", {">GAS=1480;" + pattern(1.0f)}, {{"LL_GAS1480", "1,0000"}});
    row("TW Russian date", {">TW=86399;0"}, {{"LL_TW0", "01.01.1970  23:59:59"}, {"LL_TW1", "0:00:00"}});
}

void TestDecoders::commaLocale()
{
    // Set after init, so it holds only for this test; runRow then formats under it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    runRow();
}

// The text is read as an integer, cut to its low byte and shown as a signed byte with an explicit
// sign. For example, 200 − 256 = −56, 300 − 256 = 44 shows as +44, and 128 shows as −128. "$"
// marks hex. Empty text, letters and 2^32, which is past 32 bits, show Err.
void TestDecoders::signedByteText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("25") << "25" << "+25";
    QTest::newRow("0") << "0" << "+0";
    QTest::newRow("-5") << "-5" << "-5";
    QTest::newRow("200") << "200" << "-56";
    QTest::newRow("300") << "300" << "+44";
    QTest::newRow("255") << "255" << "-1";
    QTest::newRow("128") << "128" << "-128";
    QTest::newRow("127") << "127" << "+127";
    QTest::newRow("hex") << "$FF" << "-1";
    QTest::newRow("empty") << "" << "Err";
    QTest::newRow("letters") << "x" << "Err";
    QTest::newRow("beyond 32 bits") << "4294967296" << "Err";
}

void TestDecoders::signedByteText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(SignedByteText(text), shown);
}

// The integer's bytes, highest first, become characters of code page 1251, and every zero byte is
// dropped except the lowest. So 0x00410042 gives "AB", 0x4100 gives "A" and a NUL, and 0 gives a
// single NUL. 0xC0 and 0xC1 are the first two Cyrillic capitals. Empty text gives empty text.
void TestDecoders::packedCharsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ABCU") << QString::number(0x41424355) << "ABCU";
    QTest::newRow("one letter") << "65" << "A";
    QTest::newRow("zero high bytes left out") << QString::number(0x00410042) << "AB";
    QTest::newRow("low byte kept even when zero") << "$4100" << QStringLiteral(u"A\u0000");
    QTest::newRow("zero") << "0" << QStringLiteral(u"\u0000");
    QTest::newRow("code page letters") << QString::number(0xC0C1) << QStringLiteral(u"АБ");
    QTest::newRow("empty") << "" << "";
}

void TestDecoders::packedCharsText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(PackedCharsText(text), shown);
}

// Unlike empty text, which gives empty text, text that is not an integer, even a lone space,
// throws ConversionError.
void TestDecoders::packedCharsTextRejectsNonInteger()
{
    QVERIFY_THROWS_EXCEPTION(ConversionError, PackedCharsText(QStringLiteral("AB")));
    QVERIFY_THROWS_EXCEPTION(ConversionError, PackedCharsText(QStringLiteral(" ")));
}

void TestDecoders::ioKindName()
{
    QCOMPARE(IoKindName(QLatin1Char('A')), QStringLiteral(u"Аналоговый "));
    QCOMPARE(IoKindName(QLatin1Char('D')), QStringLiteral(u"Дискретный "));
    QCOMPARE(IoKindName(QLatin1Char('F')), QStringLiteral(u"Частотный "));
    QCOMPARE(IoKindName(QLatin1Char('I')), QStringLiteral(u"Импульсный "));
    QCOMPARE(IoKindName(QLatin1Char('U')), QString());
    QCOMPARE(IoKindName(QLatin1Char('1')), QString());
}

// No GUI application is needed, since the decoders write only to the RecordingSink.
QTEST_GUILESS_MAIN(TestDecoders)
#include "tst_decoders.moc"
