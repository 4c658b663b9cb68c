#pragma once

#include "core/TextBuilder.h"

#include <QString>
#include <stdexcept>

// A field that must be a number but is not. It ends the decoding of the
// frame; what earlier decoders showed stays.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &field);
    QString field() const { return m_field; }

private:
    QString m_field;
};

// Integer syntax of the terminal's fields: leading blanks, optional sign,
// decimal digits or hex digits after "$", "x", "X", "0x", "0X". Nothing may
// follow. False on any other text or on overflow of the target width.
bool parseTerminalInt32(QStringView text, qint32 &value);
bool parseTerminalInt64(QStringView text, qint64 &value);

// The field reads of one received text. The cursor counts characters from 1
// and is shared by all decoders of a frame; FindTag searches the whole text
// again each time and takeTagAt places the cursor after a tag found
// beforehand, so no decoder depends on another's cursor.
class FieldScanner
{
public:
    explicit FieldScanner(const QString &text);
    explicit FieldScanner(QString &&text);
    // Values are put together in `valueBuffer`, which outlives the scanner:
    // a stream of frames then builds its values without allocating.
    FieldScanner(const QString &text, QString &valueBuffer);
    FieldScanner(const FieldScanner &) = delete;
    FieldScanner &operator=(const FieldScanner &) = delete;

    const QString &text() const { return m_text; }
    int cursor() const { return m_cursor; }
    void setCursor(int position) { m_cursor = position; }
    // The character at a 1-based position, or a null QChar beyond the text.
    QChar at(int position) const;

    // First occurrence of the tag, case-sensitive; cursor right after it.
    bool FindTag(QStringView tag);
    bool FindTag(QLatin1String tag);
    // What a successful FindTag(tag) does, for a tag already known to stand
    // first at the 0-based index (see TagIndex).
    void takeTagAt(qsizetype index, const QString &tag);
    // The tag the last successful FindTag found: decoders shared by several
    // tags (CAN rows, gases) look up their row by it, and a conversion error
    // names the record it ended.
    const QString &lastTag() const { return m_lastTag; }
    // Characters from the cursor up to the delimiter; the cursor moves past
    // it. Without a delimiter the field runs to the text's last character,
    // which it leaves out (in a frame, that is the line feed).
    QString ReadField(QChar delimiter);
    // ReadField without the copy: a view into the text, valid while the
    // scanner lives. For values put together from several fields.
    QStringView ReadFieldView(QChar delimiter) { return readFieldView(delimiter); }
    // A value's text for a sink, in the scanner's value buffer: no allocation
    // once the buffer has grown to it, unless a sink kept the last value
    // (then that one stays the sink's and the buffer starts afresh). Valid
    // until the next value; `text` must not point into the buffer.
    const QString &value(QStringView text);
    const QString &value(const TextBuilder &text) { return value(text.view()); }
    // ReadField into the value buffer.
    const QString &ReadValue(QChar delimiter) { return value(readFieldView(delimiter)); }
    // ReadField, then its integer value; 0 when it is not one.
    qint32 ReadIntField(QChar delimiter);
    // ReadField as a 64-bit integer whose low 32 bits are an IEEE 754 single;
    // the number formatted with `decimals` places. Throws ConversionError.
    QString ReadFixedField(QChar delimiter, int decimals);
    // ReadFixedField into the value buffer.
    const QString &ReadFixedValue(QChar delimiter, int decimals);

private:
    bool foundAt(qsizetype index, qsizetype tagLength);
    // ReadField's characters, as a view into the text.
    QStringView readFieldView(QChar delimiter);

    // The frame's single-precision number, appended to `out`.
    void appendFixed(TextBuilder &out, QChar delimiter, int decimals);

    QString m_text;
    QString m_lastTag;
    QString m_ownValue;
    QString *m_value = &m_ownValue;
    int m_cursor = 1;
};

inline constexpr QChar kFieldSeparator = QLatin1Char(';');
inline constexpr QChar kRecordEnd = QLatin1Char('\r');

// "0", "%d B", "%1.1f KB", "%1.1f MB".
QString FormatByteCount(qint64 bytes);
// The same characters, for a text put together without an allocation.
TextBuilder byteCountText(qint64 bytes);
