/*
 * Evaluates a fixed table of diagnostic checks against a CheckBoard of decoded terminal readings
 * and turns each check into a Result with a state, a reason text and an evidence reference.
 * checkEntries builds the table once; each entry lists the controls it reads and a judge function,
 * and evaluate runs the judges in table order. It then downgrades a passing result to Warn when
 * staleAge finds its busiest record kind overdue. Most judges follow one path: noData when the key
 * control is absent, make for id, title and control names, then a state from the decoder's colours
 * or from parsed numbers. severity ranks Fail above Warn above Pass above None, so the worst state
 * wins wherever results are combined.
 */
#include "checks/Checks.h"

#include "core/LocaleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace StatusColor;

namespace Checks {

namespace {

// Forward declaration needed because Judge takes a CheckEntry and CheckEntry in turn holds a
// Judge.
struct CheckEntry;
using Judge = Result (*)(const CheckBoard &board, const CheckEntry &entry);

// One row of the check table. The controls list is both what the judge reads and what staleAge
// inspects; an empty list (the link row) leaves staleAge no lead value, so that row is never
// marked stale.
struct CheckEntry
{
    const char *id;
    const char *title; // UTF-8
    std::vector<Control> controls;
    // The judge receives its own entry, so one function such as selfTest, stages or sensors can
    // serve several rows with different controls and ids.
    Judge judge;
};

// The dashboard's own verdict on a value: red fails, olive warns, green is
// a stage still in progress; black and gray are sound.
State stateOfColor(Rgb color)
{
    if (color == clRed)
        return State::Fail;
    if (color == clOlive || color == clGreen)
        return State::Warn;
    // Every other colour, including ones not named here, counts as sound.
    return State::Pass;
}

// Ranks states so that a plain integer comparison picks the worse one; None is 0, so any reported
// state outranks an absent one. The return after the switch covers a value outside the enum.
int severity(State state)
{
    switch (state) {
    case State::Fail: return 3;
    case State::Warn: return 2;
    case State::Pass: return 1;
    case State::None: return 0;
    }
    return 0;
}

QString quoted(const QString &text)
{
    // Trims before wrapping, so "  Ok " becomes «Ok»; empty text gives «».
    return QStringLiteral("«%1»").arg(text.trimmed());
}

QString volts(int millivolts)
{
    // Divides by 1000 with two decimals and appends the unit, e.g. 12000 gives twelve volts shown
    // with two decimal places.
    return LocaleFormat::ratio(millivolts, 1000, 2) + QStringLiteral(" В");
}

// Fills only id, title and the control names; every caller sets state and reason itself.
Result make(const CheckEntry &entry)
{
    Result result;
    result.id = QLatin1String(entry.id);
    result.title = QString::fromUtf8(entry.title);
    for (const Control control : entry.controls)
        result.controls << controlName(control);
    return result;
}

// Judged to its worst control: the state, and the line of the control
// that decided it (the newest one when all are alike).
Control decidingControl(const CheckBoard &board, const std::vector<Control> &controls, State *state)
{
    // controls.front() needs a non-empty list; every entry that reaches this function lists at
    // least one control. If none of the controls is present, the first is returned with state
    // None.
    Control deciding = controls.front();
    State worst = State::None;
    qint64 newest = -1;
    for (const Control control : controls) {
        if (!board.has(control))
            continue;
        const State s = stateOfColor(board.value(control).color);
        const qint64 line = board.value(control).line;
        if (severity(s) > severity(worst) || (s == worst && line > newest)) {
            worst = s;
            deciding = control;
            newest = line;
        }
    }
    *state = worst;
    return deciding;
}

// State None keeps the row out of staleness handling, which evaluate applies only to Pass; records
// names the record prefix or prefixes that never arrived.
Result noData(const CheckEntry &entry, const QString &records)
{
    Result result = make(entry);
    result.state = State::None;
    result.reason = QStringLiteral("нет данных: строка %1 не приходила").arg(records);
    return result;
}

// --- the self-test rows of the status word --------------------------------

// ">DS=" set every row from one status word: a row in clRed failed its
// self-test; a PIN that is not asked for (clOlive) is a sound setting.
Result selfTest(const CheckBoard &board, const CheckEntry &entry)
{
    // Each self-test row carries exactly one control, so only the first is read.
    const Control control = entry.controls.front();
    if (!board.has(control))
        return noData(entry, QStringLiteral(">DS="));
    Result result = make(entry);
    const CheckBoard::Value &value = board.value(control);
    result.evidence = board.evidence(control);
    // Only clRed fails here; every other colour, green included, passes, unlike stateOfColor,
    // which would warn on olive and green.
    if (value.color == clRed) {
        result.state = State::Fail;
        result.reason = QStringLiteral("%1: %2, ожидается «Ok»").arg(result.title, quoted(value.text));
    } else {
        result.state = State::Pass;
        result.reason = value.color == clOlive
            ? QStringLiteral("%1: %2, PIN-код не запрашивается").arg(result.title, quoted(value.text))
            : QStringLiteral("%1: %2").arg(result.title, quoted(value.text));
    }
    return result;
}

// --- identity ----------------------------------------------------------------

Result identity(const CheckBoard &board, const CheckEntry &entry)
{
    Result result = make(entry);
    QStringList missing;
    qint64 newest = -1;
    // A control counts as missing when absent, blank or a lone "-"; the evidence follows the
    // present control with the newest line.
    for (const Control control : entry.controls) {
        if (!board.has(control) || board.value(control).text.trimmed().isEmpty()
            || board.value(control).text == QLatin1String("-")) {
            missing << controlName(control);
            continue;
        }
        if (board.value(control).line > newest) {
            newest = board.value(control).line;
            result.evidence = board.evidence(control);
        }
    }
    // All four missing means no data; some missing gives a warning further down.
    if (missing.size() == int(entry.controls.size()))
        return noData(entry, QStringLiteral(">DI=, >DN=, >MN="));
    const QString imei = board.value(Control::LL_MN).text.trimmed();
    // The IMEI is judged before the missing fields, so a bad IMEI warns even when other fields are
    // absent, and the reason names the IMEI rather than the gaps.
    if (board.has(Control::LL_MN) && !imei.isEmpty() && !imeiValid(imei)) {
        result.state = State::Warn;
        result.evidence = board.evidence(Control::LL_MN);
        // Separates a wrong check digit from a wrong shape: "12345" reports five characters, while
        // fifteen digits with a bad last digit report the digit expected.
        const bool fifteenDigits = imei.size() == 15
            && std::all_of(imei.begin(), imei.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (fifteenDigits) {
            // The expected digit is computed from the first fourteen digits alone, the same way
            // imeiValid does.
            result.reason = QStringLiteral("IMEI %1: контрольная цифра %2, по алгоритму Луна должна быть %3")
                                .arg(imei, imei.right(1))
                                .arg(luhnCheckDigit(QStringView(imei).left(14)));
        } else {
            result.reason = QStringLiteral("IMEI %1: %2 знаков, ожидается 15 цифр").arg(imei).arg(imei.size());
        }
        return result;
    }
    if (!missing.isEmpty()) {
        result.state = State::Warn;
        result.reason = QStringLiteral("не сообщены: %1").arg(missing.join(QStringLiteral(", ")));
        return result;
    }
    result.state = State::Pass;
    // Reached only when all four fields are present and the IMEI passes the Luhn test.
    result.reason = QStringLiteral("%1, ПО %2, ID %3, IMEI %4 (контрольная цифра верна)")
                        .arg(board.value(Control::LL_DI0).text, board.value(Control::LL_DI1).text,
                             board.value(Control::LL_DN).text, imei);
    return result;
}

// --- power, by the decoder's colour bands -------------------------------------

Result power(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_PB0) && !board.has(Control::LL_PB1))
        return noData(entry, QStringLiteral(">PB="));
    Result result = make(entry);
    State state = State::None;
    // The state is the worst colour of the two power rows; the reason below is built separately
    // for each side.
    const Control deciding = decidingControl(board, entry.controls, &state);
    result.state = state;
    result.evidence = board.evidence(deciding);
    const QString supply = board.value(Control::LL_PB0).text.trimmed();
    const QString battery = board.value(Control::LL_PB1).text.trimmed();
    const Rgb supplyColor = board.value(Control::LL_PB0).color;
    const Rgb batteryColor = board.value(Control::LL_PB1).color;
    QStringList parts;
    // Each side's phrase follows its own colour. A sound side is mentioned only when the overall
    // state is Pass, so a warning lists only the offending sides. The millivolt figures only
    // describe the bands; the state comes from the colours.
    if (board.has(Control::LL_PB0)) {
        if (supplyColor == clRed)
            parts << QStringLiteral("внешнее питание %1 ниже %2").arg(supply, volts(7000));
        else if (supplyColor == clOlive)
            parts << QStringLiteral("внешнее питание %1 ниже %2").arg(supply, volts(12000));
        else if (state == State::Pass)
            parts << QStringLiteral("внешнее питание %1 не ниже %2").arg(supply, volts(12000));
    }
    if (board.has(Control::LL_PB1)) {
        if (batteryColor == clRed)
            parts << QStringLiteral("аккумулятор %1 ниже %2").arg(battery, volts(3300));
        else if (batteryColor == clOlive)
            parts << QStringLiteral("аккумулятор %1 ниже %2").arg(battery, volts(3900));
        else if (state == State::Pass)
            parts << QStringLiteral("аккумулятор %1 не ниже %2").arg(battery, volts(3900));
    }
    result.reason = parts.join(QStringLiteral("; "));
    // parts can be empty, e.g. when the only present side is clGreen (Warn, but no phrase), so
    // index 0 is touched only on non-empty text.
    if (!result.reason.isEmpty())
        result.reason[0] = result.reason[0].toUpper();
    return result;
}

// --- update jobs: "требуется" waits for the technician, it is no fault ---------

Result updateJobs(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_DF0) && !board.has(Control::LL_DF1))
        return noData(entry, QStringLiteral(">DF="));
    Result result = make(entry);
    State state = State::None;
    // decidingControl is used only for the evidence; the state ignores it and depends on clRed
    // alone, so a required job gives Warn, never Fail.
    const Control deciding = decidingControl(board, entry.controls, &state);
    result.evidence = board.evidence(deciding);
    const QString settings = board.value(Control::LL_DF0).text;
    const QString firmware = board.value(Control::LL_DF1).text;
    const bool required = board.value(Control::LL_DF0).color == clRed || board.value(Control::LL_DF1).color == clRed;
    result.state = required ? State::Warn : State::Pass;
    result.reason = QStringLiteral("Обновление настроек: %1, обновление ПО: %2%3")
                        .arg(quoted(settings), quoted(firmware),
                             required ? QStringLiteral("; задание ждёт выполнения") : QString());
    return result;
}

