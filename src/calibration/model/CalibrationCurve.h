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
    QString unsettledText = {}; // how much the source moved, and when
};

enum Warning : unsigned {
    NoNumber = 1u << 0,        // reading or level is not a number: no point
    NotRising = 1u << 1,       // level grew but the reading did not (or the reverse)
    RepeatedReading = 1u << 2, // another row has the same reading
    RepeatedLevel = 1u << 3,   // another row has the same level
    Unsettled = 1u << 4,       // the source moved in the 2 s before the save
    PortionOff = 1u << 5,      // the row did not add one portion of the volume given
    FirstPortion = 1u << 6,    // the first level is too high for an empty tank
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
    int previousPointRow = -1;      // the row with a point before this one
    QString portionText;            // PortionOff, FirstPortion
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
    // The volume poured between rows, 0 for none: every row is then also
    // checked against the row before plus one portion.
    void setPortion(double litres);
    double portion() const { return m_portion; }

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
    // The first point's FirstPortion depends on how many points follow.
    void checkFirstPortion(QVector<int> *changed);
    void checkPortion(int row);

    QVector<Row> m_rows;
    QVector<Numbers> m_numbers;
    QVector<RowCheck> m_checks;
    int m_lastPointRow = -1;
    double m_portion = 0;
    // Rows by reading and by level, for the repeats.
    QHash<double, QVector<int>> m_byReading;
    QHash<double, QVector<int>> m_byLevel;
};

// Whether a column's source has settled, judged when a row is saved over the
// readings of the last 30 s: a reading that moved by more than the sensor's
// usual jitter within the 2 s before the save means the liquid (or the
// sensor) had not come to rest. The jitter allowed is the larger of 2 counts
// and 1 % of the readings' range seen so far in the column, so a sensor that
// flickers by a count does not warn, and neither does a reading reported
// once and unchanged since.
class SettleWatch
{
public:
    static constexpr qint64 kSettleMs = 2000;
    static constexpr qint64 kWindowMs = 30000;
    static constexpr double kJitterCounts = 2.0;
    static constexpr double kJitterShareOfRange = 0.01;

    // Every reading of the column's source, held or not.
    void reading(const QString &value, const QDateTime &at);
    // A new source (or none): nothing is known about it but its first text.
    void restart(const QString &value);

    struct Verdict
    {
        bool unsettled = false;
        QString text; // how much it moved and when, for the row's tooltip
    };
    Verdict judge(const QDateTime &at) const;

    // The spread of the last 30 s, for the entry line and the curve pane:
    // "разброс 4 (1230…1234) за 30 с, без изменений 12 с". Empty before
    // the first numeric reading.
    QString spreadText(const QDateTime &at) const;
    // The same, short enough for the bar under the curve: "разброс 4,
    // без изменений 12,0 с".
    QString spreadShortText(const QDateTime &at) const;
    struct Spread
    {
        bool known = false;
        double low = 0;
        double high = 0;
        qint64 quietMs = -1; // since the last change; -1 when none was seen
        bool moving = false; // changed by more than the jitter within 2 s
    };
    Spread spread(const QDateTime &at) const;
    // The jitter a change must exceed to count.
    double jitter() const;

private:
    struct Change
    {
        QDateTime at;
        QString text;
        bool numeric = false;
        double value = 0;
    };
    void forgetBefore(const QDateTime &at);

    // Changes of the reading, oldest first; the first may be older than the
    // window, as the value the window started from.
    QVector<Change> m_changes;
    bool m_haveRange = false;
    double m_min = 0;
    double m_max = 0;
};

} // namespace CalibrationCurve
