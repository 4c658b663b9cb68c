#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

// How the memo may show its lines without changing them: the kind of a line
// for the filter, the stamp as received, from the session's start or as the
// gap to the line before, and a line's bytes as hex beside text. The spool,
// the saved log and the recording keep the received stamps whatever the
// memo shows.
namespace LogView {

enum class StampMode { Received, FromStart, Gap };

// The memo line's kind: its record tag (">GS="), kNoteKind for the tool's
// own note lines, kTextKind for any other text.
inline constexpr const char *kNoteKind = "#";
inline constexpr const char *kTextKind = "текст";
QString lineKind(const QString &memoLine);

// Milliseconds from one time of day to a later one, across midnight.
qint64 msecsBetween(const QTime &from, const QTime &to);

// The 12 characters standing for a line's stamp: "hh:mm:ss.zzz" as received,
// else "+<ms>" from the session's first line or from the line before
// (invalid previous: the first line, "+0"), right-aligned.
QString stampField(StampMode mode, const QTime &stamp, const QTime &sessionStart, const QTime &previous);

// The bytes 16 to a row: offset, hex, and the text as Windows-1251 shows
// it, with CR as "␍", LF as "␊" and every other byte outside printable
// text as "·".
QStringList hexRows(const QByteArray &bytes);

} // namespace LogView
