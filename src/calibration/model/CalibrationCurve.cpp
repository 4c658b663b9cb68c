/*
 * Builds the per-row checks behind a calibration curve and watches a live reading for settling.
 * Model keeps three index-aligned vectors (row texts, parsed numbers, checks) and builds the
 * checks in table order. This order matters because NotRising and the portion checks compare each
 * point with the previous point row held in m_lastPointRow, and the repeat checks use the hashes
 * m_byReading and m_byLevel, which fill up as rows are visited. SettleWatch records each change of
 * a source's text with its time and trims the changes to a 30 s window. At a save time it judges
 * whether a change larger than the jitter fell within the last 2 s; spread and the two texts
 * summarise the same history for display.
 */
#include "calibration/model/CalibrationCurve.h"

#include "calibration/model/CalibrationTable.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace CalibrationCurve {

namespace {

// A long run of equal readings names its first rows only.
constexpr int kNamedRows = 5;

// Turns zero-based row indices into the one-based numbers shown. It names at most kNamedRows of
// them and counts the rest: rows 0, 2, 4, 6, 8, 10, 12 give "1, 3, 5, 7, 9" and a tail with 2.
QString rowList(const QVector<int> &rows)
{
    QStringList numbers;
    for (int i = 0; i < rows.size() && i < kNamedRows; ++i)
        numbers << QString::number(rows.at(i) + 1);
    QString text = numbers.join(QStringLiteral(", "));
    if (rows.size() > kNamedRows)
        text += QStringLiteral(" и ещё %1").arg(rows.size() - kNamedRows);
    return text;
}

// The phrasing depends on the number of rows, so one repeat reads differently from several.
QString rowWord(const QVector<int> &rows)
{
    return rows.size() == 1 ? QStringLiteral("в строке") : QStringLiteral("в строках");
}

// One key for +0 and -0, which compare equal.
double key(double value)
{
    return value == 0.0 ? 0.0 : value;
}

// A row joins the rows sharing its value: each learns about the other.
void joinRepeats(QHash<double, QVector<int>> &rowsOf, double value, int row,
                 QVector<RowCheck> &checks, Warning warning, QVector<int> RowCheck::*others,
                 QVector<int> *changed)
{
    // rowsOf already holds every earlier row with this key, so each pair is linked both ways
    // exactly once. With rows 1 and 4 at reading 10, adding row 7 appends 7 to their lists and 1
    // and 4 to row 7's. Each earlier row enters changed only once.
    QVector<int> &same = rowsOf[key(value)];
    for (int other : std::as_const(same)) {
        RowCheck &earlier = checks[other];
        earlier.warnings |= warning;
        (earlier.*others).append(row);
        if (changed && !changed->contains(other))
            changed->append(other);
        checks[row].warnings |= warning;
        (checks[row].*others).append(other);
    }
    // The row joins the list only after the loop, so it is never linked to itself.
    same.append(row);
}

} // namespace

// Trims the text, turns every comma into a point and reads it with the C locale, so "1,5" and
// "1.5" both give 1.5 whatever the user's locale. Infinities and NaN are refused. A text with both
// separators, such as "1,234.5", becomes "1.234.5" and is refused. value is written only on
// success and only when it is not null.
bool parseNumber(const QString &text, double *value)
{
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return false;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok || !qIsFinite(number))
        return false;
    if (value)
        *value = number;
    return true;
}

// Swaps each comma or point for decimalPoint without parsing, so " 2.50 " with ',' gives "2,50",
// keeping the trailing zero.
QString numberText(const QString &text, QChar decimalPoint)
{
    QString plain = text.trimmed();
    for (QChar &c : plain) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = decimalPoint;
    }
    return plain;
}

// Parsed once per row, so later rechecks reuse the stored numbers instead of reading the texts
// again.
Model::Numbers Model::numbersOf(const Row &row)
{
    Numbers n;
    n.readingOk = parseNumber(row.reading, &n.reading);
    n.levelOk = parseNumber(row.level, &n.level);
    return n;
}

