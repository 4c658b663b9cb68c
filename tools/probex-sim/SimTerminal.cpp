#include "SimTerminal.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

// ">TAG=f1;f2;...;fn\r\n": the last field ends with CR, the line with LF.
QByteArray record(const char *tag, std::initializer_list<QByteArray> fields)
{
    QByteArray line;
    line.reserve(64);
    line += '>';
    line += tag;
    line += '=';
    bool first = true;
    for (const QByteArray &field : fields) {
        if (!first)
            line += ';';
        line += field;
        first = false;
    }
    line += "\r\n";
    return line;
}

QByteArray num(qint64 value) { return QByteArray::number(value); }
QByteArray fixed(double value, int decimals) { return QByteArray::number(value, 'f', decimals); }
QByteArray singleBits(double value) { return num(floatBits(float(value))); }

// The terminal reports a temperature as one byte; negatives wrap (253 is -3).
QByteArray byteTemperature(double celsius) { return num(qint64(qRound(celsius)) & 0xFF); }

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
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (char c : text) {
        const auto byte = uchar(c);
        if (byte < 0x20 || byte == 0x7F || c == ';' || c == '>')
            return false;
    }
    return true;
}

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

// Gas codes of the analyser, in the order the tool decodes them, with a
// typical urban concentration in mg/m3.
struct Gas
{
    const char *code;
    double typical;
};
constexpr Gas kGases[] = {
    {"1480", 2.1}, {"10", 0.042}, {"20", 0.11}, {"70", 0.018},
    {"1520", 0.009}, {"340", 0.45}, {"960", 4.8}, {"1460", 1.25},
};
constexpr int kGasCount = int(std::size(kGases));

// Operators the modem may register with; the third is the Windows-1251 bytes
// of a Cyrillic name, as a modem with a Russian operator table reports it.
constexpr const char *kOperators[][2] = {
    {"MTS RUS", "25001"},
    {"MegaFon", "25002"},
    {"\xCC\xD2\xD1", "25001"},
};

constexpr int kBills[] = {50, 100, 200, 500, 1000, 2000};

constexpr qint64 kStageStepMs = 1500;
constexpr qint64 kFixAfterMs = 3000;
constexpr qint64 kJobStepMs = 4000;

} // namespace

quint32 floatBits(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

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

SimTerminal::SimTerminal(const SimSettings &settings)
    : m_settings(settings), m_rng(settings.seed)
{
    m_moduleOn = !settings.quietStart;
    m_gsmOn = !settings.quietStart;
    m_operator = randomInt(0, int(std::size(kOperators)) - 1);
    m_engineHours = randomInt(120000, 900000);
    m_operatingAtStart = quint32(m_engineHours * 36 + randomInt(0, 3599));
    m_mileage = qint64(randomInt(1500000, 40000000)) * 10;
    m_fuelUsed = randomInt(200000, 2000000);
    m_smsIn = randomInt(0, 5);
    m_smsValid = randomInt(0, m_smsIn);
    m_writePointer = randomInt(100, 2000);
    m_readPointer = m_writePointer - randomInt(0, 40);
    for (int i = 0; i < kGasCount; ++i)
        m_gas[i] = kGases[i].typical;

    static const char *const kFuelAddresses[] = {"1", "2", "85"};
    const int fuelSensors = randomInt(2, 3);
    for (int i = 0; i < fuelSensors; ++i) {
        const double level = randomInt(900, 3800);
        m_fuelSensors.push_back({kFuelAddresses[i], level, 500 + level / 4, double(randomInt(8, 24))});
    }
    m_thermometers.push_back({"28FF6A1C62160345", 4.5});
    m_thermometers.push_back({"28FF0B3A711604D2", -17.5});
}

void SimTerminal::setElapsed(qint64 ms)
{
    m_nowMs = qMax(m_nowMs, ms);
    advanceJobs();
}

int SimTerminal::modemStage() const
{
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
    const double next = value + (m_rng.generateDouble() * 2 - 1) * step;
    return qBound(low, next, high);
}

// ---------------------------------------------------------------- commands

QByteArrayList SimTerminal::receive(QByteArrayView bytes)
{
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
    for (const RequestEntry &entry : kRequests) {
        if (entry.request == request)
            (this->*entry.produce)(answers);
    }
}

// "6;1234", "14;1234", "ISS1 apn;login;password", "ISS2 ...".
void SimTerminal::handleSetting(const QByteArray &args)
{
    const int space = args.indexOf(' ');
    const QByteArray name = space < 0 ? QByteArray() : args.left(space);
    if (name == "ISS1" || name == "ISS2") {
        const QByteArrayList values = args.mid(space + 1).split(';');
        if (values.size() != 3)
            return;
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
    if ((number != 6 && number != 14) || !validPin(pin))
        return;
    m_pin[number == 6 ? 0 : 1] = pin;
}

void SimTerminal::handleAction(int action, int value, QByteArrayList &answers)
{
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
    if (!m_moduleOn || !m_gsmOn) {
        const auto off = [this](const PendingLine &p) { return !outputOn(p.output); };
        m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), off), m_pending.end());
    }
}