// --- the terminal's clock against the PC's -------------------------------------

constexpr qint64 kClockWarnSeconds = 60;
// Bounds are exclusive: 60 s off passes, 61 s warns, 3600 s still warns, and 3601 s fails.
constexpr qint64 kClockFailSeconds = 3600;

Result clockCheck(const CheckBoard &board, const CheckEntry &entry)
{
    // Needs both the LL_TW0 row and a parsed terminal clock value.
    if (!board.has(Control::LL_TW0) || !board.terminalClock())
        return noData(entry, QStringLiteral(">TW="));
    Result result = make(entry);
    result.evidence = board.evidence(Control::LL_TW0);
    const auto pc = board.pcTimeOfClockLine();
    // Without a PC time for the clock line there is nothing to subtract from, so the result is
    // None with the terminal's own reading in the reason.
    if (!pc) {
        result.state = State::None;
        result.reason = QStringLiteral("нет данных: дата журнала неизвестна, часы терминала %1 не с чем сравнить")
                            .arg(board.value(Control::LL_TW0).text);
        return result;
    }
    // The terminal counts its wall clock without a zone: compared with the
    // PC's local wall clock, both read as if they were UTC.
    const qint64 pcSeconds = QDateTime(pc->date(), pc->time(), Qt::UTC).toSecsSinceEpoch();
    // A positive difference means the terminal is ahead: terminal 1000 s past the PC gives +1000,
    // the "ahead" word, and Warn.
    const qint64 difference = qint64(*board.terminalClock()) - pcSeconds;
    const qint64 off = std::llabs(difference);
    const QString direction = difference >= 0 ? QStringLiteral("спешат") : QStringLiteral("отстают");
    if (off > kClockFailSeconds) {
        result.state = State::Fail;
        // Worked split: 90061 s gives 1 day, 90061/3600 = 25 % 24 = 1 hour, 1501 % 60 = 1 minute
        // and 1 second, shown as "1 сут 1:01:01".
        const qint64 days = off / 86400;
        const QString span = QStringLiteral("%1%2:%3:%4")
                                 .arg(days > 0 ? QStringLiteral("%1 сут ").arg(days) : QString())
                                 .arg(off / 3600 % 24)
                                 .arg(off / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(off % 60, 2, 10, QLatin1Char('0'));
        result.reason = QStringLiteral("Часы терминала %1 на %2 с (%3), больше 1 ч").arg(direction).arg(off).arg(span);
    } else if (off > kClockWarnSeconds) {
        result.state = State::Warn;
        result.reason = QStringLiteral("Часы терминала %1 на %2 с (больше %3 с)").arg(direction).arg(off).arg(kClockWarnSeconds);
    } else {
        result.state = State::Pass;
        result.reason = QStringLiteral("Часы терминала расходятся с ПК на %1 с (не больше %2 с)").arg(off).arg(kClockWarnSeconds);
    }
    return result;
}

// --- navigation ------------------------------------------------------------------

Result satellites(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_GS0))
        return noData(entry, QStringLiteral(">GS="));
    Result result = make(entry);
    State state = State::None;
    // The state is the worst colour of the satellite count and HDOP rows; the reason's thresholds
    // (5 and 9 satellites, HDOP 3.0 and 2.0) only describe those colour bands.
    const Control deciding = decidingControl(board, entry.controls, &state);
    result.state = state;
    result.evidence = board.evidence(deciding);
    const CheckBoard::Value &count = board.value(Control::LL_GS0);
    const CheckBoard::Value &hdop = board.value(Control::LL_GS3);
    QStringList parts;
    if (count.color == clRed)
        parts << QStringLiteral("спутников %1, меньше 5").arg(count.text);
    else if (count.color == clOlive)
        parts << QStringLiteral("спутников %1, меньше 9").arg(count.text);
    else
        parts << QStringLiteral("спутников %1").arg(count.text);
    if (hdop.color == clRed)
        parts << QStringLiteral("HDOP %1 больше %2").arg(hdop.text, LocaleFormat::ratio(30, 10, 1));
    else if (hdop.color == clOlive)
        parts << QStringLiteral("HDOP %1 больше %2").arg(hdop.text, LocaleFormat::ratio(20, 10, 1));
    else
        parts << QStringLiteral("HDOP %1 не больше %2").arg(hdop.text, LocaleFormat::ratio(20, 10, 1));
    result.reason = parts.join(QStringLiteral(", "));
    // parts always holds the satellite phrase, so index 0 exists here without a guard.
    result.reason[0] = result.reason[0].toUpper();
    return result;
}