// m_numbers must be index-aligned with m_rows before recheckAll rebuilds m_checks from them.
void Model::setRows(const QVector<Row> &rows)
{
    m_rows = rows;
    m_numbers.clear();
    m_numbers.reserve(rows.size());
    for (const Row &row : rows)
        m_numbers.append(numbersOf(row));
    recheckAll();
}

// Only the new row gets checkRow. This works because m_lastPointRow and the repeat hashes still
// describe the rows before it. The first-point verdict depends on all points, so it is redone here
// when a portion is set, and that row may join changed too.
QVector<int> Model::append(const Row &row)
{
    m_rows.append(row);
    m_numbers.append(numbersOf(row));
    m_checks.append(RowCheck());
    QVector<int> changed = checkRow(int(m_rows.size()) - 1);
    if (m_portion > 0)
        checkFirstPortion(&changed);
    return changed;
}

// Removing a row shifts every later index down, which leaves the hashes, the sameReading and
// sameLevel lists and the previous-row links naming the wrong rows. That is why the whole model is
// rechecked. Out-of-range rows are ignored.
void Model::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.remove(row);
    m_numbers.remove(row);
    recheckAll();
}

// The portion is kept, so rows set later are still checked against it.
void Model::clear()
{
    m_rows.clear();
    m_numbers.clear();
    m_checks.clear();
    m_byReading.clear();
    m_byLevel.clear();
    m_lastPointRow = -1;
}

// Starts from fresh checks and empty hashes, then visits rows in order, because each checkRow
// relies on m_lastPointRow naming the nearest earlier point row.
void Model::recheckAll()
{
    m_checks = QVector<RowCheck>(m_rows.size());
    m_byReading.clear();
    m_byLevel.clear();
    m_lastPointRow = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        checkRow(i);
    checkFirstPortion(nullptr);
}

// Adds the row's warnings and point. changed collects the earlier rows that gained a repeat
// warning, so the caller can redraw them.
QVector<int> Model::checkRow(int row)
{
    QVector<int> changed;
    RowCheck &c = m_checks[row];
    const Numbers &n = m_numbers.at(row);
    if (m_rows.at(row).unsettled)
        c.warnings |= Unsettled;
    if (n.readingOk)
        joinRepeats(m_byReading, n.reading, row, m_checks, RepeatedReading, &RowCheck::sameReading, &changed);
    if (n.levelOk)
        joinRepeats(m_byLevel, n.level, row, m_checks, RepeatedLevel, &RowCheck::sameLevel, &changed);
    RowCheck &after = m_checks[row];
    // Without both numbers there is no point. The row then takes no part in NotRising or portion
    // checks and does not move m_lastPointRow, so the next point compares with the point before
    // this row.
    if (!n.readingOk || !n.levelOk) {
        after.warnings |= NoNumber;
        return changed;
    }
    after.hasPoint = true;
    after.point = QPointF(n.reading, n.level);
    after.previousPointRow = m_lastPointRow;
    if (m_lastPointRow >= 0) {
        const QPointF before = m_checks.at(m_lastPointRow).point;
        // The curve must rise. With the previous point at (100, 5), a point at (100, 6) warns,
        // while (120, 6) and (90, 4) do not. An equal level never warns here.
        const bool levelGrew = n.level > before.y() && n.reading <= before.x();
        const bool levelFell = n.level < before.y() && n.reading >= before.x();
        if (levelGrew || levelFell) {
            after.warnings |= NotRising;
            after.previousRow = m_lastPointRow;
        }
    }
    m_lastPointRow = row;
    checkPortion(row);
    return changed;
}

// Hands the previous point's level and this row's level, each numbered as shown, to
// portionFindings. Only Off findings count, and the last one's text is kept. Nothing happens
// without a portion or without a previous point.
void Model::checkPortion(int row)
{
    RowCheck &c = m_checks[row];
    if (!(m_portion > 0) || c.previousPointRow < 0)
        return;
    const double before = m_checks.at(c.previousPointRow).point.y();
    const auto findings = CalibrationTable::portionFindings(
        {{c.previousPointRow + 1, before}, {row + 1, c.point.y()}}, m_portion);
    for (const auto &f : findings) {
        if (f.kind != CalibrationTable::PortionKind::Off)
            continue;
        c.warnings |= PortionOff;
        c.portionText = f.text;
    }
}