// After a restart the terminal announces itself: ">SERV=0" (the tool resets
// its dashboard on it), then its identity. The modem starts from stage 0.
void SimTerminal::restart(QByteArrayList &answers)
{
    m_bootMs = m_nowMs;
    m_pending.clear();
    answers += record("SERV", {"0"});
    emitIdentity(answers);
}

// ------------------------------------------------------------------ stream

QByteArray SimTerminal::nextStreamLine()
{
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
    if (m_pending.empty())
        fillBurst();
    for (PendingLine &p : m_pending)
        lines += std::move(p.line);
    m_pending.clear();
    return lines;
}

void SimTerminal::fillBurst()
{
    step();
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

    m_speed = drift(m_speed + (m_speed < 20 ? 2 : 0), 6, 0, 92);
    m_heading = std::fmod(drift(m_heading, 9, -1000, 1000) + 360, 360);
    const double metres = m_speed / 3.6 * dt;
    const double rad = qDegreesToRadians(m_heading);
    m_lat += metres * std::cos(rad) / 111320.0;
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
    if (randomInt(0, 2) == 0)
        ++m_writePointer;
    if (m_writePointer >= kMemoryPositions) {
        m_writePointer -= kMemoryPositions;
        m_readPointer = qMax(0, m_readPointer - kMemoryPositions);
    }
    const int stage = modemStage();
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
    m_engineHours += qRound64(dt * 100 / 3600) + (randomInt(0, 35) == 0 ? 1 : 0);
    m_mileage += qRound64(m_speed * dt / 3600 * 100);
    const double litresPerHour = 6 + m_speed / 8;
    m_fuelUsed += qRound64(litresPerHour * dt / 3600 * 10);
    m_tankPercent = drift(m_tankPercent - 0.05, 0.3, 50, 1000);
    m_rpm = qBound(650.0, 780 + m_speed * 24 + randomInt(-60, 60), 2600.0);
    m_engineTemp = drift(m_engineTemp + (m_engineTemp < 88 ? 0.3 : 0), 0.4, 60, 98);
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

    m_returnTemp = drift(m_setPoint + 0.4, 0.3, -40, 30);
    m_supplyTemp = drift(m_setPoint - 0.6, 0.3, -40, 30);
}

void SimTerminal::stepBillAcceptor(double)
{
    if (randomInt(0, 24) == 0) {
        m_lastBill = kBills[randomInt(0, int(std::size(kBills)) - 1)];
        m_billSum += m_lastBill;
        ++m_billCount;
    }
}

