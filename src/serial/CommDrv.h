#pragma once

#include "serial/FrameSplitter.h"

#include <QFileDevice>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>

class PortDirectory;

// The tool's only link to the terminal: opens one numbered serial port,
// applies the line settings, cuts what arrives into frames at the end byte
// and hands each frame to one handler. Runs on the GUI thread, driven by
// readyRead; it knows nothing of the telemetry protocol.
class TCommPortDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Port READ port WRITE setPort)
    Q_PROPERTY(TPortBaudRate PortSpeed READ portSpeed WRITE setPortSpeed)
    Q_PROPERTY(int PortDataBits READ portDataBits WRITE setPortDataBits)
    Q_PROPERTY(TPortStopBits PortStopBits READ portStopBits WRITE setPortStopBits)
    Q_PROPERTY(TPortParity PortParity READ portParity WRITE setPortParity)
    Q_PROPERTY(TPortHwHandshaking PortHwHandshaking READ portHwHandshaking WRITE setPortHwHandshaking)
    Q_PROPERTY(TPortSwHandshaking PortSwHandshaking READ portSwHandshaking WRITE setPortSwHandshaking)
    Q_PROPERTY(int PortInBufSize READ portInBufSize WRITE setPortInBufSize)
    Q_PROPERTY(int PortOutBufSize READ portOutBufSize WRITE setPortOutBufSize)
    Q_PROPERTY(int PortPollingDelay READ portPollingDelay WRITE setPortPollingDelay)
    Q_PROPERTY(int EndByte READ endByte WRITE setEndByte)

