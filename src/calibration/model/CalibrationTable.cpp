/*
 * Reads and writes calibration tables of reading/level pairs in six layouts: the fixed-width TXT
 * table, CSV, "X Y" lines, XML points, JSON in/out pairs and JSON segments. read rejects empty and
 * binary input, decodes UTF-8 or Windows-1251, picks a layout from the text and hands the lines to
 * one reader, which fills a Table and per-line findings; the result is ok only when some row has a
 * numeric reading and level. Numbers stay canonical decimal text and go through the digit-string
 * Decimal arithmetic, so segments written by write come back as the same points. check turns rows
 * into points and reports non-numbers, reading order, level rise and portion sizes, sorted by row.
 */
#include "calibration/model/CalibrationTable.h"

#include "calibration/model/CalibrationExport.h"
#include "core/Cp1251.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>

namespace CalibrationTable {

namespace {

// ---------------------------------------------------------------------------
// Exact decimals: the segments' a and b, and Y = a*x + b read back, are
// worked out digit by digit, so a point written as segments comes back as
// the very text it was. Magnitudes are digit strings without leading zeros
// ("0" for zero); value = digits * 10^-scale.
struct Decimal
{
    bool negative = false;
    QByteArray digits = "0";
    // Example: -0.05 is negative, digits "5", scale 2; 12.5 is digits "125", scale 1.
    int scale = 0;
};

// Always keeps at least one digit: "000" gives "0", "007" gives "7".
QByteArray trimLeadingZeros(QByteArray digits)
{
    int i = 0;
    while (i + 1 < digits.size() && digits.at(i) == '0')
        ++i;
    return digits.mid(i);
}

bool isZero(const Decimal &d)
{
    return d.digits == "0";
}

// Expects the form canonicalNumber and toText produce (only '-' as sign, '.' as point); other
// characters are not checked. Example: "-12.50" gives negative, digits "1250", scale 2.
Decimal fromCanonical(const QString &text)
{
    Decimal d;
    QByteArray t = text.toLatin1();
    if (t.startsWith('-')) {
        d.negative = true;
        t.remove(0, 1);
    }
    const int point = int(t.indexOf('.'));
    if (point >= 0) {
        d.scale = int(t.size()) - point - 1;
        t.remove(point, 1);
    }
    d.digits = trimLeadingZeros(t.isEmpty() ? QByteArray("0") : t);
    if (isZero(d))
        d.negative = false;
    return d;
}

// Drops trailing zeros of the fraction, then pads with zeros so the point has a digit before it:
// digits "5", scale 2 becomes "005" and then "0.05"; digits "1250", scale 2 becomes "12.5".
QString toText(const Decimal &d)
{
    QByteArray digits = d.digits;
    int scale = d.scale;
    while (scale > 0 && digits.endsWith('0') && digits.size() > 1) {
        digits.chop(1);
        --scale;
    }
    // A zero that still has a scale is written as "0", never as "0.0", and never with a minus.
    if (scale > 0 && digits == "0")
        scale = 0;
    if (digits.size() <= scale)
        digits.prepend(QByteArray(scale - int(digits.size()) + 1, '0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, '.');
    QString text = QString::fromLatin1(digits);
    if (d.negative && digits != "0")
        text.prepend(QLatin1Char('-'));
    return text;
}

// Aligns a magnitude to a larger scale by appending zeros: 1.5 (digits "15", scale 1) at scale 3
// gives "1500"; callers pass the larger of the two scales.
QByteArray withScale(const Decimal &d, int scale)
{
    return trimLeadingZeros(d.digits + QByteArray(scale - d.scale, '0'));
}

// Both magnitudes have no leading zeros, so the longer is the larger; equal lengths compare digit
// by digit as bytes.
int compareMagnitude(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (a == b ? 0 : 1);
}

// Schoolbook addition from the last digit; the loop runs on while a carry remains, so "95" + "7"
// gives "102".
QByteArray addMagnitude(const QByteArray &a, const QByteArray &b)
{
    QByteArray out;
    int carry = 0;
    for (int i = int(a.size()) - 1, j = int(b.size()) - 1; i >= 0 || j >= 0 || carry; --i, --j) {
        const int sum = (i >= 0 ? a.at(i) - '0' : 0) + (j >= 0 ? b.at(j) - '0' : 0) + carry;
        out.prepend(char('0' + sum % 10));
        carry = sum / 10;
    }
    return trimLeadingZeros(out);
}

// a - b for a >= b.
QByteArray subtractMagnitude(const QByteArray &a, const QByteArray &b)
{
    QByteArray out;
    int borrow = 0;
    // Walks a's digits from the right; a borrowed step adds ten back: "100" - "1" gives "099",
    // trimmed to "99".
    for (int i = int(a.size()) - 1, j = int(b.size()) - 1; i >= 0; --i, --j) {
        int diff = (a.at(i) - '0') - (j >= 0 ? b.at(j) - '0' : 0) - borrow;
        borrow = diff < 0 ? 1 : 0;
        out.prepend(char('0' + diff + 10 * borrow));
    }
    return trimLeadingZeros(out);
}

// Same signs add magnitudes; different signs subtract the smaller magnitude from the larger and
// take the larger's sign. Example: 1.5 + -2.25 aligns to "150" and "225" at scale 2 and gives
// -0.75.
Decimal add(const Decimal &a, const Decimal &b)
{
    const int scale = qMax(a.scale, b.scale);
    const QByteArray x = withScale(a, scale);
    const QByteArray y = withScale(b, scale);
    Decimal r;
    r.scale = scale;
    if (a.negative == b.negative) {
        r.digits = addMagnitude(x, y);
        r.negative = a.negative;
    } else if (compareMagnitude(x, y) >= 0) {
        r.digits = subtractMagnitude(x, y);
        r.negative = a.negative;
    } else {
        r.digits = subtractMagnitude(y, x);
        r.negative = b.negative;
    }
    if (isZero(r))
        r.negative = false;
    return r;
}

Decimal negated(Decimal d)
{
    if (!isZero(d))
        d.negative = !d.negative;
    return d;
}

// Long multiplication: digit products are summed into columns i + j + 1, then carries move
// leftwards; a product of n- and m-digit numbers fits n + m digits, so column 0 ends as one digit.
// Example: 1.2 * 0.5 is "12" * "5" = "060" at scale 2, that is 0.6.
Decimal multiply(const Decimal &a, const Decimal &b)
{
    QVector<int> sum(a.digits.size() + b.digits.size(), 0);
    for (int i = int(a.digits.size()) - 1; i >= 0; --i)
        for (int j = int(b.digits.size()) - 1; j >= 0; --j)
            sum[i + j + 1] += (a.digits.at(i) - '0') * (b.digits.at(j) - '0');
    for (int k = int(sum.size()) - 1; k > 0; --k) {
        sum[k - 1] += sum[k] / 10;
        sum[k] %= 10;
    }
    QByteArray digits;
    for (int v : sum)
        digits.append(char('0' + v));
    Decimal r;
    r.digits = trimLeadingZeros(digits);
    r.scale = a.scale + b.scale;
    r.negative = !isZero(r) && a.negative != b.negative;
    return r;
}

// a / b to `significant` digits (cut, not rounded); b is not zero.
Decimal divide(const Decimal &a, const Decimal &b, int significant = 15)
{
    // Both operands are brought to one scale, so the ratio of their digit strings equals the ratio
    // of their values and the quotient's scale is just the count of fraction digits.
    const int scale = qMax(a.scale, b.scale);
    const QByteArray numerator = withScale(a, scale);
    const QByteArray divisor = withScale(b, scale);
    QByteArray quotient;
    QByteArray remainder = "0";
    int fraction = 0;
    int shown = 0;
    int position = 0;
    constexpr int kMostFractionDigits = 40;
    while (true) {
        // The numerator's digits are brought down first; after them a zero is brought down for
        // each fraction digit, and the integer part is always taken in full before any limit
        // applies.
        const bool integerPart = position < numerator.size();
        // Stops when the division comes out even, when 15 significant digits are there, or after
        // 40 fraction digits: 1/3 ends as 0.333333333333333 with fifteen threes.
        if (!integerPart && (remainder == "0" || shown >= significant || fraction >= kMostFractionDigits))
            break;
        remainder = trimLeadingZeros(remainder + (integerPart ? numerator.mid(position, 1) : QByteArray("0")));
        int digit = 0;
        while (compareMagnitude(remainder, divisor) >= 0) {
            remainder = subtractMagnitude(remainder, divisor);
            ++digit;
        }
        quotient.append(char('0' + digit));
        if (!integerPart)
            ++fraction;
        // Leading zero digits of the quotient do not count as significant.
        if (shown > 0 || digit > 0)
            ++shown;
        ++position;
    }
    Decimal r;
    r.digits = trimLeadingZeros(quotient.isEmpty() ? QByteArray("0") : quotient);
    r.scale = fraction;
    r.negative = !isZero(r) && a.negative != b.negative;
    return r;
}

int compare(const Decimal &a, const Decimal &b)
{
    // The sign of a - b; Decimal has no other ordering.
    const Decimal d = add(a, negated(b));
    if (isZero(d))
        return 0;
    return d.negative ? -1 : 1;
}

// ---------------------------------------------------------------------------
// A small JSON reader that keeps numbers as the text they were written as.
struct JsonValue
{
    // text holds a number's exact written text, a string's unescaped content, or the literal word
    // for true, false and null.
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    QString text;
    QVector<JsonValue> items;
    QVector<QPair<QString, JsonValue>> members;

    // Linear search in written order; with a repeated key the first member wins.
    const JsonValue *member(const QString &key) const
    {
        for (const auto &m : members)
            if (m.first == key)
                return &m.second;
        return nullptr;
    }
};

// Recursive-descent reader over the whole text with one cursor, m_pos, shared by all the parse
// methods.
class JsonParser
{
public:
    explicit JsonParser(const QString &text) : m_text(text) {}

    // The text must be exactly one value with only blanks after it; the error names the 1-based
    // character where reading stopped.
    bool parse(JsonValue *value, QString *error)
    {
        if (!parseValue(value, 0) || (skipBlanks(), m_pos != m_text.size())) {
            *error = QStringLiteral("ошибка JSON около символа %1").arg(m_pos + 1);
            return false;
        }
        return true;
    }

private:
    // Nesting deeper than 64 levels fails the parse rather than recursing further.
    static constexpr int kDeepest = 64;

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool parseValue(JsonValue *value, int depth)
    {
        if (depth > kDeepest)
            return false;
        skipBlanks();
        if (m_pos >= m_text.size())
            return false;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('{'))
            return parseObject(value, depth);
        if (c == QLatin1Char('['))
            return parseArray(value, depth);
        if (c == QLatin1Char('"')) {
            value->type = JsonValue::String;
            return parseString(&value->text);
        }
        // Literals are matched by their start, so the word is taken and whatever follows it must
        // still be a comma, bracket or the end.
        for (const char *word : {"true", "false", "null"}) {
            const QLatin1String w(word);
            if (QStringView(m_text).mid(m_pos).startsWith(w)) {
                m_pos += int(w.size());
                value->type = *word == 'n' ? JsonValue::Null : JsonValue::Bool;
                value->text = w;
                return true;
            }
        }
        // Any run of digits and "+-.eE" is taken as number text without checking its form;
        // canonicalNumber later rejects exponents and stray signs, so such values count as not
        // numbers.
        const int start = m_pos;
        while (m_pos < m_text.size()
               && (m_text.at(m_pos).isDigit() || QStringLiteral("+-.eE").contains(m_text.at(m_pos))))
            ++m_pos;
        if (m_pos == start)
            return false;
        value->type = JsonValue::Number;
        value->text = m_text.mid(start, m_pos - start);
        return true;
    }

    // Called with the cursor on the opening quote; leaves it after the closing one, and fails on a
    // string that never closes.
    bool parseString(QString *out)
    {
        ++m_pos; // the opening quote
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return true;
            if (c != QLatin1Char('\\')) {
                out->append(c);
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n': out->append(QLatin1Char('\n')); break;
            case 't': out->append(QLatin1Char('\t')); break;
            case 'r': out->append(QLatin1Char('\r')); break;
            case 'b': out->append(QLatin1Char('\b')); break;
            case 'f': out->append(QLatin1Char('\f')); break;
            case 'u': {
                bool ok = false;
                // Four hex digits make one UTF-16 unit; a surrogate pair written as two escapes is
                // appended as two units in order.
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                // The length check is needed because toUInt also accepts fewer than four digits at
                // the end of the text.
                if (!ok || m_pos + 4 > m_text.size())
                    return false;
                out->append(QChar(char16_t(code)));
                m_pos += 4;
                break;
            }
            default: out->append(e); break;
            }
        }
        return false;
    }

    bool parseArray(JsonValue *value, int depth)
    {
        value->type = JsonValue::Array;
        ++m_pos;
        skipBlanks();
        // An empty array is the only case where ']' may follow '['; a trailing comma fails because
        // ']' is not a value.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(']')) {
            ++m_pos;
            return true;
        }
        while (true) {
            JsonValue item;
            if (!parseValue(&item, depth + 1))
                return false;
            value->items.append(item);
            skipBlanks();
            if (m_pos >= m_text.size())
                return false;
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char(']'))
                return true;
            if (c != QLatin1Char(','))
                return false;
        }
    }

