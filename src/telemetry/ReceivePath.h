#pragma once

#include <QString>
#include <QtGlobal>

class DashboardSink;

// The work for one received frame: the received text, the received-byte
// total in LL_PIN, the log line, then the decoders in their fixed order.
// The byte total is kept here and nowhere else, and so is its text in LL_PIN.
class ReceivePath
{
public:
    explicit ReceivePath(DashboardSink &sink) : m_sink(sink) {}

    // One frame, the total shown in LL_PIN before its log line and values.
    void receive(const char *data, int size);
    // One frame of a read whose total is shown once the read is handled
    // (endRead): the window's way, so a read of many frames sets LL_PIN once.
    void receiveFrame(const char *data, int size);
    // The read's frames are all in: LL_PIN takes the total, unless the last
    // frame was the terminal's restart record, which greys LL_PIN to "-"
    // with every other value until the next frame.
    void endRead();
    // LL_PIN shows the total now (grey).
    void showTotal();
    // LL_PIN's text for the total now, for a page written directly.
    const QString &totalText();

    // 64-bit, so it never turns negative on a long session.
    qint64 receivedTotal() const { return m_total; }
    // The total LL_PIN stands for: while its last text waits for the sink's
    // next picture, the one shown before.
    qint64 shownTotal() const;
    void resetTotal() { setTotal(0); }
    // Continues a total kept elsewhere, e.g. across a reconnect to the same port.
    void setTotal(qint64 total) { m_total = m_handedTotal = m_drawnTotal = total; }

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
    bool m_totalDue = false;   // a frame came since the last endRead, after any restart
    qint64 m_handedTotal = 0;  // the total last given to LL_PIN
    qint64 m_drawnTotal = 0;   // the one before it, while that waits for the display
    Failure m_lastFailure;
};
