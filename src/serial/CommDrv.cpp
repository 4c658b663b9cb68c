#include "serial/CommDrv.h"

#include "core/Cp1251.h"
#include "serial/PortDirectory.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Bits per second, by the ordinal of TPortBaudRate.
constexpr qint32 kBaudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600,
                                 14400, 19200, 38400, 56000, 57600, 115200};
static_assert(std::size(kBaudRates) == TCommPortDriver::br115200 + 1, "one rate per TPortBaudRate value");

constexpr QSerialPort::Parity kParities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                             QSerialPort::EvenParity, QSerialPort::MarkParity,
                                             QSerialPort::SpaceParity};
static_assert(std::size(kParities) == TCommPortDriver::ptSPACE + 1, "one parity per TPortParity value");

constexpr QSerialPort::StopBits kStopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                               QSerialPort::TwoStop};
static_assert(std::size(kStopBits) == TCommPortDriver::sb2BITS + 1, "one setting per TPortStopBits value");

constexpr int kMaxUnsigned16 = 65535;

} // namespace

TCommPortDriver::TCommPortDriver(QObject *parent)
    : QObject(parent)
    , m_serial(new QSerialPort(this))
{
    connect(m_serial, &QSerialPort::readyRead, this, &TCommPortDriver::onReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this, &TCommPortDriver::onPortError);
}

TCommPortDriver::~TCommPortDriver()
{
    // Nobody to tell any more.
    m_splitter.clear();
    Disconnect();
}

qint32 TCommPortDriver::baudRateValue(TPortBaudRate speed)
{
    const int index = std::clamp(int(speed), int(br110), int(br115200));
    return kBaudRates[index];
}

void TCommPortDriver::setPort(int port)
{
    // The owner closes the port before it picks another one.
    if (Connected())
        return;
    port &= 0xFF;
    m_port = std::clamp(port, kFirstPort, kLastPort);
}

void TCommPortDriver::setPortSpeed(TPortBaudRate speed)
{
    if (speed < br110 || speed > br115200)
        return;
    m_speed = speed;
    ApplySettings();
}

void TCommPortDriver::setPortDataBits(int bits)
{
    m_dataBits = std::clamp(bits, 5, 8);
    ApplySettings();
}

void TCommPortDriver::setPortStopBits(TPortStopBits stopBits)
{
    if (stopBits < sb1BITS || stopBits > sb2BITS)
        return;
    m_stopBits = stopBits;
    ApplySettings();
}

void TCommPortDriver::setPortParity(TPortParity parity)
{
    if (parity < ptNONE || parity > ptSPACE)
        return;
    m_parity = parity;
    ApplySettings();
}

void TCommPortDriver::setPortHwHandshaking(TPortHwHandshaking handshaking)
{
    if (handshaking != hhNONE && handshaking != hhRTSCTS)
        return;
    m_hwHandshaking = handshaking;
    ApplySettings();
}

void TCommPortDriver::setPortSwHandshaking(TPortSwHandshaking handshaking)
{
    if (handshaking != shNONE && handshaking != shXONXOFF)
        return;
    m_swHandshaking = handshaking;
    ApplySettings();
}

void TCommPortDriver::setPortInBufSize(int size)
{
    dropUnfinishedFrame();
    m_splitter.setCapacity(size);
    ApplySettings();
}

void TCommPortDriver::setPortOutBufSize(int size)
{
    m_outBufSize = std::clamp(size, 1, kMaxUnsigned16);
    ApplySettings();
}

void TCommPortDriver::setPortPollingDelay(int delayMs)
{
    m_pollingDelay = std::clamp(delayMs, 0, kMaxUnsigned16);
}

void TCommPortDriver::setEndByte(int endByte)
{
    m_splitter.setEndByte(endByte);
}

void TCommPortDriver::setOnReceiveData(ReceiveHandler handler)
{
    m_onReceiveData = std::move(handler);
}

