#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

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

// A terminal string made fit to stand inside a file name (FileNameParts::safePart).
QString fileNamePart(const QString &text);

// unitId-imei-mark.log, mark being the locale's short date and long time
// with every non-digit turned into "-"; the unit ID and the IMEI are cut so
// that the whole name stays within 255 bytes of UTF-8.
QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now);

} // namespace LogText
