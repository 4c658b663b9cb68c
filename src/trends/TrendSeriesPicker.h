#pragma once

#include <QFrame>
#include <QString>

#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Where a series stands in the "Добавить ряд" list: the dashboard section
// (or sensor group) it is shown in, in the dashboard's order. A series whose
// value is offered under another name (a bar beside its number) has none.
struct TrendGroup
{
    int order = -1; // below 0: not listed
    QString title;
};

// A value the list offers.
struct TrendChoice
{
    QString name;    // the recorder's series
    QString caption; // as the dashboard shows it
    TrendGroup group;
    bool shown = false; // on the plot already: listed, not offered again
};

// The "Добавить ряд" list: a search field over the recorded values, grouped
// by dashboard section in the dashboard's order, each group sorted by
// caption. Typing filters as it goes; Enter or a double click adds the
// value.
class TrendSeriesPicker : public QFrame
{
    Q_OBJECT
public:
    explicit TrendSeriesPicker(QWidget *parent = nullptr);

    void setChoices(std::vector<TrendChoice> choices);
    // Opens below the given global point with the search field empty and focused.
    void popup(const QPoint &at);
    // The values listed now (those the search leaves), group by group.
    QStringList listedNames() const;
    // The filter, as if typed.
    void setSearch(const QString &text);
    // Picks a listed value, as a double click does.
    bool choose(const QString &name);

signals:
    void chosen(const QString &name, const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void take(QTreeWidgetItem *item);

    QLineEdit *m_search = nullptr;
    QTreeWidget *m_list = nullptr;
    std::vector<TrendChoice> m_choices;
};