// Accepts a comma or a dot as the decimal mark; text that does not parse, or parses to exactly
// zero such as "0,000000", counts as no coordinate.
bool coordinateShown(const QString &text)
{
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && value != 0.0;
}

Result position(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_GK0))
        return noData(entry, QStringLiteral(">GK="));
    Result result = make(entry);
    result.evidence = board.evidence(Control::LL_GK0);
    const QString lat = board.value(Control::LL_GK0).text.trimmed();
    const QString lon = board.value(Control::LL_GK1).text.trimmed();
    // Both must be shown; a single zero or unparsed coordinate gives Warn with both values quoted.
    if (coordinateShown(lat) && coordinateShown(lon)) {
        result.state = State::Pass;
        result.reason = QStringLiteral("Координаты %1, %2").arg(lat, lon);
    } else {
        result.state = State::Warn;
        result.reason = QStringLiteral("Координат нет: широта %1, долгота %2").arg(quoted(lat), quoted(lon));
    }
    return result;
}

// --- GSM ---------------------------------------------------------------------------

// The modem stage rows: clRed is an error, clGreen a stage still in progress.
Result stages(const CheckBoard &board, const CheckEntry &entry)
{
    // Shared by both GSM rows; presence of the first stage gates the check, which also keeps the
    // state from being None below.
    if (!board.has(entry.controls.front()))
        return noData(entry, QStringLiteral(">MS="));
    Result result = make(entry);
    State state = State::None;
    const Control deciding = decidingControl(board, entry.controls, &state);
    result.state = state;
    result.evidence = board.evidence(deciding);
    QStringList parts;
    // Every stage is listed, including ones the board lacks, so the reason shows the whole
    // sequence.
    for (const Control control : entry.controls)
        parts << quoted(board.value(control).text);
    // On a non-Pass state the deciding stage is named; Warn comes from clOlive or clGreen and
    // reads as not finished.
    result.reason = state == State::Pass
        ? QStringLiteral("Этапы: %1").arg(parts.join(QStringLiteral(", ")))
        : QStringLiteral("Этапы: %1; этап %2 (%3)")
              .arg(parts.join(QStringLiteral(", ")), controlName(deciding),
                   state == State::Fail ? QStringLiteral("ошибка") : QStringLiteral("не завершён"));
    return result;
}

