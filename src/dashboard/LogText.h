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

// SIM PINs (">PIN1=", ">PIN2=": the whole value) and GPRS passwords
// (">ISS1=", ">ISS2=": the third field) become "****", at every occurrence.
// An ISS record with fewer than three fields is left as it is.
QString maskSecrets(const QString &text);

// One log line: stamp, two spaces, the stripped and masked frame.
QString logLine(const QTime &time, const QString &received);

// A terminal string made fit to stand inside a file name: path separators,
// control characters (and on Windows <>:"|?*) become "_", and so does a
// name of only "." or "..".
QString fileNamePart(const QString &text);

// unitId-imei-mark.log, mark being the locale's short date and long time
// with every non-digit turned into "-".
QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now);

} // namespace LogText