    bool parseObject(JsonValue *value, int depth)
    {
        value->type = JsonValue::Object;
        ++m_pos;
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('}')) {
            ++m_pos;
            return true;
        }
        while (true) {
            skipBlanks();
            QString key;
            // Keys must be quoted strings; an empty object is handled before the loop as with
            // arrays.
            if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('"') || !parseString(&key))
                return false;
            skipBlanks();
            if (m_pos >= m_text.size() || m_text.at(m_pos++) != QLatin1Char(':'))
                return false;
            JsonValue member;
            if (!parseValue(&member, depth + 1))
                return false;
            value->members.append({key, member});
            skipBlanks();
            if (m_pos >= m_text.size())
                return false;
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('}'))
                return true;
            if (c != QLatin1Char(','))
                return false;
        }
    }

    QString m_text;
    int m_pos = 0;
};

// ---------------------------------------------------------------------------

const QString kSeparator(CalibrationExport::kLineWidth, QLatin1Char('-'));
const QString kUnitPrefix = QStringLiteral("ID устройства:");
const QString kSourcePrefix = QStringLiteral("Датчик:");
const QString kCommentPrefix = QStringLiteral("Комментарии:");

// Drops one blank after the prefix: "Датчик: LLS0" gives "LLS0".
QString afterPrefix(const QString &line, const QString &prefix)
{
    QString rest = line.mid(prefix.size());
    if (rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    return rest;
}

// Text of a file: UTF-8 when it is valid UTF-8 (a byte-order mark dropped),
// else Windows-1251 as the fixed-width table is written.
QString decodeText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // A single decode of the whole body: any invalid UTF-8 sequence sends the entire file to
    // Windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return Cp1251::toUnicode(body);
}

