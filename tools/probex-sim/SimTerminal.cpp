/*
 * Simulates a tracking terminal on the serial link, from the commands it takes in to the record
 * stream it sends out. receive() gathers bytes into command lines and dispatches them by their
 * letter: settings ("S") store access values and pins, requests ("I") produce answers through the
 * kRequests table, and actions ("D") start jobs, restart, or switch outputs on and off. The record
 * stream is built burst by burst: fillBurst() first moves the world on through the kWorldSteps
 * parts, then runs each kSchedule entry whose period and phase match the burst's slot. Every
 * random draw comes from the one m_rng seeded from the settings, so a seed repeats a run only
 * while the order of draws stays the same. setElapsed() should be called before the stream is
 * read, because step(), modemStage() and the jobs all count from m_nowMs.
 */
#include "SimTerminal.h"
#include "SimRecordText.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Whitespace is trimmed first, so " 3" parses as 3; an empty or non-numeric text returns false and
// leaves value at 0.
bool parseInt(const QByteArray &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// A value the terminal stores and prints back inside a record: anything that
// would break the record's form (its separators, a new tag, control bytes)
// is refused rather than stored.
bool storableText(const QByteArray &text)
{
    // Empty values and values over 64 bytes are refused, so a stored value is always 1 to 64 bytes
    // long.
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (char c : text) {
        const auto byte = uchar(c);
        if (byte < 0x20 || byte == 0x7F || c == ';' || c == '>')
            return false;
    }
    return true;
}

// A pin is 4 to 8 ASCII digits: "1234" passes, while "123" (too short) and "12a4" (not all digits)
// are refused.
bool validPin(const QByteArray &pin)
{
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    for (char c : pin) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

constexpr int kBills[] = {50, 100, 200, 500, 1000, 2000};

// The modem stage goes up by one every 1500 ms after boot; an update job moves on one state every
// 4000 ms.
constexpr qint64 kStageStepMs = 1500;
constexpr qint64 kJobStepMs = 4000;

} // namespace

using namespace SimRecordText;

// The float's bytes are copied into an integer, not converted: 1.0f gives 0x3F800000.
quint32 floatBits(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Packs up to four characters with the first in the highest byte, stopping at a NUL: "AB" gives
// 0x4142.
qint32 packChars(const char *code)
{
    quint32 packed = 0;
    for (int i = 0; i < 4 && code[i]; ++i)
        packed = (packed << 8) | uchar(code[i]);
    return qint32(packed);
}

// Which records go into which burst. Records on a period of 4 appear once per
// cycle; families (inputs, CAN, gases, reefer) rotate through their members.
const SimTerminal::ScheduleEntry SimTerminal::kSchedule[] = {
    {Output::Module, 1, 0, &SimTerminal::emitGK},
    {Output::Module, 2, 1, &SimTerminal::emitGP},
    {Output::Module, 1, 0, &SimTerminal::emitGS},
    {Output::Module, 1, 0, &SimTerminal::emitTW},
    {Output::Module, 4, 0, &SimTerminal::emitDI},
    {Output::Module, 4, 2, &SimTerminal::emitDN},
    {Output::Module, 4, 3, &SimTerminal::emitMN},
    {Output::Module, 4, 2, &SimTerminal::emitDF},
    {Output::Module, 2, 0, &SimTerminal::emitPB},
    {Output::Module, 4, 1, &SimTerminal::emitDS},
    {Output::Module, 2, 1, &SimTerminal::emitRW},
    {Output::Module, 1, 0, &SimTerminal::emitInputsOutputs},
    {Output::Module, 1, 0, &SimTerminal::emitFuelSensors},
    {Output::Module, 1, 0, &SimTerminal::emitCan},
    {Output::Module, 1, 0, &SimTerminal::emitGas},
    {Output::Module, 2, 1, &SimTerminal::emitThermometers},
    {Output::Module, 1, 0, &SimTerminal::emitReefer},
    {Output::Module, 4, 3, &SimTerminal::emitBillAcceptor},
    {Output::Gsm, 1, 0, &SimTerminal::emitMSWhileConnecting},
    {Output::Gsm, 1, 0, &SimTerminal::emitML},
    {Output::Gsm, 2, 0, &SimTerminal::emitMT},
    {Output::Gsm, 4, 1, &SimTerminal::emitMO},
    {Output::Gsm, 4, 2, &SimTerminal::emitMD},
    {Output::Gsm, 4, 3, &SimTerminal::emitSMS},
    {Output::Gsm, 2, 1, &SimTerminal::emitMB},
    {Output::Gsm, 2, 1, &SimTerminal::emitMW},
    {Output::Gsm, 4, 0, &SimTerminal::emitSA},
    {Output::Gsm, 4, 2, &SimTerminal::emitSS},
};

// The randomInt calls below run in a fixed order, and that order is part of what a seed
// reproduces, so adding or moving a draw changes every later value.
SimTerminal::SimTerminal(const SimSettings &settings)
    : m_settings(settings), m_rng(settings.seed)
{
    m_moduleOn = !settings.quietStart;
    m_gsmOn = !settings.quietStart;
    m_operator = randomInt(0, int(std::size(kOperators)) - 1);
    m_engineHours = randomInt(120000, 900000);
    // m_engineHours counts hundredths of an hour (see stepCan), so multiplying by 36 gives
    // seconds: 120000 becomes 4320000 s, plus up to 3599 s more.
    m_operatingAtStart = quint32(m_engineHours * 36 + randomInt(0, 3599));
    m_mileage = qint64(randomInt(1500000, 40000000)) * 10;
    m_fuelUsed = randomInt(200000, 2000000);
    m_smsIn = randomInt(0, 5);
    m_smsValid = randomInt(0, m_smsIn);
    m_writePointer = randomInt(100, 2000);
    // The read pointer starts 0 to 40 positions behind the write pointer, so that many records are
    // queued at start.
    m_readPointer = m_writePointer - randomInt(0, 40);
    for (int i = 0; i < kGasCount; ++i)
        m_gas[i] = kGases[i].typical;

    static const char *const kFuelAddresses[] = {"1", "2", "85"};
    const int fuelSensors = randomInt(2, 3);
    for (int i = 0; i < fuelSensors; ++i) {
        const double level = randomInt(900, 3800);
        // The frequency starts as 500 plus a quarter of the level, the same relation stepSensors
        // keeps: level 2000 gives 1000.
        m_fuelSensors.push_back({kFuelAddresses[i], level, 500 + level / 4, double(randomInt(8, 24))});
    }
    m_thermometers.push_back({"28FF6A1C62160345", 4.5});
    m_thermometers.push_back({"28FF0B3A711604D2", -17.5});
}

// Time only moves forward: a value below the current m_nowMs is ignored, but the jobs are still
// advanced.
void SimTerminal::setElapsed(qint64 ms)
{
    m_nowMs = qMax(m_nowMs, ms);
    advanceJobs();
}

int SimTerminal::modemStage() const
{
    // 0 at boot, one more every 1500 ms, capped at 7: 4000 ms after boot gives stage 2.
    return int(qMin<qint64>(7, (m_nowMs - m_bootMs) / kStageStepMs));
}

quint32 SimTerminal::deviceClock() const
{
    return m_settings.clockAtStart + quint32(m_nowMs / 1000);
}

quint32 SimTerminal::operatingTime() const
{
    return m_operatingAtStart + quint32(m_nowMs / 1000);
}

double SimTerminal::drift(double value, double step, double low, double high)
{
    // Adds a uniform step from -step up to +step, then clamps the result to low..high; a value
    // pushed past a bound stays on that bound.
    const double next = value + (m_rng.generateDouble() * 2 - 1) * step;
    return qBound(low, next, high);
}

// ---------------------------------------------------------------- commands

QByteArrayList SimTerminal::receive(QByteArrayView bytes)
{
    // Bytes are gathered in m_inbox across calls, so a command may arrive split over several
    // reads.
    QByteArrayList answers;
    // A command line is "\r>X args\n"; either end byte closes what came before,
    // so the lead-in CR just closes an empty line.
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!m_discardingLine && !m_inbox.isEmpty())
                handleCommand(m_inbox, answers);
            m_inbox.clear();
            m_discardingLine = false;
            continue;
        }
        if (m_discardingLine)
            continue;
        // Once a line reaches kMaxCommandLength, it is dropped whole rather than cut short, and
        // every byte up to the next CR or LF is dropped with it.
        if (m_inbox.size() >= kMaxCommandLength) {
            m_inbox.clear();
            m_discardingLine = true;
            continue;
        }
        m_inbox += c;
    }
    return answers;
}