// Gathers every point's shown number and level, then asks portionFindings whether the first level
// is too high. The flag and its text go on the first point row only.
void Model::checkFirstPortion(QVector<int> *changed)
{
    QVector<CalibrationTable::LevelRow> levels;
    int first = -1;
    for (int i = 0; i < m_checks.size(); ++i) {
        if (!m_checks.at(i).hasPoint)
            continue;
        if (first < 0)
            first = i;
        levels.append({i + 1, m_checks.at(i).point.y()});
    }
    if (first < 0)
        return;
    bool high = false;
    QString text;
    for (const auto &f : CalibrationTable::portionFindings(levels, m_portion)) {
        if (f.kind == CalibrationTable::PortionKind::FirstTooHigh) {
            high = true;
            text = f.text;
        }
    }
    RowCheck &c = m_checks[first];
    // The flag is set or cleared on every call because appending points can change the verdict. On
    // clearing, the text stays if PortionOff still uses it.
    const bool was = c.warnings & FirstPortion;
    if (high) {
        c.warnings |= FirstPortion;
        c.portionText = text;
    } else {
        c.warnings &= ~unsigned(FirstPortion);
        if (!(c.warnings & PortionOff))
            c.portionText.clear();
    }
    // The first row is reported when its flag flipped or while the flag stays on, since its text
    // may have changed.
    if (changed && (was != high || high) && !changed->contains(first))
        changed->append(first);
}

void Model::setPortion(double litres)
{
    // Zero or a negative value means no portion. Every row's portion checks are then redone.
    m_portion = litres > 0 ? litres : 0;
    recheckAll();
}

QVector<QPointF> Model::points() const
{
    QVector<QPointF> points;
    points.reserve(m_checks.size());
    for (const RowCheck &check : m_checks) {
        if (check.hasPoint)
            points.append(check.point);
    }
    return points;
}

// Index-matched with points(): both walk the checks in order and skip rows without a point.
QVector<int> Model::pointRows() const
{
    QVector<int> rows;
    for (int i = 0; i < m_checks.size(); ++i) {
        if (m_checks.at(i).hasPoint)
            rows.append(i);
    }
    return rows;
}

// Gives one line per warning, in a fixed order. For NoNumber the texts are read again to tell
// three cases apart: an empty reading, a reading that does not parse, and otherwise a bad level.
QString Model::warningText(int row) const
{
    if (row < 0 || row >= m_checks.size())
        return QString();
    const RowCheck &check = m_checks.at(row);
    const Row &texts = m_rows.at(row);
    QStringList lines;
    if (check.warnings & NoNumber) {
        double unused = 0;
        if (texts.reading.trimmed().isEmpty())
            lines << QStringLiteral("Нет показания: уровень сохранён раньше, чем пришло показание. "
                                    "Точки нет на графике и в файле X/Y.");
        else if (!parseNumber(texts.reading, &unused))
            lines << QStringLiteral("Показание «%1» не число. Точки нет на графике и в файле X/Y.")
                         .arg(texts.reading);
        else
            lines << QStringLiteral("Уровень «%1» не число. Точки нет на графике и в файле X/Y.")
                         .arg(texts.level);
    }
    if (check.warnings & NotRising) {
        // previousRow is set whenever NotRising is, so this index is in range. The two stored
        // levels decide which sentence applies.
        const RowCheck &before = m_checks.at(check.previousRow);
        const QString move = QStringLiteral("%1 → %2").arg(m_rows.at(check.previousRow).reading, texts.reading);
        if (check.point.y() > before.point.y())
            lines << QStringLiteral("Уровень больше, чем в строке %1, а показание не больше (%2): "
                                    "кривая должна расти.")
                         .arg(check.previousRow + 1)
                         .arg(move);
        else
            lines << QStringLiteral("Уровень меньше, чем в строке %1, а показание не меньше (%2): "
                                    "кривая должна расти.")
                         .arg(check.previousRow + 1)
                         .arg(move);
    }
    if (check.warnings & RepeatedReading)
        lines << QStringLiteral("Показание %1 такое же, как %2 %3.")
                     .arg(texts.reading, rowWord(check.sameReading), rowList(check.sameReading));
    if (check.warnings & RepeatedLevel)
        lines << QStringLiteral("Уровень %1 такой же, как %2 %3.")
                     .arg(texts.level, rowWord(check.sameLevel), rowList(check.sameLevel));
    if (check.warnings & Unsettled)
        lines << (texts.unsettledText.isEmpty()
                      ? QStringLiteral("Показание датчика менялось менее чем за 2 с до сохранения: "
                                       "датчик не успокоился.")
                      : texts.unsettledText);
    // PortionOff and FirstPortion share portionText, so a single line covers both.
    if (check.warnings & (PortionOff | FirstPortion))
        lines << QStringLiteral("Порция: %1.").arg(check.portionText);
    return lines.join(QLatin1Char('\n'));
}

