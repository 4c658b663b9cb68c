#pragma once

#include <QByteArray>
#include <QString>

// The terminal speaks Windows-1251: one byte, one character. Received bytes
// and saved files are converted here and nowhere else. Every one of the 256
// byte values has its own character, so the round trip is lossless.
namespace Cp1251 {
QString toUnicode(const char *data, qsizetype size);
inline QString toUnicode(const QByteArray &bytes) { return toUnicode(bytes.constData(), bytes.size()); }
// The same into `text`, reusing its buffer when nobody else shares it: a
// stream of frames converted into one string costs no allocation once it
// has grown to the longest.
void toUnicode(const char *data, qsizetype size, QString &text);
// The `size` characters of the bytes, written at `out`.
void toUnicode(const char *data, qsizetype size, char16_t *out);
// Characters outside the code page become '?'.
QByteArray fromUnicode(QStringView text);
// The same, written to the text.size() bytes at out.
void fromUnicode(QStringView text, char *out);
} // namespace Cp1251
