#include "sessionlog/model/LogText.h"

#include "core/Cp1251.h"
#include "core/FileNameParts.h"
#include "core/LocaleFormat.h"

#include <algorithm>
#include <vector>

namespace {

const QString kMask = QStringLiteral("****");

bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

void appendPadded(QString &out, int value, int width)
{
    QChar digits[3];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// The secrets as the decoders read them: a PIN is the text from the tag to
// the next CR; an access record's password is the text after the second ";"
// that follows the tag (wherever it stands) up to the next CR. The log masks
// that range at every occurrence of the tag; it covers the range a line break
// would end as well, so nothing the dashboard shows as a secret stays
// readable in the log.
struct SecretTag
{
    QLatin1String tag;
    int fieldsBefore; // ';' separators between the tag and the secret
};

const SecretTag kSecretTags[] = {
    {QLatin1String(">PIN1="), 0},
    {QLatin1String(">PIN2="), 0},
    {QLatin1String(">ISS1="), 2},
    {QLatin1String(">ISS2="), 2},
};

struct Range
{
    qsizetype begin;
    qsizetype end;
};

// `missing` (when given) counts, per number of ';' still missing (1, 2),
// the tags whose record ended before its password: at the end of a piece of
// a cut line, those wait for the next piece.
void addSecretRanges(const QString &text, const SecretTag &secret, std::vector<Range> &ranges,
                     bool *missing = nullptr)
{
    const qsizetype n = text.size();
    for (qsizetype at = text.indexOf(secret.tag); at >= 0; at = text.indexOf(secret.tag, at + 1)) {
        qsizetype begin = at + secret.tag.size();
        int separators = secret.fieldsBefore;
        while (separators > 0) {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), begin);
            if (semi < 0)
                break;
            begin = semi + 1;
            --separators;
        }
        if (separators > 0) {
            if (missing)
                missing[separators - 1] = true;
            continue; // fewer than three fields: no password
        }
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), begin);
        ranges.push_back({begin, cr < 0 ? n : cr});
    }
}

// The longest proper start of a tag the text ends with (">", ">PI",
// ">ISS1"), or nothing.
QString endingTagStart(QStringView text)
{
    constexpr qsizetype kLongestStart = 5; // a tag is six characters
    for (qsizetype length = qMin(kLongestStart, text.size()); length > 0; --length) {
        const QStringView end = text.right(length);
        if (end.front() != u'>')
            continue;
        for (const SecretTag &secret : kSecretTags) {
            if (secret.tag.startsWith(end))
                return end.toString();
        }
    }
    return QString();
}

// "hh:mm:ss.zzz" of a valid time of day.
constexpr int kStampLength = 12;
// The stamp and the two blanks after it.
constexpr int kStampedLength = kStampLength + 2;

// Into a string's characters or a saved line's bytes.
template <typename Char>
void writeStamp(Char *out, int msecs)
{
    const int fields[] = {msecs / 3600000, msecs / 60000 % 60, msecs / 1000 % 60};
    for (int i = 0; i < 3; ++i) {
        out[i * 3] = Char('0' + fields[i] / 10);
        out[i * 3 + 1] = Char('0' + fields[i] % 10);
        out[i * 3 + 2] = Char(i < 2 ? ':' : '.');
    }
    const int millis = msecs % 1000;
    out[9] = Char('0' + millis / 100);
    out[10] = Char('0' + millis / 10 % 10);
    out[11] = Char('0' + millis % 10);
}

// The text without the line breaks at either end, without a copy.
QStringView strippedView(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLineBreak(text.at(begin)))
        ++begin;
    while (end > begin && isLineBreak(text.at(end - 1)))
        --end;
    return QStringView(text).mid(begin, end - begin);
}

// Whether one of the secret tags stands anywhere in the text: only then can
// maskSecrets change it. One pass over the characters, looking closer only
// at a '>', where every tag begins.
bool holdsSecretTag(QStringView text)
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] != u'>')
            continue;
        const QStringView rest = text.mid(i);
        for (const SecretTag &secret : kSecretTags) {
            // Every frame begins with a '>': the letter after it settles
            // nearly all of them without a full comparison.
            if (rest.size() >= secret.tag.size() && rest[1] == QLatin1Char(secret.tag[1])
                && rest.startsWith(secret.tag))
                return true;
        }
    }
    return false;
}

// The usual frame's line, a valid time and no secret in the frame, is
// written straight into its final string or bytes: stamp, two blanks, then
// the stripped frame after kStampedLength characters.
bool isUsualLine(const QTime &time, QStringView body)
{
    return time.isValid() && !holdsSecretTag(body);
}

template <typename Char>
void writeStamped(Char *out, const QTime &time)
{
    writeStamp(out, time.msecsSinceStartOfDay());
    out[kStampedLength - 2] = Char(' ');
    out[kStampedLength - 1] = Char(' ');
}

} // namespace

