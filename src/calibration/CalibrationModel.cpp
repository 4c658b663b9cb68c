/*
 * Widget-free helpers for the calibration page. They build a source name from a decoder's index
 * and kind, map a source name to the dashboard control that shows it, format times with the
 * locale's separator, and keep a sorted, case-insensitive list of sources along with the list a
 * selector offers. RowTable keeps every row ever added with a shown flag: hiding never removes a
 * row, so indexes stay stable, while the numbers the user sees count only the shown rows.
 */
#include "calibration/CalibrationModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace CalibrationModel {

namespace {

struct Kind
{
    // Compared with the first character of the kind string the decoders pass.
    QChar code;
    // Placed before the index; the word goes after it.
    const char *prefix;
    const char *word; // UTF-8
};

// The four kinds the decoders feed; see sourceName().
const Kind kKinds[] = {
    {QLatin1Char('A'), "IN", " (аналоговый)"},
    {QLatin1Char('F'), "IN", " (частотный)"},
    {QLatin1Char('Y'), "LLS", " (уровень)"},
    {QLatin1Char('Z'), "LLS", " (частота)"},
};

// First seven characters of a source name -> the dashboard control showing
// it. An input has one control for both of its kinds.
struct ControlFor
{
    const char *head; // UTF-8
    const char *control;
};

const ControlFor kControls[] = {
    {"IN0 (ан", "LL_I0"},   {"IN0 (ча", "LL_I0"},   {"IN1 (ан", "LL_I1"},   {"IN1 (ча", "LL_I1"},
    {"IN2 (ан", "LL_I2"},   {"IN2 (ча", "LL_I2"},   {"IN3 (ан", "LL_I3"},   {"IN3 (ча", "LL_I3"},
    {"IN4 (ан", "LL_I4"},   {"IN4 (ча", "LL_I4"},   {"IN5 (ан", "LL_I5"},   {"IN5 (ча", "LL_I5"},
    {"IN6 (ан", "LL_I6"},   {"IN6 (ча", "LL_I6"},   {"IN7 (ан", "LL_I7"},   {"IN7 (ча", "LL_I7"},
    {"LLS0 (у", "LL_LS0Y"}, {"LLS0 (ч", "LL_LS0Z"}, {"LLS1 (у", "LL_LS1Y"}, {"LLS1 (ч", "LL_LS1Z"},
    {"LLS2 (у", "LL_LS2Y"}, {"LLS2 (ч", "LL_LS2Z"}, {"LLS3 (у", "LL_LS3Y"}, {"LLS3 (ч", "LL_LS3Z"},
    {"LLS4 (у", "LL_LS4Y"}, {"LLS4 (ч", "LL_LS4Z"}, {"LLS5 (у", "LL_LS5Y"}, {"LLS5 (ч", "LL_LS5Z"},
};

// Seven characters are enough to tell an input's kinds apart, as the table's heads show.
constexpr int kHeadLength = 7;

// The character that follows the hours in the locale's time format.
QChar timeSeparator()
{
    // The first character after the hour letters that is not a quote, letter or space is taken as
    // the separator: "HH:mm" gives ':' and "H.mm" gives '.'. A format with no hour, or with a
    // blank or letter after it, falls back to ':'.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    bool inHours = false;
    for (const QChar c : format) {
        const bool hour = c == QLatin1Char('h') || c == QLatin1Char('H');
        if (hour) {
            inHours = true;
            continue;
        }
        if (!inHours)
            continue;
        if (c != QLatin1Char('\'') && !c.isLetter() && !c.isSpace())
            return c;
        break;
    }
    return QLatin1Char(':');
}

QString twoDigits(int n)
{
    // Zero-padded to two digits: 7 gives "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString sourceName(const QString &index, const QString &kind)
{
    // An empty kind has no first character to match.
    if (kind.isEmpty())
        return QString();
    // Only the kind's first character counts: index "2" with a kind starting with 'Y' gives "LLS2
    // (уровень)".
    for (const Kind &k : kKinds) {
        if (kind.front() == k.code)
            return QLatin1String(k.prefix) + index + QString::fromUtf8(k.word);
    }
    // An unknown kind gives an empty name, which SendTarDat drops.
    return QString();
}

QString dashboardControlFor(const QString &name)
{
    const QString head = name.left(kHeadLength);
    // A name shorter than seven characters cannot match any head.
    if (head.size() < kHeadLength)
        return QString();
    for (const ControlFor &entry : kControls) {
        // The whole seven-character head must match exactly, case included.
        if (head == QString::fromUtf8(entry.head))
            return QLatin1String(entry.control);
    }
    return QString();
}

QString timeText(const QTime &time)
{
    const QChar separator = timeSeparator();
    // Always two-digit 24-hour fields, whatever the locale's hour style: 9:05:03 becomes
    // "09:05:03" with the locale's separator.
    return twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator
        + twoDigits(time.second());
}

bool SourceList::add(const QString &name)
{
    // A name already present, ignoring case, is rejected with false, and the list is left
    // unchanged.
    for (const QString &present : std::as_const(m_names)) {
        if (present.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    // upper_bound assumes m_names is already sorted by this same collation; adding only through
    // this method keeps it that way.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // After any equal neighbours, so the list stays stable.
    const auto at = std::upper_bound(m_names.begin(), m_names.end(), name,
                                     [&collator](const QString &a, const QString &b) {
                                         return collator.compare(a, b) < 0;
                                     });
    m_names.insert(at, name);
    return true;
}

QStringList offeredSources(const QStringList &sources, const QStringList &otherSelections)
{
    // "No source" always comes first, so index 0 in a selector means nothing is chosen.
    QStringList offered{noSource()};
    for (const QString &name : sources) {
        // Exact, case-sensitive match: a source another column has selected is not offered here.
        if (!otherSelections.contains(name, Qt::CaseSensitive))
            offered.append(name);
    }
    return offered;
}

int RowTable::add(const QString &time, const QString &value, const QString &level, bool unsettled)
{
    // New rows start shown, and the returned index is the row's position in m_rows, which stays
    // valid because rows are never removed.
    m_rows.append(Row{time, value, level, true, unsettled});
    return int(m_rows.size()) - 1;
}

bool RowTable::hide(int index)
{
    // False for an index out of range or a row already hidden, so hiding a row twice is harmless.
    if (!isShown(index))
        return false;
    m_rows[index].shown = false;
    return true;
}

int RowTable::shownCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.shown; }));
}

bool RowTable::isShown(int index) const
{
    return index >= 0 && index < m_rows.size() && m_rows.at(index).shown;
}

// The 1-based number among the shown rows up to index, or 0 for a hidden or missing row: with rows
// shown, hidden, shown, numberOf(2) is 2. Each call walks every row from the start.
int RowTable::numberOf(int index) const
{
    if (!isShown(index))
        return 0;
    int number = 0;
    for (int i = 0; i <= index; ++i) {
        if (m_rows.at(i).shown)
            ++number;
    }
    return number;
}

QVector<TableRow> RowTable::shownRows() const
{
    QVector<TableRow> rows;
    int number = 0;
    for (const Row &r : m_rows) {
        if (!r.shown)
            continue;
        // Numbered afresh over the shown rows only, so the numbers match numberOf.
        rows.append(TableRow{QString::number(++number), r.time, r.value, r.level, r.unsettled});
    }
    return rows;
}

} // namespace CalibrationModel
