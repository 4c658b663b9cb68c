/*
 * Builds source names from a reading's index and kind through a four-entry kind table, and maps a
 * name back to its dashboard control through a hash of seven-character heads built once from the
 * same table. SourceList keeps each source once, letter case aside, sorted with the user's
 * case-insensitive collation. RowTable only appends and hides rows, so a row's index is permanent
 * and its shown number is found by counting shown rows up to it. timeText formats a time with the
 * separator taken from the locale's short time format.
 */
#include "calibration/model/CalibrationModel.h"

#include "core/Controls.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <iterator>

namespace CalibrationModel {

namespace {

// One kind of reading: code is matched against the first character of a reading's kind, prefix +
// index + word make the source name, and rows bounds the indexes for which controlsByHead makes
// heads.
struct Kind
{
    QChar code;
    const char *prefix;
    const char *word; // UTF-8
    int rows;
    Control (*controlOf)(int row); // the dashboard control showing the source
};

// The four kinds the decoders feed; see sourceName(). An input has one
// control for both of its kinds.
const Kind kKinds[] = {
    {QLatin1Char('A'), "IN", " (аналоговый)", kInputRows, ControlRows::inputValue},
    {QLatin1Char('F'), "IN", " (частотный)", kInputRows, ControlRows::inputValue},
    {QLatin1Char('Y'), "LLS", " (уровень)", kSensorRows, ControlRows::fuelLevel},
    {QLatin1Char('Z'), "LLS", " (частота)", kSensorRows, ControlRows::fuelFrequency},
};

// A source name is known by its first seven characters ("IN2 (ан").
constexpr int kHeadLength = 7;

// Example: kind 'F' with index "3" gives "IN3 (частотный)"; the index text is used as given, not
// checked.
QString nameOf(const Kind &kind, const QString &index)
{
    // Every reading asks for its source's name: the words are decoded once.
    static const std::array<QString, std::size(kKinds)> words = [] {
        std::array<QString, std::size(kKinds)> decoded;
        for (std::size_t k = 0; k < decoded.size(); ++k)
            decoded[k] = QString::fromUtf8(kKinds[k].word);
        return decoded;
    }();
    // The word's slot is found from the kind's position in kKinds, so kind must be an element of
    // kKinds itself, as it is for every caller here that loops over the array by reference.
    const QString &word = words[std::size_t(&kind - kKinds)];
    const QLatin1String prefix(kind.prefix);
    QString name;
    name.reserve(prefix.size() + index.size() + word.size());
    name.append(prefix).append(index).append(word);
    return name;
}

// Every source name's head -> the control showing it, made once.
const QHash<QString, Control> &controlsByHead()
{
    // Two kinds of one input share a control but not a head: "IN2 (ан" and "IN2 (ча" differ in
    // their seventh character, as do "LLS4 (у" and "LLS4 (ч".
    static const QHash<QString, Control> table = [] {
        QHash<QString, Control> heads;
        for (const Kind &kind : kKinds) {
            for (int row = 0; row < kind.rows; ++row)
                heads.insert(nameOf(kind, QString::number(row)).left(kHeadLength), kind.controlOf(row));
        }
        return heads;
    }();
    return table;
}

// The character that follows the hours in the locale's time format.
QChar timeSeparator()
{
    // The hour letters are skipped; the first character after them that is not a quote, letter or
    // blank is the separator, so "HH:mm" gives ':' and "h.mm" gives '.'; a format without hours,
    // or one where a letter, blank or quote follows them, falls back to ':'.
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
    // Pads to two digits with zeros (7 gives "07"); larger numbers are kept whole.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString sourceName(const QString &index, const QString &kind)
{
    // An empty kind has no first character to match, so it names no source.
    if (kind.isEmpty())
        return QString();
    for (const Kind &k : kKinds) {
        if (kind.front() == k.code)
            return nameOf(k, index);
    }
    return QString();
}

QString dashboardControlFor(const QString &name)
{
    const QString head = name.left(kHeadLength);
    // A name shorter than seven characters cannot equal any head and is not looked up.
    if (head.size() < kHeadLength)
        return QString();
    const auto it = controlsByHead().constFind(head);
    return it == controlsByHead().constEnd() ? QString() : controlName(*it);
}

QString timeText(const QTime &time)
{
    const QChar separator = timeSeparator();
    return twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator
        + twoDigits(time.second());
}

// Keeps m_names sorted by the case-insensitive collator; upper_bound below relies on that, and add
// is the only method that inserts.
bool SourceList::add(const QString &name)
{
    // Nearly every reading comes from a source already listed, by the very
    // same name: found without folding letter case.
    if (m_names.contains(name))
        return false;
    // The exact check above misses names differing only in letter case; this scan rejects them
    // too, so "in2 (ан…" is refused when "IN2 (ан…" is listed.
    for (const QString &present : std::as_const(m_names)) {
        if (present.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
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
    // Item 0 is always the no-source entry; a name is dropped only when another selector holds
    // exactly the same text, letter case included.
    QStringList offered{noSource()};
    for (const QString &name : sources) {
        if (!otherSelections.contains(name, Qt::CaseSensitive))
            offered.append(name);
    }
    return offered;
}

int RowTable::add(const QString &time, const QString &value, const QString &level, bool unsettled,
                  const QString &unsettledText)
{
    // New rows are always shown; their index is their position and is never reused, since only
    // clear removes rows.
    m_rows.append(Row{time, value, level, true, unsettled, unsettledText});
    return int(m_rows.size()) - 1;
}

bool RowTable::hide(int index)
{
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
    // Bounds are checked here, so hide and numberOf reject a negative or too large index through
    // this call.
    return index >= 0 && index < m_rows.size() && m_rows.at(index).shown;
}

int RowTable::numberOf(int index) const
{
    if (!isShown(index))
        return 0;
    int number = 0;
    // Counts shown rows from the start up to and including this one: with rows 0, 1, 2 and row 1
    // hidden, row 2 is number 2.
    for (int i = 0; i <= index; ++i) {
        if (m_rows.at(i).shown)
            ++number;
    }
    return number;
}

TableRow RowTable::rowAt(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return TableRow();
    const Row &r = m_rows.at(index);
    // The number is left empty, since only shownRows assigns numbers.
    return TableRow{QString(), r.time, r.value, r.level, r.unsettled, r.unsettledText};
}

QVector<TableRow> RowTable::shownRows() const
{
    QVector<TableRow> rows;
    int number = 0;
    for (const Row &r : m_rows) {
        if (!r.shown)
            continue;
        // Numbers are assigned as shown rows are met, so they run 1, 2, 3 without gaps, matching
        // numberOf.
        rows.append(TableRow{QString::number(++number), r.time, r.value, r.level, r.unsettled, r.unsettledText});
    }
    return rows;
}

} // namespace CalibrationModel
