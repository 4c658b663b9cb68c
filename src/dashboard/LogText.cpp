/*
 * Builds session log lines and log file names. A line is a zero-padded HH:MM:SS.mmm stamp, two
 * spaces, and the received frame with its outer CR/LF stripped and PIN and ISS secrets masked. The
 * file name joins the unit id, the IMEI and a digits-only date-time mark, each part stripped of
 * path-breaking characters. StampClock supplies local wall time for stamps from replaceable UTC,
 * monotonic and offset sources, and caches the UTC offset, querying it again only when the cache
 * goes stale.
 */
#include "dashboard/LogText.h"

#include "telemetry/LocaleFormat.h"

namespace {

// One fixed mask replaces the whole value, so the log does not show how long the secret was.
const QString kMask = QStringLiteral("****");

bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Index of the next CR or LF at or after `from`, or the text's length.
qsizetype lineEnd(const QString &text, qsizetype from)
{
    const qsizetype n = text.size();
    while (from < n && !isLineBreak(text.at(from)))
        ++from;
    return from;
}

// Writes digits from the right, least significant first, so 7 at width 3 gives "007"; width may be
// at most 3, the buffer's size.
void appendPadded(QString &out, int value, int width)
{
    QChar digits[3];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

struct SecretTag
{
    QLatin1String tag;
    int fieldsBefore; // ';' separators between the tag and the secret
};

// PIN tags mask right after the '='; ISS tags skip two ';' fields first, so in ">ISS1=a;b;secret"
// only "secret" up to the line end is masked.
const SecretTag kSecretTags[] = {
    {QLatin1String(">PIN1="), 0},
    {QLatin1String(">PIN2="), 0},
    {QLatin1String(">ISS1="), 2},
    {QLatin1String(">ISS2="), 2},
};

} // namespace

namespace LogText {

QString stamp(const QTime &time)
{
    QString out;
    // Twelve characters: "HH:MM:SS.mmm".
    out.reserve(12);
    appendPadded(out, time.hour(), 2);
    out.append(QLatin1Char(':'));
    appendPadded(out, time.minute(), 2);
    out.append(QLatin1Char(':'));
    appendPadded(out, time.second(), 2);
    out.append(QLatin1Char('.'));
    appendPadded(out, time.msec(), 3);
    return out;
}

QString stripLineBreaks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineBreak(text.at(begin)))
        ++begin;
    while (end > begin && isLineBreak(text.at(end - 1)))
        --end;
    // Nothing trimmed: the original string is returned without copying.
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QString maskSecrets(const QString &text)
{
    // Most frames carry no secret: answer them without copying.
    if (!text.contains(QLatin1String(">PIN")) && !text.contains(QLatin1String(">ISS")))
        return text;

    QString out = text;
    qsizetype pos = 0;
    for (;;) {
        // The earliest secret tag from pos on, so overlapping records are
        // handled in the order they stand.
        qsizetype found = -1;
        const SecretTag *which = nullptr;
        for (const SecretTag &t : kSecretTags) {
            const qsizetype at = out.indexOf(t.tag, pos);
            if (at >= 0 && (found < 0 || at < found)) {
                found = at;
                which = &t;
            }
        }
        if (!which)
            return out;

        qsizetype valueStart = found + which->tag.size();
        const qsizetype end = lineEnd(out, valueStart);
        int separators = which->fieldsBefore;
        while (separators > 0) {
            const qsizetype semi = out.indexOf(QLatin1Char(';'), valueStart);
            if (semi < 0 || semi >= end)
                break;
            valueStart = semi + 1;
            --separators;
        }
        // The line has too few ';' fields to reach the secret: the record is left as it is and the
        // scan resumes at its line end.
        if (separators > 0) {
            pos = end;
            continue;
        }
        out.replace(valueStart, end - valueStart, kMask);
        // Resuming after the mask keeps it from being scanned again; indices are in `out`, whose
        // length the replace has changed.
        pos = valueStart + kMask.size();
    }
}

QString logLine(const QTime &time, const QString &received)
{
    const QString body = maskSecrets(stripLineBreaks(received));
    QString line;
    // Fourteen is the twelve-character stamp plus the two spaces.
    line.reserve(14 + body.size());
    line.append(stamp(time));
    line.append(QLatin1String("  "));
    line.append(body);
    return line;
}

QString fileNamePart(const QString &text)
{
    // "." and ".." become "_" and "__", so a part cannot refer to a directory.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString(text.size(), QLatin1Char('_'));
#ifdef Q_OS_WIN
    // On Windows the characters its file names refuse are replaced too; control characters and DEL
    // are replaced everywhere.
    const QLatin1String refused("/\\<>:\"|?*");
#else
    const QLatin1String refused("/\\");
#endif
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c))
            c = QLatin1Char('_');
    }
    return out;
}

QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now)
{
    QString mark = LocaleFormat::shortDate(now.date()) + QLatin1Char('-')
        + LocaleFormat::longTime(now.time());
    // Locale separators such as '/' or ':' become '-', so the mark holds only digits and dashes.
    for (QChar &c : mark) {
        if (!c.isDigit())
            c = QLatin1Char('-');
    }
    return fileNamePart(unitId) + QLatin1Char('-') + fileNamePart(imei) + QLatin1Char('-') + mark
        + QLatin1String(".log");
}

} // namespace LogText

namespace LogText {

StampClock::StampClock() : StampClock(systemSources()) {}

// Takes the three sources as given, so a caller can supply its own clocks.
StampClock::StampClock(Sources sources) : m_sources(std::move(sources)) {}

StampClock::Sources StampClock::systemSources()
{
    Sources sources;
    sources.utcMsecs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    sources.monotonicMsecs = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    sources.offsetAt = [](qint64 utcMsecs) {
        Offset offset;
        // The offset as the C library's local time has it, which is what
        // QTime::currentTime shows; the span from the zone's transitions.
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC);
        offset.seconds = instant.toLocalTime().offsetFromUtc();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (zone.isValid() && zone.hasTransitions()) {
            // Asking from one millisecond later counts a transition at exactly this instant as the
            // previous one.
            const QTimeZone::OffsetData previous = zone.previousTransition(instant.addMSecs(1));
            const QTimeZone::OffsetData next = zone.nextTransition(instant);
            if (previous.atUtc.isValid())
                offset.fromMsecs = previous.atUtc.toMSecsSinceEpoch();
            if (next.atUtc.isValid())
                offset.untilMsecs = next.atUtc.toMSecsSinceEpoch();
        }
        return offset;
    };
    return sources;
}

// The offset is queried again only when it was never fetched, kRefreshMsecs have passed, the
// monotonic clock went backwards, UTC left the offset's transition span, or UTC minus monotonic
// moved by more than kJumpMsecs because the wall clock was set. m_queries counts these queries.
QTime StampClock::now()
{
    const qint64 utc = m_sources.utcMsecs();
    const qint64 monotonic = m_sources.monotonicMsecs();
    const qint64 utcMinusMonotonic = utc - monotonic;
    const bool stale = !m_valid || monotonic - m_refreshedAtMonotonic >= kRefreshMsecs
        || monotonic < m_refreshedAtMonotonic || utc < m_offset.fromMsecs || utc >= m_offset.untilMsecs
        || qAbs(utcMinusMonotonic - m_utcMinusMonotonic) > kJumpMsecs;
    if (stale) {
        m_offset = m_sources.offsetAt(utc);
        ++m_queries;
        m_valid = true;
        m_refreshedAtMonotonic = monotonic;
        m_utcMinusMonotonic = utcMinusMonotonic;
    }
    constexpr qint64 kDayMsecs = 86400000;
    const qint64 local = utc + qint64(m_offset.seconds) * 1000;
    // The double modulo keeps times before the epoch in range: local -1000 gives 86399000, which
    // is 23:59:59.000.
    return QTime::fromMSecsSinceStartOfDay(int(((local % kDayMsecs) + kDayMsecs) % kDayMsecs));
}

} // namespace LogText
