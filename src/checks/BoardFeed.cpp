#include "checks/BoardFeed.h"

void BoardFeed::setValue(Control control, const QString &text, Rgb color)
{
    m_board.noteValue(control, text, color);
    RecordingSink::setValue(control, text, color);
}

void BoardFeed::appendLog(const QString &text)
{
    m_text = text;
    m_board.beginLine(m_number, m_stamp, text);
}

void BoardFeed::reportDecodeError(const QString &message)
{
    m_board.noteDecodeError(message);
}

void BoardFeed::fullReset()
{
    // The window starts its session log afresh here; a saved log still
    // numbers its lines from the file's first.
    RecordingSink::fullReset();
    m_board.reset();
    m_board.beginLine(m_number, m_stamp, m_text);
}
