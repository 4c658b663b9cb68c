/*
 * Makes terminal strings usable inside a file name. safePart swaps each refused character for "_".
 * cutToUtf8Bytes trims text to a UTF-8 byte budget without splitting a surrogate pair. fitParts
 * uses that trim to share the bytes left under kMaxNameBytes among several parts, shortest first.
 */
#include "core/FileNameParts.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QChar kReplacement = QLatin1Char('_');

bool isRefused(char32_t c)
{
    switch (c) {
    case U'/': case U'\\': case U'<': case U'>': case U':':
    case U'"': case U'\'': case U'|': case U'?': case U'*':
        return true;
    default:
        break;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:       // C0, DEL, C1
    case QChar::Other_Format:        // soft hyphen, zero-width joiners, direction overrides
    case QChar::Other_Surrogate:     // half of a pair
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Bytes of a code point in UTF-8; a lone surrogate (U+D800..U+DFFF) counts 3, the same as the
// U+FFFD it is written as.
int utf8Length(char32_t c)
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    return 4;
}

} // namespace

namespace FileNameParts {

QString safePart(const QString &text)
{
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QString(text.size(), kReplacement);
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A valid pair is judged as one character and, if refused, becomes a single "_"; a lone
        // half falls through and is refused by its category.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (isRefused(code)) {
                out.append(kReplacement);
            } else {
                out.append(c);
                out.append(text.at(i + 1));
            }
            ++i;
            continue;
        }
        out.append(isRefused(c.unicode()) ? kReplacement : c);
    }
    return out;
}

QString cutToUtf8Bytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate();
        // An unpaired surrogate goes out as U+FFFD, three bytes.
        const int length = pair ? 4 : utf8Length(c.unicode());
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += pair ? 2 : 1;
    }
    return i == n ? text : text.left(i);
}

QStringList fitParts(const QStringList &parts, int fixedBytes)
{
    const int count = int(parts.size());
    std::vector<int> sizes(count);
    for (int i = 0; i < count; ++i)
        sizes[i] = int(qMin<qsizetype>(parts.at(i).toUtf8().size(), kMaxNameBytes + 1));
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Shortest first, ties in input order, so parts under their share pass their unused bytes on
    // to the longer ones.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[a] < sizes[b]; });

    QStringList out = parts;
    int room = qMax(0, kMaxNameBytes - fixedBytes);
    for (int k = 0; k < count; ++k) {
        const int i = order[k];
        // E.g. room 100 and sizes 10, 60, 80: share 33 keeps the 10 (room 90), share 45 cuts 60 to
        // 45 (room 45), share 45 cuts 80.
        const int share = room / (count - k);
        if (sizes[i] > share)
            out[i] = cutToUtf8Bytes(parts.at(i), share);
        // Subtracts the bytes actually kept, which can fall below share when the next character
        // would cross the limit.
        room -= int(out.at(i).toUtf8().size());
    }
    return out;
}

} // namespace FileNameParts