namespace LogText {

QString stamp(const QTime &time)
{
    if (time.isValid()) {
        QString out(kStampLength, Qt::Uninitialized);
        writeStamp(reinterpret_cast<char16_t *>(out.data()), time.msecsSinceStartOfDay());
        return out;
    }
    QString out;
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
    const QStringView kept = strippedView(text);
    if (kept.size() == text.size())
        return text;
    return kept.toString();
}

QString maskSecrets(const QString &text)
{
    // Most frames carry no secret: answer them without copying.
    if (!holdsSecretTag(text))
        return text;

    std::vector<Range> ranges;
    for (const SecretTag &secret : kSecretTags)
        addSecretRanges(text, secret, ranges);
    if (ranges.empty())
        return text;
    std::sort(ranges.begin(), ranges.end(),
              [](const Range &a, const Range &b) { return a.begin < b.begin; });

    // Ranges that overlap or touch become one mask; an empty value (a PIN
    // right before its CR) is masked as well.
    QString out;
    out.reserve(text.size() + 4);
    qsizetype copied = 0;
    for (auto it = ranges.begin(); it != ranges.end();) {
        const qsizetype begin = it->begin;
        qsizetype end = it->end;
        for (++it; it != ranges.end() && it->begin <= end; ++it)
            end = qMax(end, it->end);
        out.append(QStringView(text).mid(copied, begin - copied));
        out.append(kMask);
        copied = end;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

QString maskedLogLine(const QTime &time, const QString &masked)
{
    const QStringView body = strippedView(masked);
    QString line;
    line.reserve(kStampedLength + body.size());
    line.append(stamp(time));
    line.append(QLatin1String("  "));
    line.append(body);
    return line;
}

void SecretCarry::passUsual(QStringView frame)
{
    if (frame.isEmpty())
        return;
    m_tagStart = frame.back() == u'\n' ? QString() : endingTagStart(frame);
}

QString SecretCarry::mask(const QString &frame)
{
    // The state as text before the frame: a PIN tag stands for a secret that
    // runs on, an access tag with one ';' for a record missing one more, a
    // bare access tag for one missing two; then the cut tag's start. What
    // the carry's text produces outside the frame is dropped.
    QString text;
    if (m_inSecret)
        text += kSecretTags[0].tag;
    if (m_needs[0])
        text += QString(kSecretTags[2].tag) + QLatin1Char(';');
    if (m_needs[1])
        text += kSecretTags[2].tag;
    text += m_tagStart;
    const qsizetype carried = text.size();
    if (carried == 0 && !holdsSecretTag(frame)) {
        passUsual(frame);
        return frame;
    }
    text += frame;

    std::vector<Range> ranges;
    bool missing[2] = {};
    for (const SecretTag &secret : kSecretTags)
        addSecretRanges(text, secret, ranges, missing);
    const bool lineEnds = frame.endsWith(QLatin1Char('\n'));
    m_inSecret = false;
    for (const Range &range : ranges)
        m_inSecret = m_inSecret || range.end == text.size();
    m_inSecret = m_inSecret && !lineEnds;
    m_needs[0] = missing[0] && !lineEnds;
    m_needs[1] = missing[1] && !lineEnds;
    m_tagStart = lineEnds ? QString() : endingTagStart(text);

    // Into the frame's own characters. A secret carried in (it begins in the
    // carry's text) that has nothing left in this frame was masked in the
    // piece before: the frame begins with its CR.
    std::vector<Range> own;
    for (const Range &range : ranges) {
        if (range.begin <= carried && range.end <= carried)
            continue;
        own.push_back({qMax(range.begin, carried) - carried, range.end - carried});
    }
    if (own.empty())
        return frame;
    std::sort(own.begin(), own.end(), [](const Range &a, const Range &b) { return a.begin < b.begin; });
    QString out;
    out.reserve(frame.size() + 4);
    qsizetype copied = 0;
    for (auto it = own.begin(); it != own.end();) {
        const qsizetype begin = it->begin;
        qsizetype end = it->end;
        for (++it; it != own.end() && it->begin <= end; ++it)
            end = qMax(end, it->end);
        out.append(QStringView(frame).mid(copied, begin - copied));
        out.append(kMask);
        copied = end;
    }
    out.append(QStringView(frame).mid(copied));
    return out;
}

QString logLine(const QTime &time, const QString &received)
{
    const QStringView body = strippedView(received);
    if (isUsualLine(time, body)) {
        QString line(kStampedLength + body.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(line.data());
        writeStamped(out, time);
        std::copy(body.utf16(), body.utf16() + body.size(), out + kStampedLength);
        return line;
    }
    const QString masked = maskSecrets(stripLineBreaks(received));
    QString line;
    line.reserve(kStampedLength + masked.size());
    line.append(stamp(time));
    line.append(QLatin1String("  "));
    line.append(masked);
    return line;
}

qsizetype appendUsualSavedLine(QByteArray &out, const QTime &time, const QString &received)
{
    const QStringView body = strippedView(received);
    if (!isUsualLine(time, body))
        return -1;
    const qsizetype start = out.size();
    out.resize(start + kStampedLength + body.size() + 2);
    char *bytes = out.data() + start;
    writeStamped(bytes, time);
    Cp1251::fromUnicode(body, bytes + kStampedLength);
    bytes[kStampedLength + body.size()] = '\r';
    bytes[kStampedLength + body.size() + 1] = '\n';
    return kStampedLength + body.size();
}

QString fileNamePart(const QString &text)
{
    return FileNameParts::safePart(text);
}

QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now)
{
    QString mark = LocaleFormat::shortDate(now.date()) + QLatin1Char('-')
        + LocaleFormat::longTime(now.time());
    for (QChar &c : mark) {
        if (!c.isDigit())
            c = QLatin1Char('-');
    }
    const QString tail = QLatin1Char('-') + mark + QLatin1String(".log");
    const QStringList parts = FileNameParts::fitParts({fileNamePart(unitId), fileNamePart(imei)},
                                                      int(tail.toUtf8().size()) + 1);
    return parts.at(0) + QLatin1Char('-') + parts.at(1) + tail;
}

} // namespace LogText

namespace LogText {

StampClock::StampClock() : StampClock(systemSources()) {}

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
    return QTime::fromMSecsSinceStartOfDay(int(((local % kDayMsecs) + kDayMsecs) % kDayMsecs));
}

} // namespace LogText
