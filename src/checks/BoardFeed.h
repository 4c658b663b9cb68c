#pragma once

#include "checks/CheckBoard.h"
#include "telemetry/DashboardSink.h"

#include <QString>

#include <array>

// The dashboard of a saved log (or of a test) feeding a check board: the
// decoders write into it as into the window's sink, and every value and
// decoding problem reaches the board with the log line it came from.
// The values live on the board alone; the feed keeps only the row captions,
// where the decoders' sensor slot search keeps its state, as the window does.
class BoardFeed : public DashboardSink
{
public:
    explicit BoardFeed(CheckBoard &board);

    // The log line whose frame is decoded next.
    void setLine(qint64 number, const QTime &stamp)
    {
        m_number = number;
        m_stamp = stamp;
    }

    void setValue(Control control, const QString &text, Rgb color) override;
    void setBar(Control, int) override {}
    QString caption(Control label) const override;
    void setCaption(Control label, const QString &text) override;
    void fullReset() override;
    void feedCalibration(const QString &, const QString &, const QString &) override {}
    void appendLog(const QString &text) override;
    void reportDecodeError(const QString &message) override;

private:
    void resetCaptions();

    CheckBoard &m_board;
    qint64 m_number = 0;
    QTime m_stamp;
    // Captions by control; empty for the other controls.
    std::array<QString, kControlCount> m_captions;
};