QStringList textLines(const QString &text)
{
    // Lines end at LF, with one trailing CR removed, so both CR LF and LF files split alike.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Trailing blank lines are dropped; leading ones stay, so line numbers in findings still match
    // the file.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

bool looksBinary(const QByteArray &bytes)
{
    int control = 0;
    for (const char c : bytes) {
        const auto b = uchar(c);
        // A NUL byte alone makes the file binary.
        if (b == 0)
            return true;
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n')
            ++control;
    }
    // Otherwise binary when more than one byte in twenty is a control other than tab, CR or LF: 6
    // in 100 bytes is binary, 5 is not.
    return control * 20 > bytes.size();
}

// The words of a trimmed line, split at runs of white space, as a table of
// pairs separates them. One pattern for every line: compiling it per line
// cost a table of some hundred rows tens of milliseconds.
QStringList words(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return line.split(blanks);
}

// The point's number is its position in the table, counting from 1; the time stays empty.
void addPointRow(Table &table, const QString &x, const QString &y)
{
    CalibrationModel::TableRow row;
    row.number = QString::number(table.rows.size() + 1);
    row.value = x;
    row.level = y;
    table.rows.append(row);
}

Finding lineProblem(int line, const QString &what)
{
    return Finding{line, QStringLiteral("unreadable"), QStringLiteral("строка %1 файла: %2").arg(line).arg(what)};
}

void readTxt(const QStringList &lines, ReadResult &result)
{
    // Head lasts until the "№" title row, Title until the next separator, Rows until the separator
    // after that, and everything later is Tail.
    enum class Part { Head, Title, Rows, Tail } part = Part::Head;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // The unit ID and comment lines are taken in any part; a later one replaces an earlier.
        if (line.startsWith(kUnitPrefix)) {
            result.table.unitId = afterPrefix(line, kUnitPrefix);
            continue;
        }
        if (line.startsWith(kCommentPrefix)) {
            result.table.comment = afterPrefix(line, kCommentPrefix);
            continue;
        }
        if (line == kSeparator) {
            if (part == Part::Title)
                part = Part::Rows;
            else if (part == Part::Rows)
                part = Part::Tail;
            continue;
        }
        if (!line.contains(QLatin1Char('|')))
            continue;
        QStringList cells = line.split(QLatin1Char('|'));
        const QString first = cells.first().trimmed();
        // The source line has a single bar after its text, so it splits into exactly two cells.
        if (cells.size() == 2 && first.startsWith(kSourcePrefix)) {
            result.table.source = afterPrefix(first, kSourcePrefix).trimmed();
            continue;
        }
        if (first == QStringLiteral("№")) {
            part = Part::Title;
            continue;
        }
        // Rows are also read in Head, so a table without title or separators still yields rows;
        // rows in Title or Tail are skipped.
        if (part != Part::Rows && part != Part::Head)
            continue;
        // A table row "1|12:00:00|100|5.0|" splits into five cells, the last empty after the
        // closing bar; the number cell is ignored and rows are renumbered.
        if (cells.size() < 5) {
            result.problems << lineProblem(i + 1, QStringLiteral("не строка таблицы"));
            continue;
        }
        CalibrationModel::TableRow row;
        row.number = QString::number(result.table.rows.size() + 1);
        row.time = cells.at(1).trimmed();
        row.value = cells.at(2).trimmed();
        row.level = cells.at(3).trimmed();
        result.table.rows.append(row);
    }
}