void SimTerminal::handleCommand(const QByteArray &line, QByteArrayList &answers)
{
    // The line must be '>', a letter, a space and at least one argument byte, so ">I 1" (four
    // bytes) is the shortest accepted.
    if (line.size() < 4 || line[0] != '>' || line[2] != ' ')
        return;
    const char letter = line[1];
    const QByteArray args = line.mid(3);
    if (letter == 'S') {
        handleSetting(args);
        return;
    }
    if (letter == 'I') {
        int request = 0;
        if (parseInt(args, request))
            handleRequest(request, answers);
        return;
    }
    if (letter == 'D') {
        const QByteArrayList parts = args.split(';');
        int action = 0;
        int value = 0;
        // Exactly two integer fields are needed: "4;0" runs action 4, while "4" or "4;0;1" does
        // nothing.
        if (parts.size() == 2 && parseInt(parts[0], action) && parseInt(parts[1], value))
            handleAction(action, value, answers);
    }
}

// What each ">I n" asks for; other numbers go unanswered.
const SimTerminal::RequestEntry SimTerminal::kRequests[] = {
    {0, &SimTerminal::emitIdentity}, {1, &SimTerminal::emitStatus}, {3, &SimTerminal::emitISS1},
    {4, &SimTerminal::emitPins},     {7, &SimTerminal::emitGsm},    {9, &SimTerminal::emitISS2},
};

