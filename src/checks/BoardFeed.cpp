/*
 * Passes a decoder's dashboard writes to a CheckBoard while keeping the row captions itself.
 * appendLog opens a board line under the number and stamp last given to setLine, so setLine must
 * come first.
 */
#include "checks/BoardFeed.h"

#include "core/TextBuilder.h"

BoardFeed::BoardFeed(CheckBoard &board) : m_board(board)
{
    resetCaptions();
}

void BoardFeed::resetCaptions()
{
    for (int i = 0; i < kControlCount; ++i) {
        const auto control = static_cast<Control>(i);
        if (controlKind(control) == ControlKind::Caption)
            m_captions[size_t(i)] = RowCaption::afterReset(control);
    }
}

void BoardFeed::setValue(Control control, const QString &text, Rgb color)
{
    m_board.noteValue(control, text, color);
}

QString BoardFeed::caption(Control label) const
{
    // Non-caption controls read as empty, whatever setCaption stored for them.
    return controlKind(label) == ControlKind::Caption ? m_captions[size_t(controlIndex(label))] : QString();
}

void BoardFeed::setCaption(Control label, const QString &text)
{
    assignReusing(m_captions[size_t(controlIndex(label))], text);
}

void BoardFeed::appendLog(const QString &text)
{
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
    resetCaptions();
    // The board restarts at the current line rather than empty, so values decoded later from the
    // same frame still name it.
    m_board.resetAtCurrentLine();
}
