// Device identity, power, status word and log memory records; the SIM PINs
// and GPRS access settings read back from the terminal.
#include "DashboardSink.h"
#include "Decoders.h"
#include "FieldScanner.h"
#include "core/LocaleFormat.h"
#include "core/StatusColors.h"
#include "core/TextBuilder.h"

#include <QDate>
#include <QTime>

#include <iterator>

using namespace StatusColor;

namespace {

struct ModelName
{
    int code;
    const char16_t *name;
};

constexpr ModelName kModels[] = {
    {200, u"Veltor"},
    {201, u"Veltor 3"},
    {202, u"Veltor CAN"},
    {203, u"Veltor 3 Lumera"},
};

struct ShownState
{
    const char16_t *text; // nullptr: the control is not written
    Rgb color;
};

// Update job states by their number; an unknown state reads as state 0.
constexpr ShownState kJobStates[] = {
    {u"нет заданий", clGray},
    {u"требуется", clRed},
    {u"подтверждение", clOlive},
};

// One status-word row: the state of two bits (a, b) picks one of four
// texts, indexed a * 2 + b. A row that depends on one bit names it twice,
// so only the first and the last state can occur.
struct StatusRow
{
    Control control;
    int bitA;
    int bitB;
    ShownState states[4]; // a clear b clear, a clear b set, a set b clear, both set
};

constexpr ShownState kOk = {u"Ok", clBlack};                    // Latin O and k
constexpr ShownState kOkInUse = {u"Ok (В работе)", clBlack};    // Latin "Ok", Cyrillic rest
constexpr ShownState kError = {u"Ошибка", clRed};
constexpr ShownState kNotFound = {u"Не обнаружена", clRed};
// "Hе требуется": a Latin capital H, then Cyrillic letters, as the terminal
// documentation spells it.
constexpr ShownState kNotRequired = {u"H" u"е требуется", clOlive};
constexpr ShownState kUnwritten = {nullptr, clBlack};

constexpr StatusRow kStatusRows[] = {
    {Control::LL_DS0, 0, 0, {{u"нет настроек", clRed}, {}, {}, kOk}},
    {Control::LL_DS1, 1, 1, {kError, {}, {}, kOk}},
    {Control::LL_DS2, 2, 2, {kError, {}, {}, kOk}},
    {Control::LL_DS4, 4, 5, {kError, kError, kError, kOk}},
    {Control::LL_DS62, 16, 13, {kNotFound, kNotFound, kOk, kOkInUse}},
    {Control::LL_DS82, 17, 18, {kNotRequired, kNotRequired, kError, kOk}},
    {Control::LL_DS6, 6, 6, {kNotFound, {}, {}, kOkInUse}},
    {Control::LL_DS8, 7, 8, {kNotRequired, kNotRequired, kError, kOk}},
    {Control::LL_DS10, 9, 10, {kUnwritten, {u"Нет питания", clRed}, {u"Нет NMEA", clRed}, kOk}},
    {Control::LL_DS11, 11, 11, {kError, {}, {}, kOk}},
};

void appendVolts(TextBuilder &text, qint32 millivolts)
{
    LocaleFormat::appendRatio(text, millivolts, 1000, 2);
    text << QStringView(u" \u0412"); // Cyrillic Ve
}

struct BatteryBand
{
    qint32 fromMillivolts;
    int barStep;
    Rgb color;
};

// Highest band first; the colour follows the integer millivolts.
constexpr BatteryBand kBatteryBands[] = {
    {4200, 4, clBlack},
    {3900, 3, clBlack},
    {3600, 2, clOlive},
    {3300, 1, clOlive},
};

void showJobState(DashboardSink &sink, Control control, qint32 state)
{
    const ShownState &shown = state >= 0 && state < qint32(std::size(kJobStates)) ? kJobStates[state] : kJobStates[0];
    sink.setValue(control, staticText(shown.text), shown.color);
}

void showText(FieldScanner &scanner, DashboardSink &sink, Control control)
{
    sink.setValue(control, scanner.ReadValue(kRecordEnd), clBlack);
}

// Masked edits take the text only; the sink leaves their colour alone.
void showAccessSettings(FieldScanner &scanner, DashboardSink &sink, Control apn, Control login,
                        Control password)
{
    sink.setValue(apn, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(login, scanner.ReadValue(kFieldSeparator), clBlack);
    sink.setValue(password, scanner.ReadValue(kRecordEnd), clBlack);
}

} // namespace

namespace Decoders {

// >DI=201;2;5   model code, firmware major, minor
void di(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 code = scanner.ReadIntField(kFieldSeparator);
    for (const ModelName &model : kModels) {
        if (model.code == code)
            sink.setValue(Control::LL_DI0, staticText(model.name), clBlack);
    }
    const qint32 major = scanner.ReadIntField(kFieldSeparator);
    const qint32 minor = scanner.ReadIntField(kRecordEnd);
    sink.setValue(Control::LL_DI1, scanner.value(TextBuilder() << major << u'.' << minor), clBlack);
}

// >DN=V3-004512
void dn(FieldScanner &scanner, DashboardSink &sink)
{
    showText(scanner, sink, Control::LL_DN);
}

// >MN=356938035643809
void mn(FieldScanner &scanner, DashboardSink &sink)
{
    showText(scanner, sink, Control::LL_MN);
}

// >TW=1700000000;93784   clock (Unix seconds, unsigned), operating seconds
void tw(FieldScanner &scanner, DashboardSink &sink)
{
    // The terminal's clock as it counts: no time zone, no daylight saving.
    const auto clock = quint32(scanner.ReadIntField(kFieldSeparator));
    const QDate date = QDate(1970, 1, 1).addDays(clock / 86400);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(clock % 86400) * 1000);
    TextBuilder clockText;
    // The date's text is kept from one frame to the next: it changes once a day.
    LocaleFormat::appendShortDate(clockText, date);
    clockText << QLatin1String("  ");
    LocaleFormat::appendLongTime(clockText, time);
    sink.setValue(Control::LL_TW0, scanner.value(clockText), clBlack);

