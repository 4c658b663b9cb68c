/*
 * Turns the text of a reading and a level, with either decimal mark, into numbers, and checks a
 * column's rows as points of a calibration curve. Model::setRows makes each row with two numbers a
 * point (reading, level). It flags a row whose level and reading move opposite ways from the
 * previous point, a row that lacks a number, and rows that share a reading or a level. warningText
 * then turns one row's flags into the lines of its tooltip, and points, pointRows and warningText
 * all read what the last setRows stored. SettleWatch keeps the time a source's text last changed
 * and the time a row was taken, to tell whether the row was saved too soon after a change.
 */
#include "calibration/CalibrationCurve.h"

#include <QLocale>
#include <QMap>
#include <QStringList>

namespace CalibrationCurve {

namespace {

// A long run of equal readings names its first rows only.
constexpr int kNamedRows = 5;

// Row indexes are 0-based and shown 1-based. For example, rows {0,2,4,6,8,10,12} give "1, 3, 5, 7,
// 9 и ещё 2".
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

QString rowWord(const QVector<int> &rows)
{
    return rows.size() == 1 ? QStringLiteral("в строке") : QStringLiteral("в строках");
}

// Rows sharing a value, each row told about the others.
void markRepeats(const QVector<double> &values, const QVector<int> &rowsWithValue,
                 QVector<RowCheck> &checks, Warning warning, QVector<int> RowCheck::*others)
{
    // values and rowsWithValue run in parallel: values.at(i) belongs to table row
    // rowsWithValue.at(i). Grouping uses exact equality, and the key folds -0.0 into 0.0.
    QMap<double, QVector<int>> rowsOf;
    for (int i = 0; i < rowsWithValue.size(); ++i)
        rowsOf[values.at(i) == 0.0 ? 0.0 : values.at(i)].append(rowsWithValue.at(i));
    for (const QVector<int> &same : std::as_const(rowsOf)) {
        if (same.size() < 2)
            continue;
        // Every row of a group of two or more gets the flag and a list of the other rows in the
        // group, never itself.
        for (int row : same) {
            RowCheck &check = checks[row];
            check.warnings |= warning;
            for (int other : same) {
                if (other != row)
                    (check.*others).append(other);
            }
        }
    }
}

} // namespace

// Returns false on empty or blank text, on text that does not parse, and on infinity or NaN. On
// failure *value is left as it was, and value may be null to only test the text. For example, "
// 12,5 " gives 12.5, but "1.234,5" becomes "1.234.5" and fails.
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

// Replaces each comma or dot with decimalPoint and does not check that the text is a number, so
// "3.5" with ',' gives "3,5".
QString numberText(const QString &text, QChar decimalPoint)
{
    QString plain = text.trimmed();
    for (QChar &c : plain) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = decimalPoint;
    }
    return plain;
}

void Model::setRows(const QVector<Row> &rows)
{
    m_rows = rows;
    m_checks = QVector<RowCheck>(rows.size());
    QVector<double> readings;
    QVector<int> rowsWithReading;
    QVector<double> levels;
    QVector<int> rowsWithLevel;
    // Index of the last row that made a point. Rows without numbers are skipped, so the check
    // compares across such gaps.
    int previous = -1;
    for (int i = 0; i < rows.size(); ++i) {
        RowCheck &check = m_checks[i];
        double reading = 0;
        double level = 0;
        const bool readingOk = parseNumber(rows.at(i).reading, &reading);
        const bool levelOk = parseNumber(rows.at(i).level, &level);
        if (readingOk) {
            readings.append(reading);
            rowsWithReading.append(i);
        }
        if (levelOk) {
            levels.append(level);
            rowsWithLevel.append(i);
        }
        // Set before the NoNumber test so that a row without a point still carries Unsettled.
        if (rows.at(i).unsettled)
            check.warnings |= Unsettled;
        if (!readingOk || !levelOk) {
            check.warnings |= NoNumber;
            continue;
        }
        check.hasPoint = true;
        check.point = QPointF(reading, level);
        if (previous >= 0) {
            const QPointF before = m_checks.at(previous).point;
            // For example, with the previous point (100, 10), the point (100, 20) counts as grown
            // with no rise in reading, so it is flagged. An equal level flags nothing here, since
            // RepeatedLevel covers that case.
            const bool levelGrew = level > before.y() && reading <= before.x();
            const bool levelFell = level < before.y() && reading >= before.x();
            if (levelGrew || levelFell) {
                check.warnings |= NotRising;
                check.previousRow = previous;
            }
        }
        previous = i;
    }
    // A reading still counts for repeats when its row's level failed to parse, and a level
    // likewise.
    markRepeats(readings, rowsWithReading, m_checks, RepeatedReading, &RowCheck::sameReading);
    markRepeats(levels, rowsWithLevel, m_checks, RepeatedLevel, &RowCheck::sameLevel);
}

void Model::clear()
{
    m_rows.clear();
    m_checks.clear();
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

QVector<int> Model::pointRows() const
{
    QVector<int> rows;
    for (int i = 0; i < m_checks.size(); ++i) {
        if (m_checks.at(i).hasPoint)
            rows.append(i);
    }
    return rows;
}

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
        // previousRow is set whenever NotRising is, so it is always a valid row with a point.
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
        lines << QStringLiteral("Показание датчика менялось менее чем за 2 с до сохранения: "
                                "датчик не успокоился.");
    return lines.join(QLatin1Char('\n'));
}

// Equal text is ignored, so m_lastChange moves only when the text really changes.
void SettleWatch::reading(const QString &value, const QDateTime &at)
{
    if (m_known && value == m_lastValue)
        return;
    // Before the first text there is nothing the reading could differ from.
    if (m_known)
        m_lastChange = at;
    m_lastValue = value;
    m_known = true;
}

void SettleWatch::entryTaken(const QDateTime &at)
{
    m_entryAt = at;
}

void SettleWatch::restart(const QString &value)
{
    m_lastValue = value;
    m_known = true;
    // Clears both times, so the next save counts as settled until a new change is seen and an
    // entry is taken.
    m_lastChange = QDateTime();
    m_entryAt = QDateTime();
}

bool SettleWatch::unsettled() const
{
    // With no change seen or no entry taken, the row counts as settled.
    if (!m_lastChange.isValid() || !m_entryAt.isValid())
        return false;
    // Example: a change at 10.0 s and an entry at 11.5 s give 1500 ms, which is unsettled when
    // kSettleMs is larger than that.
    return m_lastChange.msecsTo(m_entryAt) < kSettleMs;
}

} // namespace CalibrationCurve