void TCommPortDriver::setPortDirectory(PortDirectory *directory)
{
    m_directory = directory;
}

QString TCommPortDriver::devicePath() const
{
    const PortDirectory &directory = m_directory ? *m_directory : PortDirectory::instance();
    return directory.pathFor(m_port);
}

void TCommPortDriver::pushSettings()
{
    m_serial->setBaudRate(baudRateValue(m_speed));
    m_serial->setDataBits(QSerialPort::DataBits(m_dataBits));
    m_serial->setParity(kParities[m_parity]);
    m_serial->setStopBits(kStopBits[m_stopBits]);
    // QSerialPort takes one kind of flow control; RTS/CTS wins when both are
    // asked for, since it is the one that cannot lose bytes.
    if (m_hwHandshaking == hhRTSCTS)
        m_serial->setFlowControl(QSerialPort::HardwareControl);
    else if (m_swHandshaking == shXONXOFF)
        m_serial->setFlowControl(QSerialPort::SoftwareControl);
    else
        m_serial->setFlowControl(QSerialPort::NoFlowControl);
    // A setting the device refuses leaves its error behind; it is not a
    // failure of the link, so it must not linger into the next check.
    m_serial->clearError();
}

void TCommPortDriver::ApplySettings()
{
    if (!Connected())
        return;
    pushSettings();
}

bool TCommPortDriver::Connected() const
{
    return m_serial->isOpen();
}

bool TCommPortDriver::Connect()
{
    if (Connected())
        return true;
    m_failurePending = false;
    m_lastAdvice.clear();

    const QString path = devicePath();
    if (path.isEmpty()) {
        m_lastError = tr("Порт %1 не соответствует ни одному устройству; обновите список портов.").arg(m_port);
        return false;
    }
    m_serial->setPortName(path);
    pushSettings();
    if (!m_serial->open(QIODevice::ReadWrite)) {
        m_lastError = openFailureText(path);
        if (!m_lastAdvice.isEmpty())
            m_lastError += QLatin1Char(' ') + m_lastAdvice;
        m_serial->clearError();
        return false;
    }
    // A pseudo-terminal has no modem lines: setting DTR fails there with
    // "Inappropriate ioctl for device" while the line itself works.
    m_serial->setDataTerminalReady(true);
    m_serial->clearError();
    dropUnfinishedFrame();
    m_openPath = path;
    m_lastError.clear();
    // Pick up anything that arrived before the first readyRead is due.
    QMetaObject::invokeMethod(this, [this] { onReadyRead(); }, Qt::QueuedConnection);
    return true;
}

void TCommPortDriver::Disconnect()
{
    m_failurePending = false;
    if (m_serial->isOpen())
        m_serial->close();
    m_serial->clearError();
    dropUnfinishedFrame();
}

void TCommPortDriver::dropUnfinishedFrame()
{
    const int held = m_splitter.heldSize();
    if (held == 0)
        return;
    m_splitter.clear();
    m_droppedTotal += held;
    emit unfinishedFrameDropped(held);
}

QString TCommPortDriver::permissionAdvice(const QString &owner, const QString &group,
                                          QFileDevice::Permissions permissions)
{
    // Joining a group helps only when that group may read and write the
    // device; root's group is never advice to give.
    const bool groupGrants = permissions.testFlag(QFileDevice::ReadGroup)
        && permissions.testFlag(QFileDevice::WriteGroup);
    if (groupGrants && !group.isEmpty() && group != QLatin1String("root")) {
        return tr("Чтение и запись открыты группе «%1»: добавьте в неё свою учётную запись "
                  "(sudo usermod -aG %1 $USER) и войдите в систему заново.")
            .arg(group);
    }
    const QString who = owner.isEmpty() ? tr("владелец устройства") : tr("владелец устройства (%1)").arg(owner);
    return tr("Ни одной группе, кроме владельца, устройство не открыто для записи, поэтому вступление в группу "
              "не поможет: доступ должен дать %1 или правило udev (пример правила — в README, "
              "раздел о доступе к порту).")
        .arg(who);
}

