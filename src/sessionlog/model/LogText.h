#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <limits>

// The text side of the session log, free of widgets: the time stamp, the
// stripping and masking of a received frame, and the file name proposed
// when the log is saved.
namespace LogText {

// "hh:mm:ss.zzz", always 12 characters with leading zeros.
QString stamp(const QTime &time);

// Removes CR and LF at both ends only; breaks inside the text stay.
QString stripLineBreaks(const QString &text);

// SIM PINs (">PIN1=", ">PIN2=": the value up to the next CR) and GPRS
// passwords (">ISS1=", ">ISS2=": the text after the second ";" that follows
// the tag, up to the next CR) become "****", at every occurrence and whatever
// stands before the tag; overlapping secrets become one mask. An ISS record
// with fewer than three fields has no password to mask.
QString maskSecrets(const QString &text);

// One log line: stamp, two spaces, the stripped and masked frame.
QString logLine(const QTime &time, const QString &received);
// One log line of a frame already masked (SecretCarry): stamp, two spaces,
// the frame without the line breaks at its ends.
QString maskedLogLine(const QTime &time, const QString &masked);

// Masking across the frames of one line. A line longer than the receive
// buffer reaches the log in pieces (a full buffer without its end byte goes
// out as a frame), and a cut can fall inside a tag or a secret. The carry
// masks each piece as maskSecrets would mask the whole line: it keeps, from
// one piece to the next, a tag cut in two, a secret still running (until
// its CR) and an access record still counting its ";". A piece that ends
// with LF ends the line and the carry. Bounded: a few characters whatever
// the line's length.
class SecretCarry
{
public:
    // Nothing carried in: a frame without a secret tag is masked by nothing
    // (the usual frame's fast path); tell the carry with passUsual.
    bool isEmpty() const { return !m_inSecret && !m_needs[0] && !m_needs[1] && m_tagStart.isEmpty(); }
    // A frame that was not masked (isEmpty and no tag in it) went by.
    void passUsual(QStringView frame);
    // The frame masked, line breaks kept; the carry moves on past it.
    QString mask(const QString &frame);
    // The line is over without its end (a note, a new stream).
    void reset() { *this = SecretCarry(); }

private:
    bool m_inSecret = false;   // a secret runs into the next piece, up to its CR
    bool m_needs[2] = {};      // an access record waits for 1 (m_needs[0]) or 2 more ';'
    QString m_tagStart;        // the piece ended with the start of a tag (">PI")
};

// The usual frame's line (a valid time, no secret to mask) in the saved
// file's form, Windows-1251 and CR LF, appended to out without making the
// line first; returns the line's length in characters, CR LF not counted.
// Any other frame: -1, nothing appended (logLine makes its line).
qsizetype appendUsualSavedLine(QByteArray &out, const QTime &time, const QString &received);

// A terminal string made fit to stand inside a file name (FileNameParts::safePart).
QString fileNamePart(const QString &text);

// unitId-imei-mark.log, mark being the locale's short date and long time
// with every non-digit turned into "-"; the unit ID and the IMEI are cut so
// that the whole name stays within 255 bytes of UTF-8.
QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now);

} // namespace LogText

namespace LogText {

// The local time of day for the log's stamps without asking the system for
// the time zone on every line (QTime::currentTime looks at the zone file
// each time). The UTC offset is kept with the span of UTC time it holds for
// (up to the zone's next transition) and asked for again after a second of
// monotonic time, when UTC leaves the span, or when the UTC clock jumps
// against the monotonic one (the clock was set). So a stamp is the local
// time QTime::currentTime would give, at a daylight-saving change too.
class StampClock
{
public:
    // The zone's offset at an instant and the UTC span, [from, until), in
    // which it stays the same.
    struct Offset
    {
        int seconds = 0;
        qint64 fromMsecs = std::numeric_limits<qint64>::min();
        qint64 untilMsecs = std::numeric_limits<qint64>::max();
    };
    // Where the clock reads time: tests give their own.
    struct Sources
    {
        std::function<qint64()> utcMsecs;       // milliseconds since the epoch, UTC
        std::function<qint64()> monotonicMsecs; // never set, never jumps
        std::function<Offset(qint64 utcMsecs)> offsetAt;
    };

    // A jump of the UTC clock against the monotonic one larger than this is
    // a setting of the clock, not the jitter of reading the two in turn.
    static constexpr qint64 kJumpMsecs = 100;
    static constexpr qint64 kRefreshMsecs = 1000;

    StampClock(); // the system's clocks and zone
    explicit StampClock(Sources sources);

    QTime now();
    // How often the zone was asked: a test's window into the caching.
    int offsetQueries() const { return m_queries; }

    static Sources systemSources();

private:
    Sources m_sources;
    Offset m_offset;
    bool m_valid = false;
    qint64 m_refreshedAtMonotonic = 0;
    qint64 m_utcMinusMonotonic = 0;
    int m_queries = 0;
};

} // namespace LogText