void SimTerminal::handleRequest(int request, QByteArrayList &answers) const
{
    // Every matching entry runs; a number with no entry gives no answer.
    for (const RequestEntry &entry : kRequests) {
        if (entry.request == request)
            (this->*entry.produce)(answers);
    }
}

// "6;1234", "14;1234", "ISS1 apn;login;password", "ISS2 ...".
void SimTerminal::handleSetting(const QByteArray &args)
{
    const int space = args.indexOf(' ');
    // Without a space the name is empty, and the arguments are then read as a pin setting such as
    // "6;1234".
    const QByteArray name = space < 0 ? QByteArray() : args.left(space);
    if (name == "ISS1" || name == "ISS2") {
        const QByteArrayList values = args.mid(space + 1).split(';');
        if (values.size() != 3)
            return;
        // If any one of the three values is refused, the stored access settings stay as they were.
        for (const QByteArray &value : values) {
            if (!storableText(value))
                return;
        }
        m_access[name == "ISS1" ? 0 : 1] = {values[0], values[1], values[2]};
        return;
    }
    const int separator = args.indexOf(';');
    if (separator < 0)
        return;
    int number = 0;
    if (!parseInt(args.left(separator), number))
        return;
    const QByteArray pin = args.mid(separator + 1);
    // Only pins 6 and 14 exist; they are stored at index 0 and index 1.
    if ((number != 6 && number != 14) || !validPin(pin))
        return;
    m_pin[number == 6 ? 0 : 1] = pin;
}