// An update job is wanted, then awaits confirmation from the server, then is done.
void SimTerminal::advanceJobs()
{
    const auto advance = [this](int &job, qint64 &since) {
        if (job == 0 || m_nowMs - since < kJobStepMs)
            return;
        job = job == 1 ? 2 : 0;
        since = m_nowMs;
    };
    advance(m_settingsJob, m_settingsJobSince);
    advance(m_firmwareJob, m_firmwareJobSince);
}

// ----------------------------------------------------------------- records

void SimTerminal::emitIdentity(QByteArrayList &out) const
{
    emitDI(out);
    emitDN(out);
    emitMN(out);
    emitTW(out);
}

void SimTerminal::emitStatus(QByteArrayList &out) const
{
    emitDS(out);
    emitPB(out);
    emitRW(out);
    emitDF(out);
}

void SimTerminal::emitGsm(QByteArrayList &out) const
{
    emitMO(out);
    emitMD(out);
    emitML(out);
    emitMT(out);
    emitSMS(out);
    emitMB(out);
    emitMW(out);
    emitSA(out);
    emitSS(out);
    emitMS(out);
}

// >DI=201;3;17
void SimTerminal::emitDI(QByteArrayList &out) const
{
    out += record("DI", {num(m_settings.model), "3", "17"});
}

void SimTerminal::emitDN(QByteArrayList &out) const { out += record("DN", {m_settings.unitId}); }

void SimTerminal::emitMN(QByteArrayList &out) const { out += record("MN", {m_settings.imei}); }

// >TW=1718000042;4482071
void SimTerminal::emitTW(QByteArrayList &out) const
{
    out += record("TW", {num(deviceClock()), num(operatingTime())});
}

// >DF=0;1
void SimTerminal::emitDF(QByteArrayList &out) const
{
    out += record("DF", {num(m_settingsJob), num(m_firmwareJob)});
}

// >PB=13820;4160
void SimTerminal::emitPB(QByteArrayList &out) const
{
    out += record("PB", {num(qRound(m_supplyMv)), num(qRound(m_batteryMv))});
}

// >DS=69239: memories, clock, modem, SIM cards, GPS, motion sensor.
void SimTerminal::emitDS(QByteArrayList &out) const
{
    const qint64 sinceBoot = m_nowMs - m_bootMs;
    quint32 word = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 9) | (1u << 11) | (1u << 16);
    if (modemStage() >= 1)
        word |= (1u << 4) | (1u << 5);
    if (modemStage() >= 2)
        word |= 1u << 6;
    if (sinceBoot >= kFixAfterMs / 2)
        word |= 1u << 10;
    // A PIN other than the factory one is asked for and accepted.
    if (m_pin[0] != "0000")
        word |= (1u << 7) | (1u << 8);
    if (m_pin[1] != "0000")
        word |= (1u << 17) | (1u << 18);
    out += record("DS", {num(word)});
}

// >RW=812;824
void SimTerminal::emitRW(QByteArrayList &out) const
{
    out += record("RW", {num(m_readPointer), num(m_writePointer)});
}

// >GK=55.751244;37.618423
void SimTerminal::emitGK(QByteArrayList &out) const
{
    out += record("GK", {fixed(m_lat, 6), fixed(m_lon, 6)});
}

// >GP=118;118: RMC and GGA sentences received from the receiver.
void SimTerminal::emitGP(QByteArrayList &out) const
{
    const qint64 seconds = (m_nowMs - m_bootMs) / 1000;
    out += record("GP", {num(seconds), num(qMax<qint64>(0, seconds - 1))});
}

// >GS=9;45;156;12;270
void SimTerminal::emitGS(QByteArrayList &out) const
{
    out += record("GS", {num(m_satellites), num(qRound(m_speed)), num(qRound(m_altitude)), num(m_hdop),
                         num(qRound(m_heading) % 360)});
}

// >MO=MTS RUS;25001
void SimTerminal::emitMO(QByteArrayList &out) const
{
    if (modemStage() < 2) {
        out += record("MO", {"", ""});
        return;
    }
    out += record("MO", {kOperators[m_operator][0], kOperators[m_operator][1]});
}

