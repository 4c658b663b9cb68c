#include "SimTerminal.h"
#include "SimRecordText.h"

#include <QtMath>

#include <iterator>
#include <utility>

// The record writers: each prints one record (or one family's records for
// the burst) from the state of the simulated world, in the terminal's form.

using namespace SimRecordText;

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