void SimTerminal::handleAction(int action, int value, QByteArrayList &answers)
{
    // An unknown action changes nothing, but it still reaches the purge of queued lines below.
    switch (action) {
    case 0: // settings update from the server
        m_settingsJob = 1;
        m_settingsJobSince = m_nowMs;
        emitDF(answers);
        break;
    case 1:
        restart(answers);
        break;
    case 2: // firmware update from the server
    case 3: // firmware update from the local port
        m_firmwareJob = 1;
        m_firmwareJobSince = m_nowMs;
        emitDF(answers);
        break;
    case 4: // send a packet with the current position now
        ++m_packetNumber;
        m_packetSize = randomInt(60, 96);
        m_secondsSinceSend = 0;
        emitGK(answers);
        emitSS(answers);
        break;
    case 8: // clear the external log memory
        m_readPointer = 0;
        m_writePointer = 0;
        emitRW(answers);
        break;
    case 9:
        m_gsmOn = value != 0;
        break;
    case 10:
        m_moduleOn = value != 0;
        break;
    default:
        break;
    }
    // Lines already queued from an output that is now off are removed, so nothing from it goes out
    // after the switch.
    if (!m_moduleOn || !m_gsmOn) {
        const auto off = [this](const PendingLine &p) { return !outputOn(p.output); };
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), off), m_pending.end());
    }
}

// After a restart the terminal announces itself: ">SERV=0" (the tool resets
// its dashboard on it), then its identity. The modem starts from stage 0.
void SimTerminal::restart(QByteArrayList &answers)
{
    // Resetting m_bootMs restarts the modem stages and the wait for a satellite fix, both counted
    // from now.
    m_bootMs = m_nowMs;
    m_pending.clear();
    answers += record("SERV", {"0"});
    emitIdentity(answers);
}

// ------------------------------------------------------------------ stream

QByteArray SimTerminal::nextStreamLine()
{
    // With both outputs off the result is empty; otherwise bursts are filled until at least one
    // line is queued.
    if (!m_moduleOn && !m_gsmOn)
        return {};
    while (m_pending.empty())
        fillBurst();
    QByteArray line = std::move(m_pending.front().line);
    m_pending.pop_front();
    return line;
}

QByteArrayList SimTerminal::nextBurst()
{
    QByteArrayList lines;
    if (!m_moduleOn && !m_gsmOn)
        return lines;
    // A new burst is made only when the queue is empty, so lines left over from nextStreamLine go
    // out first.
    if (m_pending.empty())
        fillBurst();
    for (PendingLine &p : m_pending)
        lines += std::move(p.line);
    m_pending.clear();
    return lines;
}

void SimTerminal::fillBurst()
{
    // The world moves before the records are built, so each burst shows the values that step()
    // just produced.
    step();
    // An entry emits when slot % period equals its phase: period 4 with phase 2 emits in slots 2,
    // 6 and so on.
    const int slot = int(m_burst % kBurstsPerCycle);
    for (const ScheduleEntry &entry : kSchedule) {
        if (!outputOn(entry.output) || slot % entry.period != entry.phase)
            continue;
        QByteArrayList lines;
        (this->*entry.produce)(lines);
        for (QByteArray &line : lines)
            m_pending.push_back({entry.output, std::move(line)});
    }
    ++m_burst;
}

// The parts of the world in the order they move. They all draw from the one
// generator, so this order is part of what a seed repeats.
const SimTerminal::WorldStep SimTerminal::kWorldSteps[] = {
    &SimTerminal::stepNavigation, &SimTerminal::stepPower,   &SimTerminal::stepLogAndModem,
    &SimTerminal::stepInputs,     &SimTerminal::stepCan,     &SimTerminal::stepSensors,
    &SimTerminal::stepBillAcceptor,
};

