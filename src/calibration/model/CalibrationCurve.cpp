#include "calibration/model/CalibrationCurve.h"

#include <QLocale>
#include <QStringList>

namespace CalibrationCurve {

namespace {

// A long run of equal readings names its first rows only.
constexpr int kNamedRows = 5;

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
    same.append(row);
}

} // namespace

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

QString numberText(const QString &text, QChar decimalPoint)
{
    QString plain = text.trimmed();
    for (QChar &c : plain) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = decimalPoint;
    }
    return plain;
}

Model::Numbers Model::numbersOf(const Row &row)
{
    Numbers n;
    n.readingOk = parseNumber(row.reading, &n.reading);
    n.levelOk = parseNumber(row.level, &n.level);
    return n;
}

void Model::setRows(const QVector<Row> &rows)
{
    m_rows = rows;
    m_numbers.clear();
    m_numbers.reserve(rows.size());
    for (const Row &row : rows)
        m_numbers.append(numbersOf(row));
    recheckAll();
}

QVector<int> Model::append(const Row &row)
{
    m_rows.append(row);
    m_numbers.append(numbersOf(row));
    m_checks.append(RowCheck());
    return checkRow(int(m_rows.size()) - 1);
}

void Model::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.remove(row);
    m_numbers.remove(row);
    recheckAll();
}

void Model::clear()
{
    m_rows.clear();
    m_numbers.clear();
    m_checks.clear();
    m_byReading.clear();
    m_byLevel.clear();
    m_lastPointRow = -1;
}

void Model::recheckAll()
{
    m_checks = QVector<RowCheck>(m_rows.size());
    m_byReading.clear();
    m_byLevel.clear();
    m_lastPointRow = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        checkRow(i);
}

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
    if (!n.readingOk || !n.levelOk) {
        after.warnings |= NoNumber;
        return changed;
    }
    after.hasPoint = true;
    after.point = QPointF(n.reading, n.level);
    if (m_lastPointRow >= 0) {
        const QPointF before = m_checks.at(m_lastPointRow).point;
        const bool levelGrew = n.level > before.y() && n.reading <= before.x();
        const bool levelFell = n.level < before.y() && n.reading >= before.x();
        if (levelGrew || levelFell) {
            after.warnings |= NotRising;
            after.previousRow = m_lastPointRow;
        }
    }
    m_lastPointRow = row;
    return changed;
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
    m_lastChange = QDateTime();
    m_entryAt = QDateTime();
}

bool SettleWatch::unsettled() const
{
    if (!m_lastChange.isValid() || !m_entryAt.isValid())
        return false;
    return m_lastChange.msecsTo(m_entryAt) < kSettleMs;
}

} // namespace CalibrationCurve
