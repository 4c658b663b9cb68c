#pragma once

#include "checks/CheckBoard.h"
#include "telemetry/RecordingSink.h"

// The dashboard of a saved log (or of a test) feeding a check board: the
// decoders write into it as into the window's sink, and every value and
// decoding problem reaches the board with the log line it came from.
// RecordingSink keeps the row captions, so the sensor rows are found as in
// the window; its histories are forgotten after each line.
class BoardFeed : public RecordingSink
{
public:
    // Only what is shown now is kept: the board holds the history it needs.
    explicit BoardFeed(CheckBoard &board) : RecordingSink(History::Dropped), m_board(board) {}

    // The log line whose frame is decoded next.
    void setLine(qint64 number, const QTime &stamp)
    {
        m_number = number;
        m_stamp = stamp;
    }

    void setValue(Control control, const QString &text, Rgb color) override;
    void appendLog(const QString &text) override;
    void reportDecodeError(const QString &message) override;
    void fullReset() override;

private:
    CheckBoard &m_board;
    qint64 m_number = 0;
    QTime m_stamp;
    QString m_text;
};