// Splits at every separator, then trims each field and unwraps one pair of surrounding quotes,
// turning a doubled quote inside into one.
QStringList csvFields(const QString &line, QChar separator)
{
    QStringList fields = line.split(separator);
    for (QString &f : fields) {
        f = f.trimmed();
        if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
            f = f.mid(1, f.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return fields;
}

// Chosen per line: a semicolon first, then a tab, else a comma, so "1,5;2,0" splits at ';' and
// keeps the decimal commas; with a comma separator "1,5,2" has three fields and is no pair.
QChar csvSeparator(const QString &line)
{
    if (line.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    if (line.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

void readPairs(const QStringList &lines, ReadResult &result, bool csv)
{
    bool headerSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // '#' starts a comment line only in XY files.
        if (line.isEmpty() || (!csv && line.startsWith(QLatin1Char('#'))))
            continue;
        const QStringList fields = csv ? csvFields(line, csvSeparator(line))
                                       : words(line);
        const bool pair = fields.size() == 2;
        const QString x = pair ? canonicalNumber(fields.at(0)) : QString();
        const QString y = pair ? canonicalNumber(fields.at(1)) : QString();
        if (!x.isEmpty() && !y.isEmpty()) {
            // The row keeps the trimmed text as written, not its canonical form, so points()
            // canonicalizes it later.
            addPointRow(result.table, fields.at(0).trimmed(), fields.at(1).trimmed());
            continue;
        }
        // The CSV's first line names its columns.
        if (csv && !headerSeen && result.table.rows.isEmpty()) {
            headerSeen = true;
            continue;
        }
        result.problems << lineProblem(i + 1, pair ? QStringLiteral("«%1» — не пара чисел").arg(line)
                                                   : QStringLiteral("«%1» — не два поля").arg(line));
    }
}

// The first start element is the root and gives the table's names; "point" elements at any depth
// after it give rows.
void readXml(const QByteArray &bytes, ReadResult &result)
{
    QXmlStreamReader xml(bytes);
    bool root = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (!root) {
            root = true;
            result.table.unitId = a.value(QStringLiteral("unitId")).toString();
            result.table.source = a.value(QStringLiteral("sensor")).toString();
            result.table.comment = a.value(QStringLiteral("comment")).toString();
            continue;
        }
        if (xml.name() != QLatin1String("point"))
            continue;
        const QString x = a.value(QStringLiteral("x")).toString();
        const QString y = a.value(QStringLiteral("y")).toString();
        if (canonicalNumber(x).isEmpty() || canonicalNumber(y).isEmpty()) {
            // The finding carries the XML line number of the point element.
            result.problems << lineProblem(int(xml.lineNumber()), QStringLiteral("точка без чисел x, y"));
            continue;
        }
        addPointRow(result.table, x, y);
    }
    // A parse error is fatal only when no point was read; rows before the error are kept.
    if (xml.hasError() && result.table.rows.isEmpty())
        result.error = QStringLiteral("ошибка XML в строке %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
}

// A number may be written as a JSON number or as a string holding one; a missing member or any
// other type gives an empty text.
QString jsonNumber(const JsonValue *v)
{
    if (!v || (v->type != JsonValue::Number && v->type != JsonValue::String))
        return QString();
    return canonicalNumber(v->text);
}

void readJson(const QString &text, ReadResult &result)
{
    JsonValue root;
    QString error;
    if (!JsonParser(text).parse(&root, &error)) {
        result.error = error;
        return;
    }
    // The bare array, or an object carrying it with the table's names.
    const JsonValue *list = &root;
    // Of several array members the last one is used; names are taken from member text, so a number
    // gives its written text and an array or object gives an empty one.
    if (root.type == JsonValue::Object) {
        for (const auto &m : root.members) {
            if (m.second.type == JsonValue::Array)
                list = &m.second;
            else if (m.first == QLatin1String("unitId"))
                result.table.unitId = m.second.text;
            else if (m.first == QLatin1String("sensor"))
                result.table.source = m.second.text;
            else if (m.first == QLatin1String("comment"))
                result.table.comment = m.second.text;
        }
    }
    if (list->type != JsonValue::Array) {
        result.error = QStringLiteral("JSON без списка точек");
        return;
    }
    // Only the first item decides: when it has an "a" member every item is read as a segment.
    const bool segments = !list->items.isEmpty() && list->items.first().member(QStringLiteral("a"));
    // The layout is set here, so a file read as Json may come back as Segments and the other way
    // round.
    result.layout = segments ? Layout::Segments : Layout::Json;
    for (int i = 0; i < list->items.size(); ++i) {
        const JsonValue &item = list->items.at(i);
        const QString where = QStringLiteral("элемент %1").arg(i + 1);
        if (segments) {
            const QString x = jsonNumber(item.member(QStringLiteral("x")));
            const QString a = jsonNumber(item.member(QStringLiteral("a")));
            const QString b = jsonNumber(item.member(QStringLiteral("b")));
            if (x.isEmpty() || a.isEmpty() || b.isEmpty()) {
                // The finding's row is the element's 1-based position in the list, not a file
                // line.
                result.problems << Finding{i + 1, QStringLiteral("unreadable"), where + QStringLiteral(": нет чисел x, a, b")};
                continue;
            }
            // The level is rebuilt exactly as a·x + b: a = 0.5, x = 10, b = 0 gives "5".
            const Decimal y = add(multiply(fromCanonical(a), fromCanonical(x)), fromCanonical(b));
            addPointRow(result.table, x, toText(y));
            continue;
        }
        const QString x = jsonNumber(item.member(QStringLiteral("in")));
        const QString y = jsonNumber(item.member(QStringLiteral("out")));
        if (x.isEmpty() || y.isEmpty()) {
            result.problems << Finding{i + 1, QStringLiteral("unreadable"), where + QStringLiteral(": нет чисел in, out")};
            continue;
        }
        addPointRow(result.table, x, y);
    }
}

bool isTxt(const QStringList &lines)
{
    for (const QString &line : lines) {
        // Any separator line, unit line or line with at least four bars marks the fixed-width
        // table.
        if (line == kSeparator || line.startsWith(kUnitPrefix) || line.count(QLatin1Char('|')) >= 4)
            return true;
    }
    return false;
}

Layout detect(const QString &text, const QStringList &lines)
{
    // The checks run in order: markup, JSON, table markers, then the first line that is neither
    // blank nor a '#' comment decides between CSV and XY; a text with no such line is read as XY.
    const QString start = text.trimmed();
    if (start.startsWith(QLatin1Char('<')))
        return Layout::Xml;
    if (start.startsWith(QLatin1Char('[')) || start.startsWith(QLatin1Char('{')))
        return Layout::Json; // or segments: the reader tells them apart
    if (isTxt(lines))
        return Layout::Txt;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.contains(QLatin1Char(';')))
            return Layout::Csv;
        const QStringList lineWords = words(line);
        // Two words with a numeric first word is XY even with decimal commas: "1,5 2,0" is XY,
        // while "x,y" is one word with a comma and gives CSV.
        if (lineWords.size() == 2 && !canonicalNumber(lineWords.at(0)).isEmpty())
            return Layout::Xy;
        return line.contains(QLatin1Char(',')) ? Layout::Csv : Layout::Xy;
    }
    return Layout::Xy;
}

// Each point gets the slope to the next point and b = y - a·x; the last point keeps the previous
// slope, and a single point has slope 0 and b = y. Example (0,0), (10,5), (20,15) gives a = 0.5, b
// = 0; a = 1, b = -5; a = 1, b = -5. Because b is worked from the slope as cut by divide, a·x + b
// gives each point's own Y exactly.
QString segmentsText(const QVector<Point> &pts)
{
    QStringList items;
    const auto item = [](const QString &x, const Decimal &a, const Decimal &b) {
        return QStringLiteral("{\"x\":%1,\"a\":%2,\"b\":%3}").arg(x, toText(a), toText(b));
    };
    Decimal a;
    for (int i = 0; i < pts.size(); ++i) {
        const Decimal x = fromCanonical(pts.at(i).x);
        const Decimal y = fromCanonical(pts.at(i).y);
        if (i + 1 < pts.size()) {
            const Decimal dx = add(fromCanonical(pts.at(i + 1).x), negated(x));
            const Decimal dy = add(fromCanonical(pts.at(i + 1).y), negated(y));
            // A repeated X has no slope: the segment holds its Y.
            a = isZero(dx) ? Decimal() : divide(dy, dx);
        }
        // b so that a*x + b is this point's Y exactly; the last point closes
        // the last segment with its slope.
        const Decimal b = add(y, negated(multiply(a, x)));
        items << item(pts.at(i).x, a, b);
    }
    return QLatin1Char('[') + items.join(QStringLiteral(",\r\n")) + QStringLiteral("]\r\n");
}

} // namespace

const QVector<LayoutInfo> &layouts()
{
    // The second text of each entry is the name layoutFromName matches; the two JSON layouts share
    // the third.
    static const QVector<LayoutInfo> table = {
        {Layout::Txt, "txt", "txt", "Таблица TXT (*.txt)"},
        {Layout::Csv, "csv", "csv", "CSV: показание;уровень (*.csv)"},
        {Layout::Xml, "xml", "xml", "XML: точки x, y (*.xml)"},
        {Layout::Xy, "xy", "xy", "XY: «X Y» в строке (*.xy *.txt)"},
        {Layout::Json, "json", "json", "JSON: [{\"in\":X,\"out\":Y}] (*.json)"},
        {Layout::Segments, "segments", "json", "Отрезки JSON: [{\"x\",\"a\",\"b\"}] (*.json)"},
    };
    return table;
}

const LayoutInfo &info(Layout layout)
{
    for (const LayoutInfo &i : layouts())
        if (i.layout == layout)
            return i;
    // An unknown layout falls back to the first entry, the TXT table.
    return layouts().first();
}

bool layoutFromName(const QString &name, Layout *layout)
{
    for (const LayoutInfo &i : layouts()) {
        if (name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) {
            *layout = i.layout;
            return true;
        }
    }
    return false;
}

// Accepts an optional sign, digits and one '.' or ',' as the point, and needs at least one digit;
// blanks inside, exponents or a second point give an empty text. Examples: "+007,50" gives "7.5",
// ".5" gives "0.5", "5." gives "5", "-0,0" gives "0".
QString canonicalNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    QString whole;
    QString fraction;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (point ? fraction : whole).append(c);
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
        } else {
            return QString();
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return QString();
    Decimal d;
    d.negative = negative;
    const QByteArray digits = (whole + fraction).toLatin1();
    d.digits = trimLeadingZeros(digits);
    d.scale = int(fraction.size());
    if (isZero(d))
        d.negative = false;
    return toText(d);
}