constexpr int kSignalWarnBelow = 10;
constexpr int kSignalFailBelow = 5;
// 99 is tested before the thresholds because it is reported as unknown and would otherwise pass as
// above 10.
constexpr int kSignalUnknown = 99;

Result signalLevel(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_ML))
        return noData(entry, QStringLiteral(">ML="));
    Result result = make(entry);
    result.evidence = board.evidence(Control::LL_ML);
    const QString text = board.value(Control::LL_ML).text;
    bool ok = false;
    // Brackets are stripped, so "[17]" reads as 17. Worked bands: 4 fails, 7 warns (below 10 but
    // not below 5), 10 passes.
    const int level = QString(text).remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed().toInt(&ok);
    if (!ok) {
        result.state = State::Warn;
        result.reason = QStringLiteral("Уровень сигнала %1 не число 0–31").arg(quoted(text));
    } else if (level == kSignalUnknown) {
        result.state = State::Fail;
        result.reason = QStringLiteral("Уровень сигнала %1: неизвестен (99)").arg(level);
    } else if (level < kSignalFailBelow) {
        result.state = State::Fail;
        result.reason = QStringLiteral("Уровень сигнала %1 ниже %2 из 31").arg(level).arg(kSignalFailBelow);
    } else if (level < kSignalWarnBelow) {
        result.state = State::Warn;
        result.reason = QStringLiteral("Уровень сигнала %1 ниже %2 из 31").arg(level).arg(kSignalWarnBelow);
    } else {
        result.state = State::Pass;
        result.reason = QStringLiteral("Уровень сигнала %1 не ниже %2 из 31").arg(level).arg(kSignalWarnBelow);
    }
    return result;
}

