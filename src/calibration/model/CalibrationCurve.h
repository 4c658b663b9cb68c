#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QString>
#include <QVector>

// What the curve of one calibration column shows, free of widgets: the
// shown rows as points (reading X against level Y) in table order, and the
// mistakes a technician can make while saving them. A warning never stops a
// save; it only marks the row and its point.
namespace CalibrationCurve {

// A row as the curve takes it: the texts the row shows, and whether the
// source was still moving when the row was saved.
struct Row
{
    QString reading;
    QString level;
    bool unsettled = false;
};

enum Warning : unsigned {
    NoNumber = 1u << 0,        // reading or level is not a number: no point
    NotRising = 1u << 1,       // level grew but the reading did not (or the reverse)
    RepeatedReading = 1u << 2, // another row has the same reading
    RepeatedLevel = 1u << 3,   // another row has the same level
    Unsettled = 1u << 4,       // the source changed in the 2 s before the save
};

// A reading or level as a number: blanks around are dropped and either
// decimal separator is taken, since the terminal's readings and the user's
// locale may differ. False for an empty or non-numeric text.
bool parseNumber(const QString &text, double *value);

// The number text with `decimalPoint` as its separator, for a file that
// follows a locale; the digits stay as the row shows them.
QString numberText(const QString &text, QChar decimalPoint);

struct RowCheck
{
    bool hasPoint = false;
    QPointF point;       // x = reading, y = level
    unsigned warnings = 0;
    int previousRow = -1;           // the row NotRising compares with
    QVector<int> sameReading;       // other rows with the same reading
    QVector<int> sameLevel;         // other rows with the same level
};

class Model
{
public:
    // Recomputes every check; rows are the shown rows in table order.
    void setRows(const QVector<Row> &rows);
    // A row saved after the others: only it and the rows it repeats are
    // looked at again. Returns the earlier rows whose warnings changed.
    QVector<int> append(const Row &row);
    // A row deleted: every check again, from the numbers read before.
    void remove(int row);
    void clear();

    int rowCount() const { return int(m_checks.size()); }
    const RowCheck &check(int row) const { return m_checks.at(row); }
    // The points in table order, rows without numbers left out.
    QVector<QPointF> points() const;
    // For each point of points(), the row it stands for.
    QVector<int> pointRows() const;
    bool hasWarnings(int row) const { return m_checks.at(row).warnings != 0; }

    // What is wrong with a row, one Russian sentence a line; rows are named
    // by the number they show (index + 1). Empty when nothing is.
    QString warningText(int row) const;

private:
    struct Numbers
    {
        bool readingOk = false;
        bool levelOk = false;
        double reading = 0;
        double level = 0;
    };
    static Numbers numbersOf(const Row &row);
    // The checks of the rows after `from` are valid; adds row `row`'s.
    QVector<int> checkRow(int row);
    void recheckAll();

    QVector<Row> m_rows;
    QVector<Numbers> m_numbers;
    QVector<RowCheck> m_checks;
    int m_lastPointRow = -1;
    // Rows by reading and by level, for the repeats.
    QHash<double, QVector<int>> m_byReading;
    QHash<double, QVector<int>> m_byLevel;
};

// Whether a column's source held still long enough before a save: the
// reading that is saved, and the readings after it until the save, must
// come 2 s or more after the source's last change.
class SettleWatch
{
public:
    static constexpr qint64 kSettleMs = 2000;

    // Every reading of the column's source, held or not.
    void reading(const QString &value, const QDateTime &at);
    // The entry line took a reading (or the dashboard's text) at this time;
    // an invalid time when the entry line was emptied.
    void entryTaken(const QDateTime &at);
    // A new source: nothing is known about it yet but its first text.
    void restart(const QString &value);
    // True when the source changed less than 2 s before the entry's reading
    // was taken, or changed after it.
    bool unsettled() const;

private:
    QString m_lastValue;
    bool m_known = false;
    QDateTime m_lastChange;
    QDateTime m_entryAt;
};

} // namespace CalibrationCurve