// A point's row is the row's 1-based position in rows, not its number text; skipped rows name the
// first failing part, a missing or non-numeric reading before the level.
QVector<Point> points(const QVector<CalibrationModel::TableRow> &rows, QVector<Finding> *skipped)
{
    QVector<Point> out;
    for (int i = 0; i < rows.size(); ++i) {
        const QString x = canonicalNumber(rows.at(i).value);
        const QString y = canonicalNumber(rows.at(i).level);
        if (!x.isEmpty() && !y.isEmpty()) {
            out.append(Point{x, y, i + 1});
            continue;
        }
        if (skipped) {
            const QString what = x.isEmpty()
                ? (rows.at(i).value.trimmed().isEmpty() ? QStringLiteral("нет показания")
                                                        : QStringLiteral("показание «%1» не число").arg(rows.at(i).value))
                : QStringLiteral("уровень «%1» не число").arg(rows.at(i).level);
            skipped->append(Finding{i + 1, QStringLiteral("no_number"),
                                    QStringLiteral("строка %1: %2, точки нет").arg(i + 1).arg(what)});
        }
    }
    return out;
}

QByteArray write(const Table &table, Layout layout, const WriteContext &context)
{
    // TXT, CSV and XML go to CalibrationExport; context.now is used only for TXT and
    // context.locale only for CSV.
    if (layout == Layout::Txt)
        return CalibrationExport::fileBytes(
            CalibrationExport::fileLines(table.unitId, table.source, table.rows, table.comment, context.now));
    if (layout == Layout::Csv)
        return CalibrationExport::xyCsvBytes(table.rows, context.locale);
    if (layout == Layout::Xml)
        return CalibrationExport::xyXmlBytes(table.unitId, table.source, table.rows, table.comment);

    // The other layouts write only rows that are points, in canonical text with a decimal point,
    // CR LF line ends, as UTF-8.
    const QVector<Point> pts = points(table.rows);
    QString text;
    if (layout == Layout::Xy) {
        for (const Point &p : pts)
            text += p.x + QLatin1Char(' ') + p.y + QLatin1String("\r\n");
    } else if (layout == Layout::Json) {
        QStringList items;
        for (const Point &p : pts)
            items << QStringLiteral("{\"in\":%1,\"out\":%2}").arg(p.x, p.y);
        text = QLatin1Char('[') + items.join(QStringLiteral(",\r\n")) + QStringLiteral("]\r\n");
    } else {
        text = segmentsText(pts);
    }
    return text.toUtf8();
}