Result traffic(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_MT1))
        return noData(entry, QStringLiteral(">MT="));
    Result result = make(entry);
    const CheckBoard::Value &sent = board.value(Control::LL_MT1);
    const CheckBoard::Value &received = board.value(Control::LL_MT2);
    result.evidence = board.evidence(Control::LL_MT1);
    // A non-zero change count on either value means traffic moved: Pass. A single message cannot
    // show movement, so count below 2 also passes. Otherwise, e.g. count 4 with no changes, the
    // reason says traffic stood still over 4 messages: Warn.
    if (sent.changes > 0 || received.changes > 0) {
        result.state = State::Pass;
        result.reason = QStringLiteral("Трафик растёт: передано %1, принято %2").arg(sent.text, received.text);
    } else if (sent.count < 2) {
        result.state = State::Pass;
        result.reason = QStringLiteral("Передано %1, принято %2 (одно сообщение)").arg(sent.text, received.text);
    } else {
        result.state = State::Warn;
        result.reason = QStringLiteral("Трафик стоит: передано %1, принято %2 в %3 сообщениях подряд")
                            .arg(sent.text, received.text)
                            .arg(sent.count);
    }
    return result;
}

// --- memory --------------------------------------------------------------------------

constexpr int kMemoryWarnPercent = 80;
// Both bounds are inclusive: 95 fails, 80 warns, 79 passes.
constexpr int kMemoryFailPercent = 95;

Result memory(const CheckBoard &board, const CheckEntry &entry)
{
    if (!board.has(Control::LL_RWRES))
        return noData(entry, QStringLiteral(">RW="));
    Result result = make(entry);
    result.evidence = board.evidence(Control::LL_RWRES);
    const QString text = board.value(Control::LL_RWRES).text;
    bool ok = false;
    // The percent sign is stripped, so "83%" reads as 83 and warns.
    const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
    if (!ok) {
        result.state = State::Warn;
        result.reason = QStringLiteral("Использовано %1: не число").arg(quoted(text));
    } else if (percent >= kMemoryFailPercent) {
        result.state = State::Fail;
        result.reason = QStringLiteral("Память занята на %1 %, не меньше %2 %").arg(percent).arg(kMemoryFailPercent);
    } else if (percent >= kMemoryWarnPercent) {
        result.state = State::Warn;
        result.reason = QStringLiteral("Память занята на %1 %, не меньше %2 %").arg(percent).arg(kMemoryWarnPercent);
    } else {
        result.state = State::Pass;
        result.reason = QStringLiteral("Память занята на %1 %, меньше %2 %").arg(percent).arg(kMemoryWarnPercent);
    }
    return result;
}

// --- sensor rows ---------------------------------------------------------------------------

// A sensor's value judged on its own: a bad range gives the state and the
// reason's words; an empty result is a sound value.
struct SensorVerdict
{
    // Defaults to Pass with no words, so returning {} from a judge means the value is sound.
    State state = State::Pass;
    QString why;
};

// Rejects NaN and infinity as well as unparsable text, because a NaN compares false both ways and
// would slip through judgeNumber's range test.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

SensorVerdict judgeNumber(const QString &text, double low, double high, const QString &range)
{
    const auto value = number(text);
    if (!value)
        return {State::Fail, QStringLiteral("%1 не число").arg(quoted(text))};
    // Bounds are inclusive: 125 passes, 125.5 fails; the reason shows the trimmed text and the
    // given range label.
    if (*value < low || *value > high)
        return {State::Fail, QStringLiteral("%1 вне %2").arg(text.trimmed(), range)};
    return {};
}

