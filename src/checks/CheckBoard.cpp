#include "checks/CheckBoard.h"

#include "core/TextBuilder.h"
#include "sessionlog/model/LogText.h"
#include "telemetry/FieldScanner.h"

#include <cstring>

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// The clock field of ">TW=clock;operating", read as the decoder reads it
// (unsigned 32-bit), from the frame that set LL_TW0. Read only when a check
// asks, so the scanner's copy of the frame costs the feed nothing.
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

int CheckBoard::FrameSlots::take(QStringView text)
{
    int slot;
    if (m_free.empty()) {
        slot = int(m_slots.size());
        m_slots.emplace_back();
        // Room for every slot, so that freeing one never allocates.
        m_free.reserve(m_slots.capacity());
    } else {
        slot = m_free.back();
        m_free.pop_back();
    }
    Slot &taken = m_slots[size_t(slot)];
    // Room for a usual line from the start and a longer one with some to
    // spare, so that slots taken in no fixed order stop growing soon; a
    // slot that held a very long line gives that room back.
    const qsizetype size = text.size();
    const qsizetype capacity = taken.text.capacity();
    if (capacity < size || (capacity > kLongLine && capacity > 4 * size)) {
        taken.text = QString();
        taken.text.reserve(std::max(size + size / 2, kUsualWidth));
    }
    assignReusing(taken.text, text);
    taken.names = 1;
    return slot;
}

const QString &CheckBoard::frameText(int frame) const
{
    static const QString none;
    return frame >= 0 ? m_frames.text(frame) : none;
}

void CheckBoard::beginLine(qint64 line, const QTime &stamp, const QString &frame)
{
    // The line before stays only where something still names it.
    m_frames.release(m_frame);
    m_frame = m_frames.take(frame);
    m_line = line;
    m_stamp = stamp;
    // Stamps are times of day: a stamp far below the one before is the
    // next day (a session over midnight), not time running back.
    const int ms = stamp.isValid() ? stamp.msecsSinceStartOfDay() : 0;
    if (m_lastStampMs >= 0 && ms + kDayMs / 2 < m_lastStampMs)
        m_dayOffsetMs += kDayMs;
    m_lastStampMs = ms;
    m_lastMs = m_dayOffsetMs + ms;
    keep(m_tail[size_t(m_tailNext)], currentLine());
    m_tailNext = (m_tailNext + 1) % kTailLines;
    ++m_tailCount;
    ++m_generation;
}

namespace {

// Equality without the general comparison's dispatch: most values differ
// in length or are short.
bool sameText(const QString &a, const QString &b)
{
    const qsizetype size = a.size();
    return size == b.size()
        && (size == 0 || std::memcmp(a.constData(), b.constData(), size_t(size) * sizeof(QChar)) == 0);
}

} // namespace

void CheckBoard::noteValue(Control control, const QString &text, Rgb color)
{
    Value &value = m_values[size_t(controlIndex(control))];
    // Copied into the value's own buffer, and only when it changed: sharing
    // the decoders' value buffer would make their next value allocate.
    if (value.count == 0) {
        assignReusing(value.text, text);
    } else {
        if (!sameText(value.text, text)) {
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
    m_frames.rename(value.frame, m_frame);
    value.lastMs = m_lastMs;
    ++m_generation;
    if (control == Control::LL_TW0) {
        m_clockLineMs = m_lastMs;
        if (m_pcClock)
            m_pcTimeOfClock = m_pcClock(m_stamp);
    }
}

std::optional<quint32> CheckBoard::terminalClock() const
{
    if (!has(Control::LL_TW0))
        return std::nullopt;
    return clockOfFrame(frameText(value(Control::LL_TW0).frame));
}

std::optional<QDateTime> CheckBoard::pcTimeOfClockLine() const
{
    if (!has(Control::LL_TW0))
        return std::nullopt;
    if (m_pcClock)
        return m_pcTimeOfClock;
    if (!m_logDate)
        return std::nullopt;
    const Value &clock = value(Control::LL_TW0);
    return QDateTime(m_logDate->addDays(m_clockLineMs / kDayMs), clock.stamp);
}

void CheckBoard::noteDecodeError(const QString &message)
{
    ++m_decodeErrors;
    keep(m_lastDecodeError, currentLine());
    m_lastDecodeMessage = message;
    ++m_generation;
}

void CheckBoard::noteUnendedBytes(qint64 bytes)
{
    m_unendedBytes += bytes;
    keep(m_lastUnended, currentLine());
    ++m_generation;
}

void CheckBoard::reset()
{
    const quint64 generation = m_generation + 1;
    PcClock clock = std::move(m_pcClock);
    const std::optional<QDate> date = m_logDate;
    *this = CheckBoard();
    m_pcClock = std::move(clock);
    m_logDate = date;
    m_generation = generation;
}

void CheckBoard::resetAtCurrentLine()
{
    const LineRef current = currentLine();
    const QString text = frameText(m_frame); // shared: the reset drops the slots
    reset();
    if (current.line > 0)
        beginLine(current.line, current.stamp, text);
}

CheckBoard::LineRef CheckBoard::currentLine() const
{
    if (m_line <= 0)
        return {};
    return {m_line, m_stamp, m_frame};
}

void CheckBoard::keep(LineRef &to, const LineRef &line)
{
    m_frames.rename(to.frame, line.frame);
    to.line = line.line;
    to.stamp = line.stamp;
}

Evidence CheckBoard::evidenceOf(const LineRef &line) const
{
    if (line.line <= 0)
        return {};
    return {line.line, line.stamp, LogText::maskSecrets(LogText::stripLineBreaks(frameText(line.frame)))};
}

Evidence CheckBoard::evidence(Control control) const
{
    const Value &v = value(control);
    if (v.count == 0)
        return {};
    return evidenceOf({v.line, v.stamp, v.frame});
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
    for (int i = 0; i < count; ++i)
        lines.append(evidenceOf(m_tail[size_t((m_tailNext - count + i + kTailLines) % kTailLines)]));
    return lines;
}