ReadResult read(const QByteArray &bytes)
{
    ReadResult result;
    // Blank bytes or a lone byte-order mark are an empty file; the binary check comes before any
    // decoding.
    if (bytes.trimmed().isEmpty() || bytes == "\xEF\xBB\xBF") {
        result.error = QStringLiteral("пустой файл");
        return result;
    }
    if (looksBinary(bytes)) {
        result.error = QStringLiteral("двоичный файл, не таблица");
        return result;
    }
    const QString text = decodeText(bytes);
    return read(bytes, detect(text, textLines(text)));
}

ReadResult read(const QByteArray &bytes, Layout layout)
{
    ReadResult result;
    result.layout = layout;
    const QString text = decodeText(bytes);
    const QStringList lines = textLines(text);
    switch (layout) {
    case Layout::Txt: readTxt(lines, result); break;
    case Layout::Csv: readPairs(lines, result, true); break;
    case Layout::Xy: readPairs(lines, result, false); break;
    // The XML reader gets the raw bytes, so QXmlStreamReader works out their encoding itself.
    case Layout::Xml: readXml(bytes, result); break;
    case Layout::Json:
    case Layout::Segments: readJson(text, result); break;
    }
    if (!result.error.isEmpty())
        return result;
    QVector<Finding> noPoint;
    // A read is ok only with at least one point; the findings of rows without numbers come after
    // the reader's own.
    if (points(result.table.rows, &noPoint).isEmpty()) {
        result.error = QStringLiteral("нет ни одной строки с числовыми показанием и уровнем");
        return result;
    }
    result.problems += noPoint;
    result.ok = true;
    return result;
}

