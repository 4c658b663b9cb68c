#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The lines of a saved session log, as the window writes them and the
// headless tools read them back:
//
//   terminal line  "hh:mm:ss.zzz" + two blanks + the frame's text
//   note line      "hh:mm:ss.zzz" + " # " + what the tool says about itself
//                  (device gone, waiting, reconnected)
//
// A terminal line always has two blanks after its stamp and a note line a
// '#' after the first blank, so a note can never pass for a frame. Lines end
// in CR LF in a saved file, Windows-1251; the file ends with one more CR LF.
namespace SessionLogLine {

inline constexpr int kStampLength = 12;
// Stamp plus the two blanks (or " # " of a note) before the text.
inline constexpr int kTextOffset = kStampLength + 2;
inline constexpr int kNoteTextOffset = kStampLength + 3;

enum class Kind {
    Terminal, // a frame the terminal sent
    Note,     // a line the tool wrote about itself
    Blank,    // empty: the saved file's closing CR LF
    Invalid,  // not a session log line
};

struct Parsed
{
    Kind kind = Kind::Invalid;
    QByteArrayView stamp; // the 12 characters, empty for Blank and Invalid
    QByteArrayView text;  // after the blanks (or " # "), without the line end
    int milliseconds = -1; // the stamp's time of day, -1 for Blank and Invalid
};

// The line without its LF and the one CR before it. The frame's text never
// ends in CR (the window strips line breaks at both ends), so a log saved
// with bare LF line ends reads the same.
QByteArrayView withoutLineEnd(QByteArrayView line);

// One line of a saved log, with or without its line end.
Parsed parse(QByteArrayView line);

// "hh:mm:ss.zzz" with hours 00..23, minutes and seconds 00..59.
bool isValidStamp(QByteArrayView stamp);
bool isValidStamp(QStringView stamp);
// Milliseconds since midnight of a valid stamp, -1 for an invalid one.
int stampMilliseconds(QByteArrayView stamp);

// The kind of a line as the log holds it in memory (no line end).
Kind kindOf(QStringView line);

// A note line: the stamp, " # " and the note (its line breaks become blanks,
// so the note stays one line).
QString noteLine(const QString &stamp, const QString &note);

} // namespace SessionLogLine
