#pragma once

#include <QString>
#include <QtGlobal>

class DashboardSink;

// The work for one received frame: the received text, the received-byte
// total in LL_PIN, the log line, then the decoders in their fixed order.
class ReceivePath
{
public:
    explicit ReceivePath(DashboardSink &sink) : m_sink(sink) {}

    // One frame, the total shown in LL_PIN before its log line and values.
    void receive(const char *data, int size);
    // One frame of a read whose total is shown once the read is handled
    // (showTotal): the window's way, so a read of many frames sets LL_PIN once.
    void receiveFrame(const char *data, int size);
    // LL_PIN shows the total now (grey).
    void showTotal();

    // 64-bit, so it never turns negative on a long session.
    qint64 receivedTotal() const { return m_total; }
    void resetTotal() { m_total = 0; }
    // Continues a total kept elsewhere, e.g. across a reconnect to the same port.
    void setTotal(qint64 total) { m_total = total; }

    // The field and record of the conversion error that ended the last
    // frame's decoding; both empty when it decoded to the end.
    struct Failure
    {
        QString field;
        QString record;
    };
    const Failure &lastFailure() const { return m_lastFailure; }

private:
    void decode(const char *data, int size);

    // LL_PIN's text, formatted again only when what it shows changes: the
    // byte count below 10 KB, the tenths of a KB or MB above, or the locale
    // (LocaleFormat::localeGeneration).
    class ByteCountText
    {
    public:
        const QString &text(qint64 bytes);

    private:
        int m_unit = -1;
        qint64 m_shown = -1;
        quint64 m_localeGeneration = 0;
        QString m_text;
    };

    DashboardSink &m_sink;
    ByteCountText m_totalText;
    // The frame's text and the decoders' value text, reused from frame to
    // frame (FieldScanner::value): no allocation while no sink keeps them.
    QString m_text;
    QString m_value;
    qint64 m_total = 0;
    Failure m_lastFailure;
};