// A repeat of the last text is dropped, so m_changes holds real changes only. The range
// m_min..m_max widens with every numeric text and is not trimmed with the window; only restart
// resets it, so jitter follows the column's whole range.
void SettleWatch::reading(const QString &value, const QDateTime &at)
{
    if (!m_changes.isEmpty() && m_changes.last().text == value)
        return;
    Change change;
    change.at = at;
    change.text = value;
    change.numeric = parseNumber(value, &change.value);
    if (change.numeric) {
        m_min = m_haveRange ? qMin(m_min, change.value) : change.value;
        m_max = m_haveRange ? qMax(m_max, change.value) : change.value;
        m_haveRange = true;
    }
    m_changes.append(change);
    forgetBefore(at);
    // A source that changes with every line at full rate still costs
    // bounded room: the oldest changes go first.
    constexpr int kMostChanges = 4096;
    if (m_changes.size() > kMostChanges)
        m_changes.remove(0, m_changes.size() - kMostChanges);
}

// With changes at 0 s, 10 s and 40 s and a call at 45 s, the window starts at 15 s. The 0 s change
// is dropped and the 10 s one is kept as the value at the window's start.
void SettleWatch::forgetBefore(const QDateTime &at)
{
    // Keep the last change older than the window: the value it started at.
    const QDateTime windowStart = at.addMSecs(-kWindowMs);
    int drop = 0;
    while (drop + 1 < m_changes.size() && m_changes.at(drop + 1).at.isValid()
           && m_changes.at(drop + 1).at <= windowStart)
        ++drop;
    if (drop > 0)
        m_changes.remove(0, drop);
}

// The first change carries no time. judge and spread read that as a value known before any
// reading. The range restarts from it, or stays empty if the text is not numeric.
void SettleWatch::restart(const QString &value)
{
    m_changes.clear();
    m_haveRange = false;
    Change first;
    first.text = value;
    first.numeric = parseNumber(value, &first.value);
    if (first.numeric) {
        m_min = m_max = first.value;
        m_haveRange = true;
    }
    // A text known before any reading came: it was not seen to change.
    m_changes.append(first);
}

// With readings seen from 1000 to 1500, the range is 500 and 1 % of it gives 5 allowed. With a
// range of 100 the 2-count floor applies.
double SettleWatch::jitter() const
{
    const double range = m_haveRange ? m_max - m_min : 0;
    return qMax(kJitterCounts, kJitterShareOfRange * range);
}

namespace {

// Uses up to ten significant digits in the user's locale without group separators, so 1234.5 shows
// with that locale's decimal mark.
QString number(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 10);
}

// Converts milliseconds to seconds with one decimal: 12000 gives 12.0, written in the user's
// locale.
QString seconds(qint64 ms)
{
    QLocale locale;
    return locale.toString(double(ms) / 1000.0, 'f', 1);
}

} // namespace