public:
    enum TPortBaudRate {
        br110, br300, br600, br1200, br2400, br4800, br9600,
        br14400, br19200, br38400, br56000, br57600, br115200
    };
    Q_ENUM(TPortBaudRate)
    enum TPortStopBits { sb1BITS, sb1HALFBITS, sb2BITS };
    Q_ENUM(TPortStopBits)
    enum TPortParity { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
    Q_ENUM(TPortParity)
    enum TPortHwHandshaking { hhNONE, hhRTSCTS };
    Q_ENUM(TPortHwHandshaking)
    enum TPortSwHandshaking { shNONE, shXONXOFF };
    Q_ENUM(TPortSwHandshaking)

    // The frame is valid only during the call; copy what is needed.
    using ReceiveHandler = std::function<void(TCommPortDriver *sender, const char *data, int size)>;

    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 99;

    explicit TCommPortDriver(QObject *parent = nullptr);
    ~TCommPortDriver() override;

    // Low 8 bits kept, then 0 -> 1 and above 99 -> 99. Refused while open.
    int port() const { return m_port; }
    void setPort(int port);
    TPortBaudRate portSpeed() const { return m_speed; }
    void setPortSpeed(TPortBaudRate speed);
    // Clamped to 5..8.
    int portDataBits() const { return m_dataBits; }
    void setPortDataBits(int bits);
    TPortStopBits portStopBits() const { return m_stopBits; }
    void setPortStopBits(TPortStopBits stopBits);
    TPortParity portParity() const { return m_parity; }
    void setPortParity(TPortParity parity);
    TPortHwHandshaking portHwHandshaking() const { return m_hwHandshaking; }
    void setPortHwHandshaking(TPortHwHandshaking handshaking);
    TPortSwHandshaking portSwHandshaking() const { return m_swHandshaking; }
    void setPortSwHandshaking(TPortSwHandshaking handshaking);
    // Every set allocates a fresh receive buffer: a partial frame is dropped
    // (and said by unfinishedFrameDropped). 1..65535 bytes.
    int portInBufSize() const { return m_splitter.capacity(); }
    void setPortInBufSize(int size);
    // Kept for the settings' sake; the platform's output queue is Qt's.
    int portOutBufSize() const { return m_outBufSize; }
    void setPortOutBufSize(int size);
    // Kept for the settings' sake; reception follows readyRead, not a timer.
    int portPollingDelay() const { return m_pollingDelay; }
    void setPortPollingDelay(int delayMs);
    // Below 0 -> -1 (no framing: every read delivered as it came); above 255 -> 255.
    int endByte() const { return m_splitter.endByte(); }
    void setEndByte(int endByte);

    // With no handler, received bytes are read and dropped.
    void setOnReceiveData(ReceiveHandler handler);

    // True if the port is open afterwards. An open driver stays as it is.
    // Opening, closing and a lost connection empty the receive buffer: the
    // end of an unfinished frame will never come on this stream, and its
    // start must not be glued to the next device's first bytes. Dropped
    // bytes are said by unfinishedFrameDropped.
    Q_INVOKABLE bool Connect();
    Q_INVOKABLE void Disconnect();
    Q_INVOKABLE bool Connected() const;
    // Writes the bytes as they are (Windows-1251, one byte a character, no
    // line ending). False when closed or when not every byte was accepted.
    Q_INVOKABLE bool SendString(const QString &text);
    bool SendData(const char *data, int size);
    // Writes the line settings to the open port; nothing when closed.
    void ApplySettings();

    // Why the last Connect failed or the connection was lost, in words for
    // the technician; empty after a successful Connect.
    QString lastError() const { return m_lastError; }
    // The advice part at the end of lastError() (what to do about a refused
    // device), empty when there is none; the reason is what comes before it.
    QString lastAdvice() const { return m_lastAdvice; }
    // What to do about a device this account may not read and write, from
    // its owner, group and permissions.
    static QString permissionAdvice(const QString &owner, const QString &group, QFileDevice::Permissions permissions);
    // The device path the current Port resolves to (empty if none).
    QString devicePath() const;
    // Full buffers delivered without an end byte since construction.
    qint64 overflowCount() const { return m_splitter.overflowCount(); }
    // Bytes of an unfinished frame waiting for their end byte.
    int heldSize() const { return m_splitter.heldSize(); }
    // Bytes of unfinished frames dropped since construction.
    qint64 droppedTotal() const { return m_droppedTotal; }

    // The port numbers resolve through this directory (the process-wide one
    // unless another is given; it must outlive the driver).
    void setPortDirectory(PortDirectory *directory);

    static qint32 baudRateValue(TPortBaudRate speed);

signals:
    // The port failed while open (far side gone, adapter unplugged); it has
    // been closed. Emitted once per loss.
    void connectionLost(const QString &reason);
    // A frame handler threw; the frame counts as handled, reception goes on.
    void receiveHandlerFailed(const QString &message);
    // The receive buffer held `bytes` of a frame without its end byte when
    // the port was opened, closed, lost or given a new buffer: they are
    // gone, never handed on as (part of) a frame.
    void unfinishedFrameDropped(int bytes);
    // Everything the port held has been read and its frames handed on;
    // the owner may now show what those frames left behind.
    void framesDelivered();

private:
    void onReadyRead();
    void onPortError(QSerialPort::SerialPortError error);
    void closeAfterFailure();
    void pushSettings();
    void readAvailable();
    void dropUnfinishedFrame();
    QString openFailureText(const QString &path);

    QSerialPort *m_serial = nullptr;
    PortDirectory *m_directory = nullptr;
    FrameSplitter m_splitter;
    ReceiveHandler m_onReceiveData;
    int m_port = 2;
    int m_dataBits = 8;
    TPortBaudRate m_speed = br9600;
    TPortStopBits m_stopBits = sb1BITS;
    TPortParity m_parity = ptNONE;
    TPortHwHandshaking m_hwHandshaking = hhNONE;
    TPortSwHandshaking m_swHandshaking = shNONE;
    int m_outBufSize = 2048;
    int m_pollingDelay = 0;
    bool m_failurePending = false;
    bool m_reading = false;
    qint64 m_droppedTotal = 0;
    QString m_lastError;
    QString m_lastAdvice;
    QString m_failureReason;
    QString m_openPath;
    QByteArray m_readScratch;
};