    // Hours run on past 24. A negative count (a garbled field) shows its
    // sign once in front rather than on every part.
    const qint64 uptime = scanner.ReadIntField(kRecordEnd);
    const auto seconds = quint64(uptime < 0 ? -uptime : uptime);
    TextBuilder uptimeText;
    if (uptime < 0)
        uptimeText << u'-';
    uptimeText.appendPadded(seconds / 3600, 1) << u':';
    uptimeText.appendPadded(seconds / 60 % 60, 2) << u':';
    uptimeText.appendPadded(seconds % 60, 2);
    sink.setValue(Control::LL_TW1, scanner.value(uptimeText), clBlack);
}

// >DF=0;2   settings update job, firmware update job
void df(FieldScanner &scanner, DashboardSink &sink)
{
    showJobState(sink, Control::LL_DF0, scanner.ReadIntField(kFieldSeparator));
    showJobState(sink, Control::LL_DF1, scanner.ReadIntField(kRecordEnd));
}

// >PB=12450;4120   external supply, backup battery, millivolts
void pb(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 supply = scanner.ReadIntField(kFieldSeparator);
    const Rgb supplyColor = supply < 7000 ? clRed : supply < 12000 ? clOlive : clBlack;
    TextBuilder supplyText;
    appendVolts(supplyText, supply);
    sink.setValue(Control::LL_PB0, scanner.value(supplyText), supplyColor);

    const qint32 battery = scanner.ReadIntField(kRecordEnd);
    BatteryBand band = {0, 0, clRed};
    for (const BatteryBand &candidate : kBatteryBands) {
        if (battery >= candidate.fromMillivolts) {
            band = candidate;
            break;
        }
    }
    sink.setBar(Control::SB_PB, band.barStep);
    TextBuilder batteryText;
    batteryText << u' ';
    appendVolts(batteryText, battery);
    sink.setValue(Control::LL_PB1, scanner.value(batteryText), band.color);
}

// >DS=4087   status word: self-test bits
void ds(FieldScanner &scanner, DashboardSink &sink)
{
    const auto word = quint32(scanner.ReadIntField(kRecordEnd));
    for (const StatusRow &row : kStatusRows) {
        const int a = (word >> row.bitA) & 1u;
        const int b = (word >> row.bitB) & 1u;
        const ShownState &shown = row.states[a * 2 + b];
        if (!shown.text)
            continue;
        sink.setValue(row.control, staticText(shown.text), shown.color);
    }
}

// >RW=1200;2024   log memory read and write pointers
void rw(FieldScanner &scanner, DashboardSink &sink)
{
    const qint32 readPointer = scanner.ReadIntField(kFieldSeparator);
    const qint32 writePointer = scanner.ReadIntField(kRecordEnd);
    sink.setValue(Control::LL_RW0, scanner.value(TextBuilder() << readPointer), clBlack);
    sink.setValue(Control::LL_RW1, scanner.value(TextBuilder() << writePointer), clBlack);

    // (w - r) * 100 wraps like the terminal's 32-bit arithmetic; the share of
    // 6592 positions then rounds half to even, in integers.
    const auto scaled = qint32((quint32(writePointer) - quint32(readPointer)) * 100u);
    constexpr qint64 kPositions = 6592;
    qint64 quotient = scaled / kPositions; // truncates toward zero
    const qint64 twiceRest = 2 * (scaled % kPositions);
    if (twiceRest > kPositions || (twiceRest == kPositions && quotient % 2 != 0))
        ++quotient;
    else if (twiceRest < -kPositions || (twiceRest == -kPositions && quotient % 2 != 0))
        --quotient;
    sink.setValue(Control::LL_RWRES, scanner.value(TextBuilder() << quotient << QLatin1String(" %")), clBlack);
}

// >PIN1=1234
void pin1(FieldScanner &scanner, DashboardSink &sink)
{
    showText(scanner, sink, Control::LL_SP);
}

// >PIN2=0000
void pin2(FieldScanner &scanner, DashboardSink &sink)
{
    showText(scanner, sink, Control::LL_SP2);
}

// >ISS1=internet.mts.ru;mts;mts   APN, login, password of SIM 1
void iss1(FieldScanner &scanner, DashboardSink &sink)
{
    showAccessSettings(scanner, sink, Control::LL_SS01, Control::LL_SS11, Control::LL_SS21);
}

// >ISS2=internet.beeline.ru;beeline;beeline
void iss2(FieldScanner &scanner, DashboardSink &sink)
{
    showAccessSettings(scanner, sink, Control::LL_SS02, Control::LL_SS12, Control::LL_SS22);
}

} // namespace Decoders
