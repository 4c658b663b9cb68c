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
// The feed costs a few assignments per value (the frame's text is shared,
// not copied); stripping, masking and judging happen only when someone asks
// (the check window at display pace, the report, probex-decode at the end).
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
        QString frame; // the received frame, unstripped and unmasked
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

    void setPcClock(PcClock clock) { m_pcClock = std::move(clock); }

    bool has(Control control) const { return m_values[size_t(controlIndex(control))].count > 0; }
    const Value &value(Control control) const { return m_values[size_t(controlIndex(control))]; }
    Evidence evidence(Control control) const;

    // The clock check's inputs: the terminal's clock in seconds and the PC's
    // time when its line arrived.
    std::optional<quint32> terminalClock() const { return m_terminalClock; }
    std::optional<QDateTime> pcTimeOfClockLine() const { return m_pcTimeOfClock; }

    qint64 decodeErrors() const { return m_decodeErrors; }
    const Evidence &lastDecodeError() const { return m_lastDecodeError; }
    QString lastDecodeMessage() const { return m_lastDecodeMessage; }
    qint64 unendedBytes() const { return m_unendedBytes; }
    const Evidence &lastUnended() const { return m_lastUnended; }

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
    Evidence currentLine() const;

    struct TailLine
    {
        qint64 line = 0;
        QTime stamp;
        QString frame;
    };

    std::array<Value, kControlCount> m_values;
    PcClock m_pcClock;
    qint64 m_line = 0;
    QTime m_stamp;
    QString m_frame;
    qint64 m_lastMs = 0;
    qint64 m_dayOffsetMs = 0;
    int m_lastStampMs = -1;
    std::array<TailLine, kTailLines> m_tail;
    int m_tailNext = 0;
    qint64 m_tailCount = 0;
    std::optional<quint32> m_terminalClock;
    std::optional<QDateTime> m_pcTimeOfClock;
    qint64 m_decodeErrors = 0;
    Evidence m_lastDecodeError;
    QString m_lastDecodeMessage;
    qint64 m_unendedBytes = 0;
    Evidence m_lastUnended;
    quint64 m_generation = 0;
};
