#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QRandomGenerator>

#include <deque>
#include <vector>

// What a simulated terminal is at power-on. Texts go into records as they are,
// so the caller checks them (no control characters, ";" or ">").
struct SimSettings
{
    quint32 seed = 1;
    QByteArray unitId = "VT3-0047110";
    QByteArray imei = "356938035643809";
    int model = 201;
    // No periodic output until the tool switches a log on.
    bool quietStart = false;
    // Device clock at start, seconds since 1970 (as the terminal counts).
    quint32 clockAtStart = 1718000000;
};

// A Veltor terminal without its serial line: it produces the periodic
// telemetry stream line by line and answers command lines. Time is passed in
// (milliseconds since start), so a seed and a sequence of times give the same
// lines on every run. Every line is ">TAG=fields\r\n".
class SimTerminal
{
public:
    // Which log switch a record belongs to: "D 10" (module) or "D 9" (GSM).
    enum class Output { Module, Gsm };

    // Bursts in which every record kind appears at least once.
    static constexpr int kBurstsPerCycle = 4;
    // The navigation module finds its position this long after power-up.
    static constexpr qint64 kFixAfterMs = 3000;
    // Parts of a command line kept while waiting for its end; a longer one is
    // garbage and dropped.
    static constexpr int kMaxCommandLength = 256;
    // Log memory positions, as the terminal counts them.
    static constexpr int kMemoryPositions = 6592;

    explicit SimTerminal(const SimSettings &settings);

    // Simulated time since start; it never goes back.
    void setElapsed(qint64 ms);
    qint64 elapsed() const { return m_nowMs; }

    // Bytes from the tool. Command lines may be split anywhere across calls;
    // the answers to every line completed by these bytes are returned.
    QByteArrayList receive(QByteArrayView bytes);

    // The next line of the periodic stream; empty while both logs are off.
    QByteArray nextStreamLine();
    // One whole burst of the stream (what nextStreamLine would return in turn).
    QByteArrayList nextBurst();

    bool outputOn(Output output) const { return output == Output::Module ? m_moduleOn : m_gsmOn; }
    int modemStage() const;

private:
    struct PendingLine
    {
        Output output;
        QByteArray line;
    };
    struct Access
    {
        QByteArray apn, login, password;
    };
    struct FuelSensor
    {
        QByteArray address;
        double level;     // sensor units, 0..4095
        double frequency; // Hz
        double temperature;
    };
    struct Thermometer
    {
        QByteArray id;
        double temperature;
    };
    using Emitter = void (SimTerminal::*)(QByteArrayList &) const;
    struct ScheduleEntry
    {
        Output output;
        int period; // in bursts
        int phase;
        Emitter produce;
    };
    static const ScheduleEntry kSchedule[];
    struct RequestEntry
    {
        int request; // n of ">I n"
        Emitter produce;
    };
    static const RequestEntry kRequests[];

    void handleCommand(const QByteArray &line, QByteArrayList &answers);
    void handleAction(int action, int value, QByteArrayList &answers);
    void handleSetting(const QByteArray &args);
    void handleRequest(int request, QByteArrayList &answers) const;
    void restart(QByteArrayList &answers);
    void fillBurst();
    void advanceJobs();

    // One step of the simulated world per burst, part by part; dt is the
    // time since the last step in seconds.
    using WorldStep = void (SimTerminal::*)(double dt);
    static const WorldStep kWorldSteps[];
    void step();
    void stepNavigation(double dt);
    void stepPower(double dt);
    void stepLogAndModem(double dt);
    void stepInputs(double dt);
    void stepCan(double dt);
    void stepSensors(double dt);
    void stepBillAcceptor(double dt);

    double drift(double value, double step, double low, double high);
    int randomInt(int low, int high) { return int(m_rng.bounded(low, high + 1)); }

    quint32 deviceClock() const;
    quint32 operatingTime() const;

    void emitIdentity(QByteArrayList &out) const;
    void emitStatus(QByteArrayList &out) const;
    void emitGsm(QByteArrayList &out) const;