QString litres(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Three decimals in the user's locale without group separators, then trailing zeros and a bare
    // point are cut: 12.500 gives "12.5", 3.000 gives "3".
    QString text = locale.toString(value, 'f', 3);
    const QChar point = locale.decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

QVector<PortionFinding> portionFindings(const QVector<LevelRow> &levels, double portionLitres)
{
    QVector<PortionFinding> out;
    // A portion that is zero, negative or NaN, or no levels, gives no findings.
    if (!(portionLitres > 0) || levels.isEmpty())
        return out;
    if (levels.size() >= 2) {
        // With n levels the last is expected at first + (n - 1)·portion; the first is flagged
        // above 10 % of that: first 10, five levels, portion 20 gives 90, limit 9, so 10 is
        // flagged.
        const double lastExpected = levels.first().level + (levels.size() - 1) * portionLitres;
        const double limit = 0.1 * lastExpected;
        if (levels.first().level > limit + 1e-9)
            out.append(PortionFinding{levels.first().row, PortionKind::FirstTooHigh, levels.first().level, limit,
                                      QStringLiteral("Первый уровень %1 л больше 10 % от ожидаемого последнего "
                                                     "(%2 л): бак был не пуст?")
                                          .arg(litres(levels.first().level), litres(lastExpected))});
    }
    for (int i = 1; i < levels.size(); ++i) {
        const double added = levels.at(i).level - levels.at(i - 1).level;
        // Each step must be within 20 % of the portion: with 20 l, 16 to 24 l pass; 1e-9 absorbs
        // rounding of the doubles.
        if (std::abs(added - portionLitres) <= 0.2 * portionLitres + 1e-9)
            continue;
        out.append(PortionFinding{levels.at(i).row, PortionKind::Off, added, portionLitres,
                                  QStringLiteral("добавлено %1 л, ожидалось %2 л")
                                      .arg(litres(added), litres(portionLitres))});
    }
    return out;
}

QVector<Finding> readingOrder(const QVector<Point> &pts)
{
    QVector<Finding> out;
    QHash<QString, int> firstRowOf;
    for (int i = 0; i < pts.size(); ++i) {
        const Point &p = pts.at(i);
        // A repeated reading is reported against the first row with the same canonical text, and
        // is not checked for falling.
        if (firstRowOf.contains(p.x)) {
            out.append(Finding{p.row, QStringLiteral("reading_repeats"),
                               QStringLiteral("строка %1: показание %2 повторяет строку %3")
                                   .arg(p.row).arg(p.x).arg(firstRowOf.value(p.x))});
        } else {
            firstRowOf.insert(p.x, p.row);
            // A new reading is compared with the point just before it, even when that point was
            // itself a repeat.
            if (i > 0 && compare(fromCanonical(p.x), fromCanonical(pts.at(i - 1).x)) < 0)
                out.append(Finding{p.row, QStringLiteral("reading_falls"),
                                   QStringLiteral("строка %1: показание %2 меньше, чем в строке %3 (%4)")
                                       .arg(p.row).arg(p.x).arg(pts.at(i - 1).row).arg(pts.at(i - 1).x)});
        }
    }
    return out;
}

QVector<Finding> check(const QVector<CalibrationModel::TableRow> &rows, double portionLitres)
{
    QVector<Finding> out;
    const QVector<Point> pts = points(rows, &out);
    out += readingOrder(pts);
    QVector<LevelRow> levels;
    for (int i = 0; i < pts.size(); ++i) {
        const Point &p = pts.at(i);
        // The level must rise strictly from the previous point; an equal level is reported too.
        if (i > 0 && compare(fromCanonical(p.y), fromCanonical(pts.at(i - 1).y)) <= 0)
            out.append(Finding{p.row, QStringLiteral("level_not_rising"),
                               QStringLiteral("строка %1: уровень %2 не больше, чем в строке %3 (%4)")
                                   .arg(p.row).arg(p.y).arg(pts.at(i - 1).row).arg(pts.at(i - 1).y)});
        levels.append(LevelRow{p.row, p.y.toDouble()});
    }
    for (const PortionFinding &f : portionFindings(levels, portionLitres))
        out.append(Finding{f.row, f.kind == PortionKind::Off ? QStringLiteral("portion") : QStringLiteral("first_portion"),
                           QStringLiteral("строка %1: %2").arg(f.row).arg(f.text)});
    // The stable sort keeps, within one row, the order the checks added them: no number, reading
    // order, level, then portion.
    std::stable_sort(out.begin(), out.end(), [](const Finding &a, const Finding &b) { return a.row < b.row; });
    return out;
}

} // namespace CalibrationTable