SettleWatch::Verdict SettleWatch::judge(const QDateTime &at) const
{
    Verdict verdict;
    const double allowed = jitter();
    double largest = -1;
    int worst = -1;
    for (int i = 1; i < m_changes.size(); ++i) {
        const Change &now = m_changes.at(i);
        const Change &before = m_changes.at(i - 1);
        if (!now.at.isValid() || !at.isValid() || now.at.msecsTo(at) >= kSettleMs || now.at > at)
            continue;
        // The first reading after a text that stood for none ("", "-"):
        // reported once, it has not changed.
        if (!before.at.isValid() && !before.numeric)
            continue;
        // A change between texts that are not numbers has no size: it counts.
        const double moved = now.numeric && before.numeric ? std::abs(now.value - before.value)
                                                           : std::numeric_limits<double>::infinity();
        if (moved > allowed && moved > largest) {
            largest = moved;
            worst = i;
        }
    }
    if (worst < 0)
        return verdict;
    const Change &now = m_changes.at(worst);
    const Change &before = m_changes.at(worst - 1);
    verdict.unsettled = true;
    const QString when = seconds(now.at.msecsTo(at));
    // An infinite largest means one side was not a number, so the sentence names the texts without
    // a size.
    if (std::isinf(largest))
        verdict.text = QStringLiteral("Датчик не успокоился: показание сменилось (%1 → %2) за %3 с до сохранения.")
                           .arg(before.text, now.text, when);
    else
        verdict.text = QStringLiteral("Датчик не успокоился: показание изменилось на %1 (%2 → %3) за %4 с до "
                                      "сохранения, обычный разброс не больше %5.")
                           .arg(number(largest), before.text, now.text, when, number(allowed));
    return verdict;
}

// Starts from the last change at or before the window's start, or the last one with no time, so
// the value in force then is included. low and high cover the numeric texts from there on.
SettleWatch::Spread SettleWatch::spread(const QDateTime &at) const
{
    Spread spread;
    if (!at.isValid())
        return spread;
    const QDateTime windowStart = at.addMSecs(-kWindowMs);
    // The value in force when the window opened, and every change after it.
    int from = 0;
    for (int i = 0; i < m_changes.size(); ++i) {
        if (!m_changes.at(i).at.isValid() || m_changes.at(i).at <= windowStart)
            from = i;
    }
    QDateTime lastChange;
    for (int i = from; i < m_changes.size(); ++i) {
        const Change &c = m_changes.at(i);
        // Index 0 is a starting value rather than a change, so it never counts as the last change.
        // quietMs stays -1 when no later change has a time.
        if (i > 0 && c.at.isValid())
            lastChange = c.at;
        if (!c.numeric)
            continue;
        spread.low = spread.known ? qMin(spread.low, c.value) : c.value;
        spread.high = spread.known ? qMax(spread.high, c.value) : c.value;
        spread.known = true;
    }
    if (lastChange.isValid()) {
        spread.quietMs = lastChange.msecsTo(at);
        // moving comes from judge, so it follows the same jitter rule and 2 s limit.
        spread.moving = judge(at).unsettled;
    }
    return spread;
}

QString SettleWatch::spreadText(const QDateTime &at) const
{
    const Spread s = spread(at);
    if (!s.known)
        return QString();
    QString text = QStringLiteral("Разброс показания за 30 с: %1 (%2…%3)")
                       .arg(number(s.high - s.low), number(s.low), number(s.high));
    if (s.quietMs < 0)
        return text + QStringLiteral(", без изменений");
    if (s.moving)
        return text + QStringLiteral(", изменилось %1 с назад — подождите").arg(seconds(s.quietMs));
    return text + QStringLiteral(", без изменений %1 с").arg(seconds(s.quietMs));
}

QString SettleWatch::spreadShortText(const QDateTime &at) const
{
    const Spread s = spread(at);
    if (!s.known)
        return QString();
    const QString range = QStringLiteral("разброс %1").arg(number(s.high - s.low));
    if (s.moving)
        return range + QStringLiteral(", меняется — подождите");
    if (s.quietMs < 0)
        return range;
    return range + QStringLiteral(", покой %1 с").arg(seconds(s.quietMs));
}

} // namespace CalibrationCurve
