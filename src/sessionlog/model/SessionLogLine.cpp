/*
 * Validates and splits saved-log lines; the templates work on both byte and QChar views through
 * the code() overloads. stampValue checks a stamp against kStampPattern and converts it, and
 * kindOfText classifies a line by the characters after the stamp. parse strips the line end and
 * slices stamp and text as views into the caller's bytes, so they live only as long as those
 * bytes.
 */
#include "sessionlog/model/SessionLogLine.h"

namespace SessionLogLine {

namespace {

// The stamp's layout, one character per position: 'd' a digit, anything else
// itself.
constexpr char kStampPattern[] = "dd:dd:dd.ddd";
static_assert(sizeof(kStampPattern) - 1 == kStampLength);

int code(char c)
{
    // The unsigned cast keeps bytes 0x80 and above positive, so digit() rejects them instead of
    // wrapping.
    return static_cast<unsigned char>(c);
}

int code(QChar c)
{
    return c.unicode();
}

template <typename Char>
int digit(Char c)
{
    const int value = code(c) - '0';
    return value >= 0 && value <= 9 ? value : -1;
}

// Milliseconds since midnight, or -1.
template <typename Text>
int stampValue(const Text &stamp)
{
    if (stamp.size() != kStampLength)
        return -1;
    // Every line of a log is read through here: the pattern is checked
    // position by position without a loop, the separators first.
    if (code(stamp[2]) != kStampPattern[2] || code(stamp[5]) != kStampPattern[5]
        || code(stamp[8]) != kStampPattern[8])
        return -1;
    static_assert(kStampPattern[2] == ':' && kStampPattern[5] == ':' && kStampPattern[8] == '.');
    const int digits[9] = {digit(stamp[0]), digit(stamp[1]), digit(stamp[3]), digit(stamp[4]), digit(stamp[6]),
                           digit(stamp[7]), digit(stamp[9]), digit(stamp[10]), digit(stamp[11])};
    // Any -1 sets the sign bit of the OR, while digits 0..9 leave it clear, so one test catches
    // every non-digit.
    if ((digits[0] | digits[1] | digits[2] | digits[3] | digits[4] | digits[5] | digits[6] | digits[7] | digits[8]) < 0)
        return -1;
    const int hours = digits[0] * 10 + digits[1];
    const int minutes = digits[2] * 10 + digits[3];
    const int seconds = digits[4] * 10 + digits[5];
    const int millis = digits[6] * 100 + digits[7] * 10 + digits[8];
    if (hours > 23 || minutes > 59 || seconds > 59)
        return -1;
    // "23:59:59.999" gives ((23*60+59)*60+59)*1000+999 = 86399999, the largest value.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

// The line's kind; `milliseconds` gets its stamp's time of day when it has one.
template <typename Text>
Kind kindOfText(const Text &line, int *milliseconds = nullptr)
{
    if (line.isEmpty())
        return Kind::Blank;
    // A line shorter than the stamp plus two characters can be neither kind; one of exactly 14
    // characters is a terminal line with empty text.
    if (line.size() < kTextOffset)
        return Kind::Invalid;
    const int stamp = stampValue(line.first(kStampLength));
    if (stamp < 0 || code(line[kStampLength]) != ' ')
        return Kind::Invalid;
    // This is set before the kind is settled; parse copies it only for Terminal and Note.
    if (milliseconds)
        *milliseconds = stamp;
    if (code(line[kStampLength + 1]) == ' ')
        return Kind::Terminal;
    // A note needs 15 characters, so "12:00:00.000 #" on its own is Invalid.
    if (code(line[kStampLength + 1]) == '#' && line.size() >= kNoteTextOffset
        && code(line[kStampLength + 2]) == ' ')
        return Kind::Note;
    return Kind::Invalid;
}

} // namespace

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    // LF is taken off before CR, so both CR LF and bare LF endings are removed.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

Parsed parse(QByteArrayView line)
{
    line = withoutLineEnd(line);
    Parsed parsed;
    int milliseconds = -1;
    parsed.kind = kindOfText(line, &milliseconds);
    switch (parsed.kind) {
    case Kind::Terminal:
        parsed.milliseconds = milliseconds;
        parsed.stamp = line.first(kStampLength);
        parsed.text = line.sliced(kTextOffset);
        break;
    case Kind::Note:
        parsed.milliseconds = milliseconds;
        parsed.stamp = line.first(kStampLength);
        parsed.text = line.sliced(kNoteTextOffset);
        break;
    case Kind::Blank:
    case Kind::Invalid:
        break;
    }
    return parsed;
}

bool isValidStamp(QByteArrayView stamp)
{
    return stampValue(stamp) >= 0;
}

bool isValidStamp(QStringView stamp)
{
    return stampValue(stamp) >= 0;
}

int stampMilliseconds(QByteArrayView stamp)
{
    return stampValue(stamp);
}

Kind kindOf(QStringView line)
{
    return kindOfText(line);
}

QString noteLine(const QString &stamp, const QString &note)
{
    // CR and LF are each replaced on their own, so a CR LF becomes two blanks.
    QString flat = note;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return stamp + QLatin1String(" # ") + flat;
}

} // namespace SessionLogLine