// Moves the simulated world on by the time since the last burst. Each value
// takes a small random step as well, so values vary even at full rate.
void SimTerminal::step()
{
    // The gap is clamped to 0..60 s, so a long pause moves the world at most one minute in a
    // single step.
    const double dt = qBound(0.0, (m_nowMs - m_lastStepMs) / 1000.0, 60.0);
    m_lastStepMs = m_nowMs;
    for (const WorldStep part : kWorldSteps)
        (this->*part)(dt);
}

// No fix until a few seconds after start; then the vehicle drives on.
void SimTerminal::stepNavigation(double dt)
{
    const bool fix = m_nowMs - m_bootMs >= kFixAfterMs;
    m_satellites = fix ? qBound(6, m_satellites + randomInt(-1, 1), 14) : randomInt(0, 3);
    if (fix && m_satellites < 6)
        m_satellites = randomInt(8, 11);
    m_hdop = fix ? qBound(7, m_hdop + randomInt(-1, 1), 19) : 99;
    if (fix && m_hdop > 19)
        m_hdop = randomInt(9, 13);
    if (!fix)
        return;

    // Below 20 km/h the speed gets an extra +2 before the drift, so a stopped vehicle starts
    // moving again.
    m_speed = drift(m_speed + (m_speed < 20 ? 2 : 0), 6, 0, 92);
    // Each drift moves the heading by at most 9°, so adding 360 before fmod keeps it in 0..360: -5
    // becomes 355.
    m_heading = std::fmod(drift(m_heading, 9, -1000, 1000) + 360, 360);
    // km/h is turned into m/s and multiplied by the step's time: 36 km/h for 2 s is 20 m.
    const double metres = m_speed / 3.6 * dt;
    const double rad = qDegreesToRadians(m_heading);
    m_lat += metres * std::cos(rad) / 111320.0;
    // One degree of latitude is taken as 111320 m; a degree of longitude shrinks by cos(latitude).
    m_lon += metres * std::sin(rad) / (111320.0 * std::cos(qDegreesToRadians(m_lat)));
    m_altitude = drift(m_altitude, 0.6, 120, 190);
}

void SimTerminal::stepPower(double)
{
    m_supplyMv = drift(m_supplyMv, 45, 12600, 14400);
    m_batteryMv = drift(m_batteryMv, 6, 3950, 4200);
}

// One log record every few bursts; the modem sends them once connected.
void SimTerminal::stepLogAndModem(double dt)
{
    // The log gains a record in about one burst of three; the ring wraps at kMemoryPositions,
    // pulling the read pointer back too, but never below 0.
    if (randomInt(0, 2) == 0)
        ++m_writePointer;
    if (m_writePointer >= kMemoryPositions) {
        m_writePointer -= kMemoryPositions;
        m_readPointer = qMax(0, m_readPointer - kMemoryPositions);
    }
    const int stage = modemStage();
    // Only when connected (stage 7), and in about half the bursts, 1 to 3 records are sent, never
    // more than are queued.
    if (stage == 7 && m_readPointer < m_writePointer && randomInt(0, 1) == 0) {
        const int sent = qMin(m_writePointer - m_readPointer, randomInt(1, 3));
        m_readPointer += sent;
        m_bytesSent += sent * randomInt(60, 96);
        m_bytesReceived += randomInt(4, 12);
        m_answerWaitMs = randomInt(180, 950);
        ++m_packetNumber;
        m_packetSize = randomInt(60, 96);
        m_secondsSinceSend = 0;
    } else {
        // At least one second is counted per burst, even when dt rounds to 0.
        m_secondsSinceSend += qMax(1, qRound(dt));
    }
    m_queueItems = m_writePointer - m_readPointer;
    if (stage >= 6 && m_sessions == 0)
        m_sessions = 1;
    m_signal = drift(m_signal, 1.5, 6, 31);
    if (randomInt(0, 199) == 0)
        ++m_smsOut;
}

