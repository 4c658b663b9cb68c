#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <string>

// A short text put together on the stack and made a QString with a single
// allocation. The decoders' values are a few dozen characters built from a
// number or two and some fixed text; QString::number and `+` would allocate
// for each part.
class TextBuilder
{
public:
    TextBuilder &operator<<(QStringView text)
    {
        m_chars.append(reinterpret_cast<const char16_t *>(text.data()), text.size());
        return *this;
    }
    TextBuilder &operator<<(QLatin1String text)
    {
        for (const char c : text)
            m_chars.append(char16_t(static_cast<unsigned char>(c)));
        return *this;
    }
    TextBuilder &operator<<(QChar c)
    {
        m_chars.append(c.unicode());
        return *this;
    }
    TextBuilder &operator<<(char16_t c)
    {
        m_chars.append(c);
        return *this;
    }
    // The number in ASCII digits, a '-' before a negative one: what
    // QString::number gives.
    TextBuilder &operator<<(qint64 value)
    {
        const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
        if (value < 0)
            m_chars.append(u'-');
        return appendPadded(magnitude, 1);
    }
    TextBuilder &operator<<(int value) { return *this << qint64(value); }
    // A char would pass for a number: say QLatin1Char or char16_t.
    TextBuilder &operator<<(char) = delete;

    // At least `width` digits, zeros in front.
    TextBuilder &appendPadded(quint64 value, int width)
    {
        char16_t digits[20];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int i = count; i < width; ++i)
            m_chars.append(u'0');
        while (count > 0)
            m_chars.append(digits[--count]);
        return *this;
    }

    qsizetype size() const { return m_chars.size(); }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }
    QString toString() const
    {
        return QString(reinterpret_cast<const QChar *>(m_chars.constData()), m_chars.size());
    }

private:
    QVarLengthArray<char16_t, 64> m_chars;
};

// `to` holds the characters of `text` afterwards. While nobody shares `to`'s
// buffer and it is large enough, they are copied into it: no allocation, and
// none of resize()'s general work. Otherwise `to` gets a buffer of its own
// and leaves the shared one to its other owners. `text` must not lie in `to`.
inline void assignReusing(QString &to, QStringView text)
{
    // Room for a value's usual length at once, so that a text growing by a
    // digit (a byte count passing 99.9 KB) does not allocate again.
    constexpr qsizetype kFirstCapacity = 32;
    const qsizetype size = text.size();
    if (!to.isDetached() || to.capacity() < size)
        to = QString(std::max(size, kFirstCapacity), Qt::Uninitialized); // its size is set below
    QString::DataPointer &chars = to.data_ptr();
    if (size > 0)
        std::memcpy(chars.data(), text.data(), size_t(size) * sizeof(char16_t));
    chars.size = size;
    chars.data()[size] = u'\0'; // QString keeps room for its terminator
}

// A QString over text that lives as long as the program (a literal in a
// table): neither allocated nor reference-counted when it is passed on.
inline QString staticText(const char16_t *text)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(text), qsizetype(std::char_traits<char16_t>::length(text)));
}

// QString::number's text, with one allocation.
inline QString numberText(qint64 value)
{
    return (TextBuilder() << value).toString();
}