// >MD=193.193.165.165;20332;1
void SimTerminal::emitMD(QByteArrayList &out) const
{
    out += record("MD", {"193.193.165.165", "20332", num(m_sessions)});
}

// >ML=18
void SimTerminal::emitML(QByteArrayList &out) const
{
    out += record("ML", {num(modemStage() >= 1 ? qRound(m_signal) : 0)});
}

// >MT=10342;512;430
void SimTerminal::emitMT(QByteArrayList &out) const
{
    out += record("MT", {num(m_bytesSent), num(m_bytesReceived), num(m_answerWaitMs)});
}

// >SMS=2;1;0
void SimTerminal::emitSMS(QByteArrayList &out) const
{
    out += record("SMS", {num(m_smsIn), num(m_smsValid), num(m_smsOut)});
}

// >MB=3;246
void SimTerminal::emitMB(QByteArrayList &out) const
{
    out += record("MB", {num(m_queueItems), num(m_queueItems * 82)});
}

// >MW=12; (the one field ends with ";")
void SimTerminal::emitMW(QByteArrayList &out) const
{
    out += record("MW", {num(m_secondsSinceSend), ""});
}

// >SA=OK
void SimTerminal::emitSA(QByteArrayList &out) const
{
    out += record("SA", {m_packetNumber > 0 ? "OK" : ""});
}

// >SS=1523;84: number and size of the last packet sent.
void SimTerminal::emitSS(QByteArrayList &out) const
{
    out += record("SS", {num(m_packetNumber), num(m_packetSize)});
}

// >MS=7
void SimTerminal::emitMS(QByteArrayList &out) const
{
    out += record("MS", {num(modemStage())});
}

// Every burst carries the stage while the modem connects, once a cycle after.
void SimTerminal::emitMSWhileConnecting(QByteArrayList &out) const
{
    if (modemStage() == 7 && m_burst % kBurstsPerCycle != 0)
        return;
    emitMS(out);
}

// Two of the eight rows per burst: >IA0=13620, >ID1=1, >IF2=820, >II3=4711,
// >IA4=3100, >ID5=0, >O16=1, >OD7=0.
void SimTerminal::emitInputsOutputs(QByteArrayList &out) const
{
    // Only the two rows due are formatted.
    using RowValue = QByteArray (*)(const SimTerminal &);
    static const std::pair<const char *, RowValue> kRows[] = {
        {"IA0", [](const SimTerminal &t) { return num(qRound(t.m_analog0)); }},
        {"ID1", [](const SimTerminal &t) { return QByteArray(t.m_ignition ? "1" : "0"); }},
        {"IF2", [](const SimTerminal &t) { return num(qRound(t.m_frequency2)); }},
        {"II3", [](const SimTerminal &t) { return num(t.m_pulses3); }},
        {"IA4", [](const SimTerminal &t) { return num(qRound(t.m_analog4)); }},
        {"ID5", [](const SimTerminal &t) { return QByteArray(t.m_door ? "1" : "0"); }},
        {"O16", [](const SimTerminal &t) { return QByteArray(t.m_output6 ? "1" : "0"); }},
        {"OD7", [](const SimTerminal &t) { return QByteArray(t.m_output7 ? "1" : "0"); }},
    };
    const int first = int(m_burst % kBurstsPerCycle) * 2;
    for (int row = first; row < first + 2; ++row)
        out += record(kRows[row].first, {kRows[row].second(*this)});
}

