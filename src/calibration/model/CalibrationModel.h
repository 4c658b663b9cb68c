#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

// What the calibration page knows, free of widgets: the names of the
// sources the terminal reports, the list they are offered from, the
// dashboard control that shows a source, and one column's table of rows.
namespace CalibrationModel {

// The selector's item 0 and the remembered selection of an empty column.
inline QString noSource() { return QStringLiteral("выбрать"); }

// The source named by a feed reading: "IN3 (частотный)", "LLS0 (уровень)".
// Only the first character of kind counts; an unknown kind gives an empty
// text, so the reading is dropped.
QString sourceName(const QString &index, const QString &kind);

// The dashboard value control that shows a source's current reading,
// chosen by the name's first seven characters ("IN2 (ан" -> LL_I2,
// "LLS4 (ч" -> LL_LS4Z); empty for a name it does not know.
QString dashboardControlFor(const QString &name);

// "hh:nn:ss" with the locale's time separator (two digits each).
QString timeText(const QTime &time);

// The sources reported since the last reset: ascending by a
// case-insensitive comparison in the user's collation, each name once
// whatever its letter case.
class SourceList
{
public:
    // False when the name (letter case aside) is already there.
    bool add(const QString &name);
    void clear() { m_names.clear(); }
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
};

// What a selector offers when it opens: "выбрать", then every source no
// other selector currently shows (exact comparison), in the list's order.
QStringList offeredSources(const QStringList &sources, const QStringList &otherSelections);

// One saved row as it goes into the file.
struct TableRow
{
    QString number;
    QString time;
    QString value;
    QString level;
    // The source had not settled when the row was saved, and how it moved
    // (never written to a file).
    bool unsettled = false;
    QString unsettledText = {};
};

// One column's rows in saving order. A deleted row stays, hidden, until
// the column is emptied: the index of a row never changes, and the shown
// rows are numbered 1, 2, 3 ... without gaps.
class RowTable
{
public:
    // Appends a shown row and returns its index.
    int add(const QString &time, const QString &value, const QString &level, bool unsettled = false,
            const QString &unsettledText = QString());
    // Hides a row; false for an unknown index or one already hidden.
    bool hide(int index);
    void clear() { m_rows.clear(); }

    int size() const { return int(m_rows.size()); }
    int shownCount() const;
    bool isShown(int index) const;
    // The number a shown row carries, 0 for a hidden or unknown one.
    int numberOf(int index) const;
    // The shown rows, numbered, in table order.
    QVector<TableRow> shownRows() const;
    // A row's texts, shown or not (without a number); empty for an unknown
    // index.
    TableRow rowAt(int index) const;

private:
    struct Row
    {
        QString time;
        QString value;
        QString level;
        bool shown = true;
        bool unsettled = false;
        QString unsettledText;
    };
    QVector<Row> m_rows;
};

} // namespace CalibrationModel