QString TCommPortDriver::openFailureText(const QString &path)
{
    const QString reason = m_serial->errorString();
    switch (m_serial->error()) {
    case QSerialPort::DeviceNotFoundError:
        return tr("Не удалось открыть %1: %2. Проверьте, что устройство подключено, и обновите список портов.")
            .arg(path, reason);
    case QSerialPort::PermissionError: {
#ifndef Q_OS_WIN
        const QFileInfo device(path);
        if (device.exists() && !(device.isReadable() && device.isWritable())) {
            m_lastAdvice = permissionAdvice(device.owner(), device.group(), device.permissions());
            return tr("Нет доступа к %1 (%2).").arg(path, reason);
        }
#endif
        // Readable and writable to us, yet refused: another program holds it.
        return tr("Не удалось открыть %1: порт занят другой программой (%2).").arg(path, reason);
    }
    default:
        return tr("Не удалось открыть %1: %2.").arg(path, reason);
    }
}

bool TCommPortDriver::SendData(const char *data, int size)
{
    if (!Connected() || size < 0 || (!data && size > 0))
        return false;
    if (size == 0)
        return true;
    return m_serial->write(data, size) == size;
}

bool TCommPortDriver::SendString(const QString &text)
{
    const QByteArray bytes = Cp1251::fromUnicode(text);
    return SendData(bytes.constData(), int(bytes.size()));
}

void TCommPortDriver::onReadyRead()
{
    // A handler that pumps events can bring us back here; the outer loop
    // reads what arrived once the handler returns.
    if (m_reading)
        return;
    m_reading = true;
    readAvailable();
    m_reading = false;
}

void TCommPortDriver::readAvailable()
{
    int frames = 0;
    while (m_serial->isOpen() && m_serial->bytesAvailable() > 0) {
        if (!m_onReceiveData) {
            m_serial->readAll();
            continue;
        }
        // Read no more than the buffer can take, as the framing wants it.
        const int room = m_splitter.endByte() == FrameSplitter::kNoFraming ? m_splitter.capacity()
                                                                            : m_splitter.freeSpace();
        m_readScratch.resize(room);
        const qint64 count = m_serial->read(m_readScratch.data(), room);
        if (count <= 0)
            break;
        // A copy: the handler may replace itself while it runs.
        const ReceiveHandler handler = m_onReceiveData;
        const FrameSplitter::FeedResult result
            = m_splitter.feed(m_readScratch.constData(), int(count),
                              [this, &handler](const char *data, int size) { handler(this, data, size); });
        frames += result.frames;
        for (const QString &message : result.errors)
            emit receiveHandlerFailed(message);
    }
    if (frames > 0)
        emit framesDelivered();
}

void TCommPortDriver::onPortError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!m_serial->isOpen() || m_failurePending)
        return;
    // QSerialPort repeats a read error on every turn of the event loop until
    // the port is closed. Closing from inside its own notification is not
    // safe, so close at the next turn; until then repeats are ignored.
    m_failurePending = true;
    m_failureReason = m_serial->errorString();
    QMetaObject::invokeMethod(this, [this] { closeAfterFailure(); }, Qt::QueuedConnection);
}

void TCommPortDriver::closeAfterFailure()
{
    if (!m_failurePending)
        return;
    m_failurePending = false;
    if (!m_serial->isOpen())
        return;
    // Whatever already came in is still received data.
    onReadyRead();
    if (!m_serial->isOpen())
        return;
    m_serial->close();
    m_serial->clearError();
    m_lastAdvice.clear();
    m_lastError = tr("Связь с %1 потеряна (устройство отключено или закрыто с другой стороны): %2.")
                      .arg(m_openPath, m_failureReason);
    emit connectionLost(m_lastError);
    // Told after the loss, so the log says why before it says what was lost.
    dropUnfinishedFrame();
}