    void emitDI(QByteArrayList &out) const;
    void emitDN(QByteArrayList &out) const;
    void emitMN(QByteArrayList &out) const;
    void emitTW(QByteArrayList &out) const;
    void emitDF(QByteArrayList &out) const;
    void emitPB(QByteArrayList &out) const;
    void emitDS(QByteArrayList &out) const;
    void emitRW(QByteArrayList &out) const;
    void emitGK(QByteArrayList &out) const;
    void emitGP(QByteArrayList &out) const;
    void emitGS(QByteArrayList &out) const;
    void emitMO(QByteArrayList &out) const;
    void emitMD(QByteArrayList &out) const;
    void emitML(QByteArrayList &out) const;
    void emitMT(QByteArrayList &out) const;
    void emitSMS(QByteArrayList &out) const;
    void emitMB(QByteArrayList &out) const;
    void emitMW(QByteArrayList &out) const;
    void emitSA(QByteArrayList &out) const;
    void emitSS(QByteArrayList &out) const;
    void emitMS(QByteArrayList &out) const;
    void emitMSWhileConnecting(QByteArrayList &out) const;
    void emitInputsOutputs(QByteArrayList &out) const;
    void emitCan(QByteArrayList &out) const;
    void emitGas(QByteArrayList &out) const;
    void emitFuelSensors(QByteArrayList &out) const;
    void emitThermometers(QByteArrayList &out) const;
    void emitReefer(QByteArrayList &out) const;
    void emitBillAcceptor(QByteArrayList &out) const;
    void emitPins(QByteArrayList &out) const;
    void emitISS1(QByteArrayList &out) const;
    void emitISS2(QByteArrayList &out) const;

    SimSettings m_settings;
    QRandomGenerator m_rng;
    qint64 m_nowMs = 0;
    qint64 m_lastStepMs = 0;
    qint64 m_bootMs = 0;
    quint64 m_burst = 0;
    quint32 m_operatingAtStart = 0; // seconds
    std::deque<PendingLine> m_pending;
    QByteArray m_inbox;
    bool m_discardingLine = false;
    bool m_moduleOn = true;
    bool m_gsmOn = true;

    // Navigation: a vehicle driving around the city centre.
    double m_lat = 55.751244;
    double m_lon = 37.618423;
    double m_speed = 0;   // km/h
    double m_heading = 90; // degrees
    double m_altitude = 156;
    int m_satellites = 0;
    int m_hdop = 99; // tenths
    quint32 m_rmcCount = 0;
    quint32 m_ggaCount = 0;

    // Power, status and memory.
    double m_supplyMv = 13800;
    double m_batteryMv = 4150;
    int m_readPointer = 0;
    int m_writePointer = 0;
    int m_settingsJob = 0;
    int m_firmwareJob = 0;
    qint64 m_settingsJobSince = 0;
    qint64 m_firmwareJobSince = 0;

    // GSM.
    double m_signal = 18;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;
    int m_answerWaitMs = 0;
    int m_sessions = 0;
    int m_queueItems = 0;
    int m_secondsSinceSend = 0;
    int m_packetNumber = 0;
    int m_packetSize = 0;
    int m_smsIn = 0;
    int m_smsValid = 0;
    int m_smsOut = 0;
    int m_operator = 0;

    // Inputs and outputs.
    double m_analog0 = 12400; // mV
    bool m_ignition = true;
    double m_frequency2 = 820;
    quint32 m_pulses3 = 0;
    double m_analog4 = 3100;
    bool m_door = false;
    bool m_output6 = false;
    bool m_output7 = false;

    // CAN reader.
    qint64 m_engineHours = 0;  // hundredths of an hour
    qint64 m_mileage = 0;      // hundredths of a km
    qint64 m_fuelUsed = 0;     // tenths of a litre
    double m_tankPercent = 640; // tenths of a per cent
    double m_rpm = 800;
    double m_engineTemp = 84;
    double m_axle[5] = {5200, 6100, 6050, 0, 0};
    int m_adBlue = 72;

    // Gases, mg/m3.
    double m_gas[8] = {};

    std::vector<FuelSensor> m_fuelSensors;
    std::vector<Thermometer> m_thermometers;

    // Reefer.
    double m_returnTemp = -17.8;
    double m_supplyTemp = -18.6;
    double m_setPoint = -18.0;

    // Bill acceptor.
    int m_lastBill = 0;
    int m_billSum = 0;
    int m_billCount = 0;

    // Settings the tool can write and read back.
    QByteArray m_pin[2] = {"0000", "0000"};
    Access m_access[2] = {{"internet.mts.ru", "mts", "mts"}, {"auto", "auto", "auto"}};
};

// The bit pattern of an IEEE 754 single, as the terminal writes it.
quint32 floatBits(float value);
// Up to four characters packed into an integer, first character highest.
qint32 packChars(const char *code);
