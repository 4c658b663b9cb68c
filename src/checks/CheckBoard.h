#pragma once

#include "core/Controls.h"
#include "core/StatusColors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// A session log line behind a judgement: its number counted from the
// session's first line, its stamp and its text as the log shows it (secrets
// masked).
struct Evidence
{
    qint64 line = 0; // 0: none
    QTime stamp;
    QString text;

    bool isValid() const { return line > 0; }
    // "hh:mm:ss.zzz  text", the line as the log shows it.
    QString logLine() const;
};

// What the checks judge: the newest text and status colour of every value
// control, each with the log line that set it, as the dashboard is fed.
//
// The feed allocates nothing once warm: a line's text is copied once into a
// pooled buffer that keeps its capacity, values name that buffer by index
// (no reference counts shared with the receive path, whose own buffer then
// never detaches), and a value's text is copied only when it changed.
// Stripping, masking and judging happen only when someone asks (the check
// window at display pace, the report, probex-decode at the end).
class CheckBoard
{
public:
    static constexpr int kTailLines = 50;

    struct Value
    {
        QString text;
        Rgb color = 0;
        qint64 line = 0;
        QTime stamp;
        int frame = -1; // the received frame's slot (frameText), -1 for none
        qint64 count = 0;    // writes since the reset
        qint64 changes = 0;  // writes whose text differed from the one before
        qint64 lastMs = 0;   // session time of the last write
        qint64 lastGapMs = 0; // between the last two writes
        qint64 gapAverageMs = 0; // the gaps' moving average, recent ones weighing most
    };

    // The PC's local date and time at which a line with this stamp arrived;
    // nothing when it is not known (a saved log without its date).
    using PcClock = std::function<std::optional<QDateTime>(const QTime &stamp)>;

    CheckBoard();

    // A received frame became session log line `line`, stamped `stamp`; the
    // values written next come from it.
    void beginLine(qint64 line, const QTime &stamp, const QString &frame);
    void noteValue(Control control, const QString &text, Rgb color);
    // A field that was not a number ended the current line's decoding.
    void noteDecodeError(const QString &message);
    // Bytes delivered without their end byte (a full receive buffer).
    void noteUnendedBytes(qint64 bytes);
    // The full reset: the session starts again with an empty log.
    void reset();

    // Asked at each clock line, for a clock that only tells the time now.
    void setPcClock(PcClock clock) { m_pcClock = std::move(clock); }
    // A saved log's date instead: the clock line's PC time is its stamp on
    // that date (counted on over midnight), made only when read.
    void setLogDate(const QDate &date) { m_logDate = date; }

    // The full reset in the middle of a frame (the terminal's restart
    // record): the session starts again at the current line, whose later
    // values still name it.
    void resetAtCurrentLine();

    bool has(Control control) const { return m_values[size_t(controlIndex(control))].count > 0; }
    const Value &value(Control control) const { return m_values[size_t(controlIndex(control))]; }
    Evidence evidence(Control control) const;
    // A received frame as it came, unstripped and unmasked; empty for -1.
    const QString &frameText(int frame) const;

    // The clock check's inputs: the terminal's clock in seconds and the PC's
    // time when its line arrived.
    std::optional<quint32> terminalClock() const;
    std::optional<QDateTime> pcTimeOfClockLine() const;

    qint64 decodeErrors() const { return m_decodeErrors; }
    Evidence lastDecodeError() const { return evidenceOf(m_lastDecodeError); }
    QString lastDecodeMessage() const { return m_lastDecodeMessage; }
    qint64 unendedBytes() const { return m_unendedBytes; }
    Evidence lastUnended() const { return evidenceOf(m_lastUnended); }

    // The session's time in milliseconds at the newest line: its stamp,
    // counted on over midnight.
    qint64 lastLineMs() const { return m_lastMs; }
    // The same clock for a time of day now (the window's staleness).
    qint64 sessionMsAt(const QTime &time) const;
    qint64 lines() const { return m_line; }
    // The newest terminal lines, oldest first, as the log shows them.
    QList<Evidence> tail() const;

    // Grows with every change, so a viewer can tell whether to judge again.
    quint64 generation() const { return m_generation; }

private:
    // A log line kept as evidence: its number, stamp and frame slot.
    struct LineRef
    {
        qint64 line = 0;
        QTime stamp;
        int frame = -1;
    };

    // The frames still named by a value, the tail, a problem or the current
    // line, each in a buffer that keeps its capacity when the slot is
    // taken again. Slots are counted by hand (no atomics); their number is
    // bounded by the tail's length plus the controls.
    class FrameSlots
    {
    public:
        // A slot holding a copy of `text`, named once.
        int take(QStringView text);
        void retain(int slot)
        {
            if (slot >= 0)
                ++m_slots[size_t(slot)].names;
        }
        void release(int slot)
        {
            if (slot >= 0 && --m_slots[size_t(slot)].names == 0)
                m_free.push_back(slot);
        }
        // `to` names `slot` instead of what it named.
        void rename(int &to, int slot)
        {
            if (to == slot)
                return;
            retain(slot);
            release(to);
            to = slot;
        }
        const QString &text(int slot) const { return m_slots[size_t(slot)].text; }

    private:
        struct Slot
        {
            QString text;
            int names = 0;
        };
        static constexpr qsizetype kUsualWidth = 128;
        static constexpr qsizetype kLongLine = 4096;
        std::vector<Slot> m_slots;
        std::vector<int> m_free;
    };

    LineRef currentLine() const;
    void keep(LineRef &to, const LineRef &line);
    Evidence evidenceOf(const LineRef &line) const;

    std::array<Value, kControlCount> m_values;
    PcClock m_pcClock;
    FrameSlots m_frames;
    qint64 m_line = 0;
    QTime m_stamp;
    int m_frame = -1;
    qint64 m_lastMs = 0;
    qint64 m_dayOffsetMs = 0;
    int m_lastStampMs = -1;
    std::array<LineRef, kTailLines> m_tail;
    int m_tailNext = 0;
    qint64 m_tailCount = 0;
    std::optional<QDate> m_logDate;
    qint64 m_clockLineMs = 0; // the session time of the clock line
    std::optional<QDateTime> m_pcTimeOfClock; // from m_pcClock
    qint64 m_decodeErrors = 0;
    LineRef m_lastDecodeError;
    QString m_lastDecodeMessage;
    qint64 m_unendedBytes = 0;
    LineRef m_lastUnended;
    quint64 m_generation = 0;
};