// Fuel level sensors: level and frequency counts (16 bits at most, as the
// sensors send them), temperature shown "Err" when it was not a number.
SensorVerdict judgeFuel(Control control, const QString &text)
{
    // Relies on the fuel controls being contiguous by index: the T block is temperature, the Y
    // block is a 16-bit count, and anything else in the fuel range is judged as a non-negative
    // number.
    const int index = controlIndex(control);
    if (index >= controlIndex(Control::LL_LS0T) && index <= controlIndex(Control::LL_LS5T))
        return judgeNumber(text, -55, 125, QStringLiteral("−55…+125 °C"));
    if (index >= controlIndex(Control::LL_LS0Y) && index <= controlIndex(Control::LL_LS5Y))
        return judgeNumber(text, 0, 65535, QStringLiteral("0…65535"));
    return judgeNumber(text, 0, 1e9, QStringLiteral("0 и выше"));
}

SensorVerdict judgeThermometer(Control, const QString &text)
{
    return judgeNumber(text, -55, 125, QStringLiteral("−55…+125 °C"));
}

// CAN: more invalid frames than valid ones means the reader hears noise.
SensorVerdict judgeCan(Control control, const QString &text)
{
    // Only LL_CV1 is judged, as "valid/invalid". "10/12" warns; text with no slash leaves the
    // second part empty, so number fails and that warns too.
    if (control != Control::LL_CV1)
        return {};
    const QStringList parts = text.split(QLatin1Char('/'));
    const auto valid = number(parts.value(0));
    const auto invalid = number(parts.value(1));
    if (!valid || !invalid)
        return {State::Warn, QStringLiteral("валидные/невалидные %1 не числа").arg(quoted(text))};
    if (*invalid > *valid)
        return {State::Warn, QStringLiteral("невалидных кадров CAN %1 больше валидных %2")
                                 .arg(parts.value(1), parts.value(0))};
    return {};
}

SensorVerdict judgeGas(Control, const QString &text)
{
    return judgeNumber(text, 0, 1e6, QStringLiteral("0 и выше"));
}

SensorVerdict judgeReefer(Control control, const QString &text)
{
    // Only the first three reefer rows are temperature-checked; the rest are always sound.
    if (control == Control::LL_ML0 || control == Control::LL_ML1 || control == Control::LL_ML2)
        return judgeNumber(text, -60, 80, QStringLiteral("−60…+80 °C"));
    return {};
}

SensorVerdict judgeBills(Control, const QString &text)
{
    return judgeNumber(text, 0, 1e12, QStringLiteral("0 и выше"));
}

using SensorJudge = SensorVerdict (*)(Control, const QString &);

struct SensorGroup
{
    const char *id;
    SensorJudge judge;
};

// Maps a table entry's id to its per-value judge. The ids must match checkEntries exactly, or
// sensors finds no judge and every present value counts as sound.
const SensorGroup kSensorGroups[] = {
    {"sensors.fuel", judgeFuel},     {"sensors.onewire", judgeThermometer}, {"sensors.can", judgeCan},
    {"sensors.gas", judgeGas},       {"sensors.reefer", judgeReefer},       {"sensors.bills", judgeBills},
};

Result sensors(const CheckBoard &board, const CheckEntry &entry)
{
    SensorJudge judge = nullptr;
    for (const SensorGroup &group : kSensorGroups) {
        if (qstrcmp(group.id, entry.id) == 0)
            judge = group.judge;
    }
    Result result = make(entry);
    result.state = State::None;
    int rows = 0;
    qint64 newest = -1;
    for (const Control control : entry.controls) {
        if (!board.has(control))
            continue;
        ++rows;
        const CheckBoard::Value &value = board.value(control);
        const SensorVerdict verdict = judge ? judge(control, value.text) : SensorVerdict{};
        const bool worse = severity(verdict.state) > severity(result.state);
        if (worse || (verdict.state == result.state && value.line > newest && verdict.state == State::Pass)) {
            // The first present row always counts as worse, since Pass outranks the initial None,
            // but a Pass verdict has no words to copy.
            if (worse && verdict.state != State::Pass)
                result.reason = QStringLiteral("%1: %2").arg(controlName(control), verdict.why);
            result.state = verdict.state;
            result.evidence = board.evidence(control);
            newest = value.line;
        }
    }
    // No present rows leave the state at None, which keeps staleness off.
    if (rows == 0) {
        result.reason = QStringLiteral("нет данных: датчики не сообщали значений");
        return result;
    }
    if (result.state == State::Pass)
        result.reason = QStringLiteral("Значений: %1, все в допустимых пределах").arg(rows);
    return result;
}

// --- the link ---------------------------------------------------------------------------------