// The CAN reader's records, a quarter of them per burst.
void SimTerminal::emitCan(QByteArrayList &out) const
{
    const QByteArray speed = num(qRound(m_speed));
    const QByteArray records[][2] = {
        {"CV", ""}, // three fields, below
        {"CA", num(m_engineHours)},
        {"CB", num(m_engineHours)},
        {"CC", num(m_mileage)},
        {"CD", num(m_mileage)},
        {"CE", num(m_fuelUsed)},
        {"CF", num(m_fuelUsed)},
        {"CG", num(qRound(m_tankPercent))},
        {"CH", num(qRound(m_rpm))},
        {"CI", num(qRound(m_engineTemp))},
        {"CJ", speed},
        {"CK", num(qRound(m_axle[0]))},
        {"CL", num(qRound(m_axle[1]))},
        {"CM", num(qRound(m_axle[2]))},
        {"CN", num(qRound(m_axle[3]))},
        {"CO", num(qRound(m_axle[4]))},
        {"CP", "0"},
        {"CR", num(qRound(m_tankPercent * 0.4))}, // a 400 l tank, tenths of a litre
        {"CS", m_ignition ? "0" : "1"},
        {"CQ", num(qRound((6 + m_speed / 8) * 10))},
        {"CU", num(m_adBlue)},
    };
    const int slot = int(m_burst % kBurstsPerCycle);
    for (int i = slot; i < int(std::size(records)); i += kBurstsPerCycle) {
        if (i == 0) {
            const qint64 valid = 1200 + m_nowMs / 100;
            out += record("CV", {"17", num(valid), num(valid / 500)});
            continue;
        }
        out += record(records[i][0].constData(), {records[i][1]});
    }
}

// >GAS=1480;1074161254: code, then the concentration as a single's bit pattern.
void SimTerminal::emitGas(QByteArrayList &out) const
{
    const int slot = int(m_burst % kBurstsPerCycle);
    for (int i = slot; i < kGasCount; i += kBurstsPerCycle)
        out += record("GAS", {kGases[i].code, singleBits(m_gas[i])});
}

// >LLS=0;1;2540;1135;21 for every fuel level sensor.
void SimTerminal::emitFuelSensors(QByteArrayList &out) const
{
    for (int i = 0; i < int(m_fuelSensors.size()); ++i) {
        const FuelSensor &sensor = m_fuelSensors[size_t(i)];
        out += record("LLS", {num(i), sensor.address, num(qRound(sensor.level)), num(qRound(sensor.frequency)),
                              byteTemperature(sensor.temperature)});
    }
}

// >OWT=28FF6A1C62160345;4.5
void SimTerminal::emitThermometers(QByteArrayList &out) const
{
    for (const Thermometer &thermometer : m_thermometers)
        out += record("OWT", {thermometer.id, fixed(thermometer.temperature, 1)});
}

// >ML3=0;<single> return, 1 supply, 2 set point; 3 container code and number;
// 5 serial number.
void SimTerminal::emitReefer(QByteArrayList &out) const
{
    switch (m_burst % kBurstsPerCycle) {
    case 0:
        out += record("ML3", {"0", singleBits(m_returnTemp)});
        out += record("ML3", {"1", singleBits(m_supplyTemp)});
        break;
    case 1:
        out += record("ML3", {"2", singleBits(m_setPoint)});
        break;
    case 2:
        out += record("ML3", {"3", num(packChars("MSKU")), "7071204"});
        break;
    default:
        out += record("ML3", {"5", "ML3-0518-2231"});
        break;
    }
}

// >ICT=500;12350;41
void SimTerminal::emitBillAcceptor(QByteArrayList &out) const
{
    out += record("ICT", {num(m_lastBill), num(m_billSum), num(m_billCount)});
}

void SimTerminal::emitPins(QByteArrayList &out) const
{
    out += record("PIN1", {m_pin[0]});
    out += record("PIN2", {m_pin[1]});
}

// >ISS1=internet.mts.ru;mts;mts
void SimTerminal::emitISS1(QByteArrayList &out) const
{
    out += record("ISS1", {m_access[0].apn, m_access[0].login, m_access[0].password});
}

void SimTerminal::emitISS2(QByteArrayList &out) const
{
    out += record("ISS2", {m_access[1].apn, m_access[1].login, m_access[1].password});
}
