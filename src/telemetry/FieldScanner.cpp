/*
 * Splits one received text into fields for the telemetry decoders and parses the terminal's
 * integer syntax. FieldScanner keeps a 1-based cursor: FindTag or takeTagAt places it just after a
 * tag, and each read takes the characters up to a delimiter and moves the cursor past it. Integer
 * reads go through parseTerminalInt, and the fixed reads reinterpret the low 32 bits as a
 * single-precision number. The value methods copy a result into one reusable buffer, either the
 * scanner's own or the caller's, so each returned reference holds only until the next value.
 */
#include "FieldScanner.h"

#include "core/LocaleFormat.h"
#include "core/TextBuilder.h"

#include <cstring>
#include <limits>
#include <type_traits>

ConversionError::ConversionError(const QString &field)
    : std::runtime_error("field is not an integer"), m_field(field)
{
}

namespace {

// Letters count only in base 16. For example, 'a' in base 10 yields 10, which is not below the
// base, so the result is -1.
int digitValue(QChar ch, int base)
{
    const char16_t c = ch.unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9')
        digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
        digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        digit = c - u'A' + 10;
    return digit < base ? digit : -1;
}

template <typename T>
bool parseTerminalInt(QStringView text, T &value)
{
    using Magnitude = std::make_unsigned_t<T>;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    // The sign comes before any hex prefix, so "-$10" gives -16.
    if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // "$", "x" and "X" take one character and "0x" takes two. A lone "0" at the end stays decimal
    // because of the i + 1 < size check.
    if (i < size && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < size && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Text that ends after the blanks, the sign or the prefix fails, as "-" or "0x" do.
    if (i == size)
        return false;

    // The magnitude may reach |min|, one more than max.
    const Magnitude limit = Magnitude(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    // magnitude * base + digit stays within limit exactly when magnitude is
    // below limit / base, or equal to it with digit at most limit % base:
    // two divisions for the field instead of one per digit.
    const Magnitude limitQuotient = limit / Magnitude(base);
    // For qint32 in base 10, a negative number has limit 2147483648, quotient 214748364 and rest
    // 8, so "-2147483648" parses. A positive one has rest 7, so "2147483648" fails.
    const Magnitude limitRest = limit % Magnitude(base);
    Magnitude magnitude = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
        if (magnitude > limitQuotient || (magnitude == limitQuotient && Magnitude(digit) > limitRest))
            return false;
        magnitude = magnitude * Magnitude(base) + Magnitude(digit);
    }
    // Negating in unsigned arithmetic turns a magnitude of |min| into min without signed overflow.
    value = negative ? static_cast<T>(Magnitude(0) - magnitude) : static_cast<T>(magnitude);
    return true;
}

} // namespace

bool parseTerminalInt32(QStringView text, qint32 &value)
{
    return parseTerminalInt(text, value);
}

bool parseTerminalInt64(QStringView text, qint64 &value)
{
    return parseTerminalInt(text, value);
}

TextBuilder byteCountText(qint64 bytes)
{
    TextBuilder text;
    // A size of zero or less shows as "0". Up to 10239 bytes shows whole bytes, and 10240 shows as
    // 10.0 KB.
    if (bytes <= 0) {
        text << u'0';
    } else if (bytes < 10240) {
        text << bytes << QLatin1String(" B");
    } else if (bytes < 1048576) {
        LocaleFormat::appendRatio(text, bytes, 1024, 1);
        text << QLatin1String(" KB");
    } else {
        LocaleFormat::appendRatio(text, bytes, 1048576, 1);
        text << QLatin1String(" MB");
    }
    return text;
}

QString FormatByteCount(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0");
    return byteCountText(bytes).toString();
}

FieldScanner::FieldScanner(const QString &text) : m_text(text) {}

FieldScanner::FieldScanner(QString &&text) : m_text(std::move(text)) {}

// Values go to the caller's buffer here; the other constructors leave m_value on m_ownValue.
FieldScanner::FieldScanner(const QString &text, QString &valueBuffer) : m_text(text), m_value(&valueBuffer) {}

const QString &FieldScanner::value(QStringView text)
{
    QString &buffer = *m_value;
    // The view must lie outside the buffer that is about to be overwritten.
    Q_ASSERT(text.isEmpty() || text.data() < buffer.constData()
             || text.data() >= buffer.constData() + buffer.size());
    assignReusing(buffer, text);
    return buffer;
}

QChar FieldScanner::at(int position) const
{
    // Position 0, a negative position or one past the end gives a null QChar.
    if (position < 1 || position > m_text.size())
        return QChar();
    return m_text.at(position - 1);
}

bool FieldScanner::foundAt(qsizetype index, qsizetype tagLength)
{
    if (index < 0)
        return false;
    // The cursor is 1-based. A tag of length 4 at 0-based index 3 leaves the cursor at 8, the
    // first character after it.
    m_cursor = int(index + tagLength) + 1;
    m_lastTag = m_text.mid(index, tagLength);
    return true;
}

bool FieldScanner::FindTag(QStringView tag)
{
    if (tag.isEmpty())
        return false;
    return foundAt(m_text.indexOf(tag), tag.size());
}

bool FieldScanner::FindTag(QLatin1String tag)
{
    if (tag.isEmpty())
        return false;
    return foundAt(m_text.indexOf(tag), tag.size());
}

void FieldScanner::takeTagAt(qsizetype index, const QString &tag)
{
    m_cursor = int(index + tag.size()) + 1;
    m_lastTag = tag;
}

QStringView FieldScanner::readFieldView(QChar delimiter)
{
    const int length = int(m_text.size());
    // A cursor below 1 reads from the start.
    const int start = qMax(m_cursor, 1);
    if (start > length) {
        m_cursor = length + 1;
        return QStringView();
    }
    // Fields are a few characters: a plain loop, without the set-up of a
    // vectorised search, finds most delimiters; a long field goes on with one.
    const auto *chars = reinterpret_cast<const char16_t *>(m_text.constData());
    const char16_t wanted = delimiter.unicode();
    // The plain loop looks at no more than 32 characters from the start.
    const qsizetype plainEnd = qMin<qsizetype>(length, qsizetype(start - 1) + 32);
    qsizetype found = start - 1;
    while (found < plainEnd && chars[found] != wanted)
        ++found;
    if (found == plainEnd)
        found = plainEnd < length ? m_text.indexOf(delimiter, plainEnd) : -1;
    if (found >= 0) {
        // In "12;34\n", a read from 1 finds ';' at index 2, gives "12" and sets the cursor to 4.
        // The next read finds no ';' and gives "34" without the line feed.
        m_cursor = int(found) + 2;
        return QStringView(m_text).mid(start - 1, found - (start - 1));
    }
    // No delimiter: up to, not including, the text's last character (in a
    // frame, the line feed).
    m_cursor = length + 1;
    return QStringView(m_text).mid(start - 1, length - start);
}

QString FieldScanner::ReadField(QChar delimiter)
{
    return readFieldView(delimiter).toString();
}

qint32 FieldScanner::ReadIntField(QChar delimiter)
{
    qint32 value = 0;
    // An unparsable field yields 0, the same as a field of "0".
    if (!parseTerminalInt32(readFieldView(delimiter), value))
        return 0;
    return value;
}

void FieldScanner::appendFixed(TextBuilder &out, QChar delimiter, int decimals)
{
    const QStringView field = readFieldView(delimiter);
    qint64 wide = 0;
    // The cursor has already moved past the bad field when this throws.
    if (!parseTerminalInt64(field, wide))
        throw ConversionError(field.toString());
    // The low 32 bits are the number's bit pattern, not its value.
    const auto pattern = quint32(quint64(wide) & 0xFFFFFFFFu);
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    LocaleFormat::appendSingle(out, value, decimals);
}

QString FieldScanner::ReadFixedField(QChar delimiter, int decimals)
{
    TextBuilder text;
    appendFixed(text, delimiter, decimals);
    return text.toString();
}

const QString &FieldScanner::ReadFixedValue(QChar delimiter, int decimals)
{
    TextBuilder text;
    appendFixed(text, delimiter, decimals);
    // The returned reference is valid only until the next value.
    return value(text);
}