Result linkCheck(const CheckBoard &board, const CheckEntry &entry)
{
    // Judged from the board's totals rather than controls. Decode errors take precedence over
    // unended bytes, and each points the evidence at the latest occurrence.
    Result result = make(entry);
    if (board.lines() == 0)
        return noData(entry, QStringLiteral("терминала"));
    if (board.decodeErrors() > 0) {
        result.state = State::Warn;
        result.evidence = board.lastDecodeError();
        result.reason = QStringLiteral("Строк с ошибкой разбора числа: %1 (допустимо 0); последняя: %2")
                            .arg(board.decodeErrors())
                            .arg(board.lastDecodeMessage());
    } else if (board.unendedBytes() > 0) {
        result.state = State::Warn;
        result.evidence = board.lastUnended();
        result.reason = QStringLiteral("Байт без конца строки: %1 (допустимо 0)").arg(board.unendedBytes());
    } else {
        result.state = State::Pass;
        result.reason = QStringLiteral("Строк: %1, ошибок разбора и байт без конца строки нет").arg(board.lines());
    }
    return result;
}

// --- the table ----------------------------------------------------------------------------------

std::vector<Control> range(Control first, Control last)
{
    std::vector<Control> controls;
    // Relies on the enum values between first and last being contiguous; if last comes before
    // first, the result is empty.
    for (int i = controlIndex(first); i <= controlIndex(last); ++i)
        controls.push_back(static_cast<Control>(i));
    return controls;
}

// The self-test rows in the order the status word table gives them.
const std::vector<CheckEntry> &checkEntries()
{
    using C = Control;
    // The function-local static is built once, on the first call, and shared by evaluate and
    // table, so this order is also the order of results and of table entries.
    static const std::vector<CheckEntry> table{
        {"selftest.internal_memory", "Внутренняя память", {C::LL_DS0}, selfTest},
        {"selftest.external_memory", "Внешняя память", {C::LL_DS1}, selfTest},
        {"selftest.rtc", "Часы реального времени", {C::LL_DS2}, selfTest},
        {"selftest.gsm_modem", "GSM модем", {C::LL_DS4}, selfTest},
        {"selftest.sim2", "SIM2 карта", {C::LL_DS62}, selfTest},
        {"selftest.pin2", "PIN2 код", {C::LL_DS82}, selfTest},
        {"selftest.sim1", "SIM1 карта", {C::LL_DS6}, selfTest},
        {"selftest.pin1", "PIN1 код", {C::LL_DS8}, selfTest},
        {"selftest.gnss", "GPS / GLONASS модуль", {C::LL_DS10}, selfTest},
        {"selftest.motion", "Датчик движения", {C::LL_DS11}, selfTest},
        {"identity", "Идентификация терминала", {C::LL_DI0, C::LL_DI1, C::LL_DN, C::LL_MN}, identity},
        {"power", "Питание", {C::LL_PB0, C::LL_PB1}, power},
        {"updates", "Задания обновления", {C::LL_DF0, C::LL_DF1}, updateJobs},
        {"clock", "Часы терминала", {C::LL_TW0}, clockCheck},
        {"navigation.fix", "Спутники и HDOP", {C::LL_GS0, C::LL_GS3}, satellites},
        {"navigation.position", "Координаты", {C::LL_GK0, C::LL_GK1}, position},
        {"gsm.registration", "Регистрация в сети GSM", {C::LL_MS1, C::LL_MS2}, stages},
        {"gsm.server", "Связь с сервером", {C::LL_MS4, C::LL_MS6, C::LL_MS7}, stages},
        {"gsm.signal", "Уровень сигнала GSM", {C::LL_ML}, signalLevel},
        {"gsm.traffic", "Трафик GPRS", {C::LL_MT1, C::LL_MT2}, traffic},
        {"memory", "Память журнала", {C::LL_RWRES}, memory},
        {"sensors.fuel", "Датчики уровня топлива", range(C::LL_LS0Y, C::LL_LS5T), sensors},
        {"sensors.onewire", "Термодатчики 1-wire", range(C::LL_OW0, C::LL_OW5), sensors},
        {"sensors.can", "CAN", range(C::LL_CV0, C::LL_CU), sensors},
        {"sensors.gas", "Газоанализатор", range(C::LL_GAS1480, C::LL_GAS1460), sensors},
        {"sensors.reefer", "Рефрижератор", range(C::LL_ML0, C::LL_ML5), sensors},
        {"sensors.bills", "Купюроприёмник", range(C::LL_ICT0, C::LL_ICT2), sensors},
        {"link", "Связь с терминалом", {}, linkCheck},
    };
    return table;
}

