#include "checks/CheckBoard.h"
#include "core/TextBuilder.h"

#include "sessionlog/model/LogText.h"
#include "telemetry/FieldScanner.h"

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// The clock field of ">TW=clock;operating", read as the decoder reads it
// (unsigned 32-bit), from the frame that set LL_TW0.
std::optional<quint32> clockOfFrame(const QString &frame)
{
    FieldScanner scanner(frame);
    if (!scanner.FindTag(QLatin1String(">TW=")))
        return std::nullopt;
    return quint32(scanner.ReadIntField(QLatin1Char(';')));
}

} // namespace

QString Evidence::logLine() const
{
    if (!isValid())
        return QString();
    return LogText::stamp(stamp) + QLatin1String("  ") + text;
}

CheckBoard::CheckBoard() = default;

void CheckBoard::beginLine(qint64 line, const QTime &stamp, const QString &frame)
{
    m_line = line;
    m_stamp = stamp;
    m_frame = frame;
    // Stamps are times of day: a stamp far below the one before is the
    // next day (a session over midnight), not time running back.
    const int ms = stamp.isValid() ? stamp.msecsSinceStartOfDay() : 0;
    if (m_lastStampMs >= 0 && ms + kDayMs / 2 < m_lastStampMs)
        m_dayOffsetMs += kDayMs;
    m_lastStampMs = ms;
    m_lastMs = m_dayOffsetMs + ms;
    TailLine &tail = m_tail[size_t(m_tailNext)];
    tail.line = line;
    tail.stamp = stamp;
    tail.frame = frame;
    m_tailNext = (m_tailNext + 1) % kTailLines;
    ++m_tailCount;
    ++m_generation;
}

void CheckBoard::noteValue(Control control, const QString &text, Rgb color)
{
    Value &value = m_values[size_t(controlIndex(control))];
    // Copied into the value's own buffer, and only when it changed: sharing
    // the decoders' value buffer would make their next value allocate.
    if (value.count == 0)
        assignReusing(value.text, text);
    if (value.count > 0) {
        if (value.text != text) {
            ++value.changes;
            assignReusing(value.text, text);
        }
        value.lastGapMs = m_lastMs - value.lastMs;
        // A quarter of each new gap: the average follows a record that
        // comes more rarely once the terminal settles.
        value.gapAverageMs = value.count == 1 ? value.lastGapMs
                                              : value.gapAverageMs + (value.lastGapMs - value.gapAverageMs) / 4;
    }
    ++value.count;
    value.color = color;
    value.line = m_line;
    value.stamp = m_stamp;
    value.frame = m_frame;
    value.lastMs = m_lastMs;
    ++m_generation;
    if (control == Control::LL_TW0) {
        m_terminalClock = clockOfFrame(m_frame);
        m_pcTimeOfClock = m_pcClock ? m_pcClock(m_stamp) : std::nullopt;
    }
}

void CheckBoard::noteDecodeError(const QString &message)
{
    ++m_decodeErrors;
    m_lastDecodeError = currentLine();
    m_lastDecodeMessage = message;
    ++m_generation;
}

void CheckBoard::noteUnendedBytes(qint64 bytes)
{
    m_unendedBytes += bytes;
    m_lastUnended = currentLine();
    ++m_generation;
}

void CheckBoard::reset()
{
    const quint64 generation = m_generation + 1;
    PcClock clock = std::move(m_pcClock);
    *this = CheckBoard();
    m_pcClock = std::move(clock);
    m_generation = generation;
}

Evidence CheckBoard::currentLine() const
{
    if (m_line <= 0)
        return {};
    return {m_line, m_stamp, LogText::maskSecrets(LogText::stripLineBreaks(m_frame))};
}

Evidence CheckBoard::evidence(Control control) const
{
    const Value &v = value(control);
    if (v.count == 0 || v.line <= 0)
        return {};
    return {v.line, v.stamp, LogText::maskSecrets(LogText::stripLineBreaks(v.frame))};
}

qint64 CheckBoard::sessionMsAt(const QTime &time) const
{
    qint64 ms = m_dayOffsetMs + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
    if (ms + kDayMs / 2 < m_lastMs)
        ms += kDayMs;
    return ms;
}

QList<Evidence> CheckBoard::tail() const
{
    QList<Evidence> lines;
    const int count = int(qMin<qint64>(m_tailCount, kTailLines));
    for (int i = 0; i < count; ++i) {
        const TailLine &line = m_tail[size_t((m_tailNext - count + i + kTailLines) % kTailLines)];
        lines.append({line.line, line.stamp, LogText::maskSecrets(LogText::stripLineBreaks(line.frame))});
    }
    return lines;
}
