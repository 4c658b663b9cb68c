#pragma once

#include "checks/Checks.h"

#include <QAbstractTableModel>

// The checks as rows: title, state word, reason and the evidence line's
// stamp as display text, the state as a coloured mark. The rows keep the
// table's order, so a selection stays on its check while states change;
// one more row at the end stands for the sound checks, which the view
// folds under it.
//
// Under a steady stream the evidence of most checks moves on to a newer line
// at every judgement while their verdict stays, and reasons that count
// (messages, seconds) change with it: such changes may wait for the
// caller's next announcing judgement (the window announces them once a
// second) and then repaint their own cell only. A changed state repaints
// its row at once.
class CheckListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TitleColumn, StateColumn, ReasonColumn, StampColumn, ColumnCount };
    enum Role {
        StateRole = Qt::UserRole + 1, // Checks::State as int; the summary row: -1
        LineRole,                      // the evidence's log line number, 0 for none
        LogLineRole,                   // the evidence line as the log shows it
        IdRole,                        // the check's id; empty for the summary row
    };

    explicit CheckListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // New results for the same table: only rows that changed are announced.
    // A row whose state changed is announced at once; a reason that changed
    // or evidence that moved on under the same state is announced (its
    // cell) when `announceMovedEvidence` is set, in this call or a later
    // one. data() gives the newest at once.
    void setResults(const QList<Checks::Result> &results, bool announceMovedEvidence = true);
    const QList<Checks::Result> &results() const { return m_results; }

    int summaryRow() const { return int(m_results.size()); }
    bool isSummary(const QModelIndex &index) const { return index.isValid() && index.row() == summaryRow(); }
    // Whether the sound rows are shown (the summary row says which way it
    // opens).
    void setSoundOpen(bool open);
    bool soundOpen() const { return m_soundOpen; }
    int soundCount() const { return m_sound; }

private:
    QList<Checks::Result> m_results;
    // Rows whose evidence moved on (reason changed) since their stamp
    // (reason) cell was last announced.
    QList<bool> m_stampDue;
    QList<bool> m_reasonDue;
    int m_sound = 0;
    bool m_soundOpen = false;
};