// Staleness: the record kind behind a sound check was seen often enough to
// have a usual interval and has not come again for kStaleIntervals of it.
// The usual interval is the larger of the last gap and the gaps' recent
// average, so a record that came in a quick burst once (a request answered)
// is not taken for a fast one.
std::optional<qint64> staleAge(const CheckBoard &board, const std::vector<Control> &controls, qint64 nowMs)
{
    // The lead is the control seen most often; on equal counts the one listed first stays.
    const CheckBoard::Value *lead = nullptr;
    for (const Control control : controls) {
        const CheckBoard::Value &value = board.value(control);
        if (value.count > 0 && (!lead || value.count > lead->count))
            lead = &value;
    }
    // Fewer than three arrivals give no usual interval yet, so the check is never called stale.
    if (!lead || lead->count < 3)
        return std::nullopt;
    // Worked case: last gap 1000 ms and average 4000 ms give an interval of 4000 ms, so the row
    // turns stale only once its age passes kStaleIntervals times 4000 ms.
    const qint64 interval = qMax(lead->lastGapMs, lead->gapAverageMs);
    const qint64 age = nowMs - lead->lastMs;
    // The 2 s floor stops very frequent records from being flagged after a sub-second pause.
    constexpr qint64 kShortestAgeMs = 2000;
    if (interval <= 0 || age < kShortestAgeMs || age <= kStaleIntervals * interval)
        return std::nullopt;
    return age;
}

} // namespace

// Human-readable words for display, while stateKey gives fixed lowercase keys; both return an
// empty string for a value outside the enum.
QString stateWord(State state)
{
    switch (state) {
    case State::Pass: return QStringLiteral("норма");
    case State::Warn: return QStringLiteral("внимание");
    case State::Fail: return QStringLiteral("ошибка");
    case State::None: return QStringLiteral("нет данных");
    }
    return QString();
}

QString stateKey(State state)
{
    switch (state) {
    case State::Pass: return QStringLiteral("pass");
    case State::Warn: return QStringLiteral("warn");
    case State::Fail: return QStringLiteral("fail");
    case State::None: return QStringLiteral("none");
    }
    return QString();
}

// nowMs must share a time base with the values' lastMs, since staleAge subtracts one from the
// other.
QList<Result> evaluate(const CheckBoard &board, qint64 nowMs)
{
    QList<Result> results;
    results.reserve(qsizetype(checkEntries().size()));
    for (const CheckEntry &entry : checkEntries()) {
        Result result = entry.judge(board, entry);
        if (result.state == State::Pass) {
            if (const auto age = staleAge(board, entry.controls, nowMs)) {
                result.state = State::Warn;
                // The age is shown in whole seconds, e.g. 12500 ms gives 12, in front of the
                // judge's own reason.
                result.reason = QStringLiteral("нет новых данных %1 с; %2").arg(*age / 1000).arg(result.reason);
            }
        }
        results.append(std::move(result));
    }
    return results;
}

// Id and title pairs in the same order as evaluate's results.
std::vector<Entry> table()
{
    std::vector<Entry> entries;
    for (const CheckEntry &entry : checkEntries())
        entries.push_back({QLatin1String(entry.id), QString::fromUtf8(entry.title)});
    return entries;
}

// Works from the right. The check digit is not in the input, so the rightmost given digit is
// doubled first. Worked: "7992739871" gives doubled parts 2+7+6+4+9 = 28 plus 39 undoubled, 67, so
// the digit is 3. Any non-digit returns -1; empty input gives 0.
int luhnCheckDigit(QStringView digits)
{
    int sum = 0;
    bool doubled = true; // the digit next to the check digit is doubled
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        int d = c.unicode() - u'0';
        if (doubled) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        doubled = !doubled;
    }
    // The outer % 10 maps a sum that is already a multiple of 10 to 0 instead of 10.
    return (10 - sum % 10) % 10;
}

bool imeiValid(const QString &imei)
{
    if (imei.size() != 15)
        return false;
    const int check = luhnCheckDigit(QStringView(imei).left(14));
    const QChar last = imei.at(14);
    // The -1 from a non-digit among the first fourteen, or a non-digit last character, both make
    // the IMEI invalid.
    return check >= 0 && last >= u'0' && last <= u'9' && last.unicode() - u'0' == check;
}

// The switch covers all four states, so every result is tallied in exactly one counter.
Counts count(const QList<Result> &results)
{
    Counts counts;
    for (const Result &result : results) {
        switch (result.state) {
        case State::Pass: ++counts.pass; break;
        case State::Warn: ++counts.warn; break;
        case State::Fail: ++counts.fail; break;
        case State::None: ++counts.none; break;
        }
    }
    return counts;
}

} // namespace Checks