void SimTerminal::stepInputs(double)
{
    m_analog0 = m_supplyMv - 180 + randomInt(-40, 40);
    if (randomInt(0, 59) == 0)
        m_ignition = !m_ignition;
    m_frequency2 = drift(m_frequency2, 12, 500, 1500);
    m_pulses3 += quint32(randomInt(0, 3));
    m_analog4 = drift(m_analog4, 25, 0, 10000);
    if (randomInt(0, 29) == 0)
        m_door = !m_door;
    if (randomInt(0, 39) == 0)
        m_output6 = !m_output6;
    if (randomInt(0, 79) == 0)
        m_output7 = !m_output7;
}

// Engine hours, mileage and fuel used follow the speed; the rest drifts.
void SimTerminal::stepCan(double dt)
{
    // In hundredths of an hour: 36 s adds 1, plus an occasional extra tick.
    m_engineHours += qRound64(dt * 100 / 3600) + (randomInt(0, 35) == 0 ? 1 : 0);
    // Counted in hundredths of a km: 72 km/h for 10 s adds 20.
    m_mileage += qRound64(m_speed * dt / 3600 * 100);
    const double litresPerHour = 6 + m_speed / 8;
    // Counted in tenths of a litre: standing still burns 6 l/h, so 60 s adds 1.
    m_fuelUsed += qRound64(litresPerHour * dt / 3600 * 10);
    m_tankPercent = drift(m_tankPercent - 0.05, 0.3, 50, 1000);
    // At 50 km/h the rpm is 780 + 1200 = 1980, give or take 60, bounded to 650..2600.
    m_rpm = qBound(650.0, 780 + m_speed * 24 + randomInt(-60, 60), 2600.0);
    m_engineTemp = drift(m_engineTemp + (m_engineTemp < 88 ? 0.3 : 0), 0.4, 60, 98);
    // An axle whose load is 0 is skipped, so it stays at zero.
    for (double &axle : m_axle) {
        if (axle > 0)
            axle = drift(axle, 30, 3000, 9000);
    }
    if (randomInt(0, 99) == 0)
        m_adBlue = qMax(0, m_adBlue - 1);
}

// Gases, fuel level sensors, thermometers and the reefer.
void SimTerminal::stepSensors(double)
{
    for (int i = 0; i < kGasCount; ++i)
        m_gas[i] = drift(m_gas[i], kGases[i].typical * 0.04, kGases[i].typical * 0.5, kGases[i].typical * 2);

    for (FuelSensor &sensor : m_fuelSensors) {
        sensor.level = drift(sensor.level - 0.2, 3, 0, 4095);
        sensor.frequency = 500 + sensor.level / 4 + randomInt(-2, 2);
        sensor.temperature = drift(sensor.temperature, 0.3, -30, 50);
    }
    for (Thermometer &thermometer : m_thermometers)
        thermometer.temperature = drift(thermometer.temperature, 0.25, -40, 60);

    // The reefer temperatures do not carry over from the last step: each step draws them again
    // around the set point.
    m_returnTemp = drift(m_setPoint + 0.4, 0.3, -40, 30);
    m_supplyTemp = drift(m_setPoint - 0.6, 0.3, -40, 30);
}

void SimTerminal::stepBillAcceptor(double)
{
    // About one burst in 25 takes in a bill, picked from kBills.
    if (randomInt(0, 24) == 0) {
        m_lastBill = kBills[randomInt(0, int(std::size(kBills)) - 1)];
        m_billSum += m_lastBill;
        ++m_billCount;
    }
}

// An update job is wanted, then awaits confirmation from the server, then is done.
void SimTerminal::advanceJobs()
{
    // A job goes from 1 to 2, then from 2 to 0, one move per 4000 ms at the earliest; 0 means no
    // job, and it stays 0.
    const auto advance = [this](int &job, qint64 &since) {
        if (job == 0 || m_nowMs - since < kJobStepMs)
            return;
        job = job == 1 ? 2 : 0;
        since = m_nowMs;
    };
    advance(m_settingsJob, m_settingsJobSince);
    advance(m_firmwareJob, m_firmwareJobSince);
}
