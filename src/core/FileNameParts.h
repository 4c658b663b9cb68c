#pragma once

#include <QString>
#include <QStringList>

// Terminal strings (unit ID, IMEI) made fit to stand inside a proposed file
// name. The same rule serves every save dialog of the program.
namespace FileNameParts {

// Linux, macOS and Windows all refuse a name longer than 255 bytes (UTF-8 on
// Linux, UTF-16 units elsewhere, which is never more than the UTF-8 count).
inline constexpr int kMaxNameBytes = 255;

// Every character a file system or a file dialog may take for something else
// becomes "_": path separators, C0 and C1 control characters and DEL,
// invisible format characters (soft hyphen, zero-width and direction marks),
// line and paragraph separators, unpaired surrogates, quotes (the file dialog
// splits a typed name at them) and the characters Windows refuses
// (<>:"/\|?*). A part of only "." or ".." becomes "_" or "__".
QString safePart(const QString &text);

// The longest beginning of `text` whose UTF-8 form holds at most `maxBytes`
// bytes; a character is never cut in two.
QString cutToUtf8Bytes(const QString &text, int maxBytes);

// Cuts the parts so that together with `fixedBytes` bytes of fixed text they
// fit kMaxNameBytes. Short parts keep what they have; the room left is shared
// evenly by the long ones.
QStringList fitParts(const QStringList &parts, int fixedBytes);

} // namespace FileNameParts
