#include "Cp1251.h"

#include <array>
#include <cstring>

namespace {

// Bytes 0x80..0xFF of Windows-1251. 0x98 is unassigned in the code page; it
// maps to U+0098 so that every byte survives the round trip.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// Every character of the code page is below U+2123 (the trade mark sign):
// a table indexed by the character, '?' for those outside the code page.
constexpr char16_t kReverseTableSize = 0x2123;

const std::array<char, kReverseTableSize> &reverseTable()
{
    static const std::array<char, kReverseTableSize> table = [] {
        std::array<char, kReverseTableSize> result;
        result.fill('?');
        for (int i = 0; i < 0x80; ++i)
            result[size_t(i)] = char(i);
        for (int i = 0; i < 128; ++i)
            result[kHighHalf[i]] = char(0x80 + i);
        return result;
    }();
    return table;
}

} // namespace

namespace Cp1251 {

void toUnicode(const char *data, qsizetype size, char16_t *wide)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    // A frame is mostly plain ASCII: widen it in one simple loop. Whether it
    // is, eight bytes are asked at a time.
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        any |= word;
    }
    for (; i < size; ++i)
        any |= bytes[i];
    if ((any & 0x8080808080808080ull) == 0) {
        for (qsizetype i = 0; i < size; ++i)
            wide[i] = bytes[i];
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        wide[i] = byte < 0x80 ? char16_t(byte) : kHighHalf[byte - 0x80];
    }
}

QString toUnicode(const char *data, qsizetype size)
{
    if (!data || size <= 0)
        return QString();
    QString text(size, Qt::Uninitialized);
    toUnicode(data, size, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

void toUnicode(const char *data, qsizetype size, QString &text)
{
    if (!data || size <= 0) {
        text.clear();
        return;
    }
    // Someone keeps the last text (the window's log): it stays theirs, and
    // this one gets a buffer of its own.
    if (!text.isDetached() || text.capacity() < size)
        text = QString(size, Qt::Uninitialized);
    QString::DataPointer &chars = text.data_ptr();
    toUnicode(data, size, chars.data());
    chars.size = size;
    chars.data()[size] = u'\0'; // QString keeps room for its terminator
}

QByteArray fromUnicode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    fromUnicode(text, bytes.data());
    return bytes;
}

void fromUnicode(QStringView text, char *out)
{
    const qsizetype size = text.size();
    const char16_t *in = text.utf16();
    // Most text (every log line of a frame without Cyrillic) is plain
    // ASCII: two simple loops the compiler can vectorise.
    char16_t any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= in[i];
    if (any < 0x80) {
        for (qsizetype i = 0; i < size; ++i)
            out[i] = char(in[i]);
        return;
    }
    const std::array<char, kReverseTableSize> &table = reverseTable();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i];
        out[i] = unit < kReverseTableSize ? table[unit] : '?';
    }
}

} // namespace Cp1251
