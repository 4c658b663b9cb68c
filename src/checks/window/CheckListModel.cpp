/*
 * Shows check results as a four-column table model, with one summary row after the results whose
 * index equals the number of results. data() answers the summary row from the pass count and the
 * open flag, and every other row from the stored Result. setResults() resets the model when the
 * number of results changes. Otherwise it compares row by row: a changed state or title is
 * announced at once, while a changed reason or moved evidence is held in two per-row flag lists
 * until a call that announces. setSoundOpen() changes only the summary row's text; hiding the rows
 * is left to the view.
 */
#include "checks/window/CheckListModel.h"

#include "sessionlog/model/LogText.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>

namespace {

QColor stateColor(Checks::State state)
{
    switch (state) {
    case Checks::State::Pass: return QColor(0x00, 0x80, 0x00);
    case Checks::State::Warn: return QColor(0xE0, 0xA0, 0x00);
    case Checks::State::Fail: return QColor(0xFF, 0x00, 0x00);
    case Checks::State::None: return QColor(0xA0, 0xA0, 0xA0);
    }
    return QColor();
}

// A round mark in the state's colour, made once per state.
QIcon stateMark(Checks::State state)
{
    // Indexed by the enumerator's int, 0 to 3 in the order Pass, Warn, Fail, None. Each icon is
    // drawn on first use and kept for the rest of the program.
    static QIcon marks[4];
    QIcon &mark = marks[int(state)];
    if (mark.isNull()) {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 10 px circle set 1 px into the 12 px pixmap, outlined in the same colour made 1.3
        // times darker.
        painter.setPen(stateColor(state).darker(130));
        painter.setBrush(stateColor(state));
        painter.drawEllipse(QRectF(1, 1, 10, 10));
        painter.end();
        mark = QIcon(pixmap);
    }
    return mark;
}

} // namespace

CheckListModel::CheckListModel(QObject *parent) : QAbstractTableModel(parent) {}

int CheckListModel::rowCount(const QModelIndex &parent) const
{
    // One row more than there are results, for the summary. Items have no children.
    return parent.isValid() ? 0 : int(m_results.size()) + 1;
}

int CheckListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CheckListModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the summary row get nothing.
    if (!index.isValid() || index.row() > summaryRow())
        return QVariant();
    if (isSummary(index)) {
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case TitleColumn:
                // A down-pointing triangle when the group is open, a right-pointing one when it is
                // closed, followed by the number of passing checks.
                return QStringLiteral("%1 Проверки в норме: %2").arg(QString(m_soundOpen ? QChar(u'▾') : QChar(u'▸'))).arg(m_sound);
            case StateColumn: return Checks::stateWord(Checks::State::Pass);
            case ReasonColumn:
                return m_soundOpen ? QStringLiteral("щёлкните, чтобы свернуть")
                                   : QStringLiteral("щёлкните, чтобы развернуть");
            default: return QString();
            }
        case Qt::DecorationRole:
            return index.column() == StateColumn ? stateMark(Checks::State::Pass) : QVariant();
        case StateRole: return -1;
        case LineRole: return qint64(0);
        case IdRole:
        case LogLineRole: return QString();
        default: return QVariant();
        }
    }
    const Checks::Result &result = m_results.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case TitleColumn: return result.title;
        case StateColumn: return Checks::stateWord(result.state);
        case ReasonColumn: return result.reason;
        // The stamp is empty when the check has no valid evidence.
        case StampColumn: return result.evidence.isValid() ? LogText::stamp(result.evidence.stamp) : QString();
        default: return QVariant();
        }
    case Qt::DecorationRole:
        return index.column() == StateColumn ? stateMark(result.state) : QVariant();
    case Qt::ToolTipRole:
        // The reason may quote the terminal: a tooltip would take markup
        // for rich text, so it is made plain.
        if (index.column() == ReasonColumn)
            return Qt::convertFromPlainText(result.reason);
        if (index.column() == StampColumn && result.evidence.isValid())
            return Qt::convertFromPlainText(result.evidence.logLine());
        return QVariant();
    case StateRole: return int(result.state);
    case LineRole: return result.evidence.line;
    case LogLineRole: return result.evidence.logLine();
    case IdRole: return result.id;
    default: return QVariant();
    }
}

QVariant CheckListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TitleColumn: return QStringLiteral("Проверка");
    case StateColumn: return QStringLiteral("Состояние");
    case ReasonColumn: return QStringLiteral("Причина");
    case StampColumn: return QStringLiteral("Строка");
    default: return QVariant();
    }
}

void CheckListModel::setResults(const QList<Checks::Result> &results, bool announceMovedEvidence)
{
    // Counts the passing results. This count is the summary row's number and is compared below to
    // decide whether that row is repainted.
    int sound = 0;
    for (const Checks::Result &result : results)
        sound += result.state == Checks::State::Pass ? 1 : 0;
    // A different number of rows means a different table, and the summary row moves. So the model
    // is reset and both due lists are cleared, with no per-row announcements.
    if (results.size() != m_results.size()) {
        beginResetModel();
        m_results = results;
        m_stampDue = QList<bool>(results.size(), false);
        m_reasonDue = m_stampDue;
        m_sound = sound;
        endResetModel();
        return;
    }
    for (int row = 0; row < results.size(); ++row) {
        const Checks::Result &now = results.at(row);
        const Checks::Result &was = m_results.at(row);
        // A changed title is handled like a changed state.
        const bool verdictChanged = now.state != was.state || now.title != was.title;
        const bool reasonChanged = now.reason != was.reason;
        const bool evidenceMoved = now.evidence.line != was.evidence.line || now.evidence.stamp != was.evidence.stamp;
        m_results[row] = now;
        if (verdictChanged) {
            // The whole row is announced, which covers its reason and stamp cells, so any pending
            // flags are cleared.
            m_reasonDue[row] = false;
            m_stampDue[row] = false;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            continue;
        }
        // The flags pile up across calls. A change stored during a call that does not announce is
        // still announced by the next call that does, even if the value has since changed back.
        m_reasonDue[row] = m_reasonDue.at(row) || reasonChanged;
        m_stampDue[row] = m_stampDue.at(row) || evidenceMoved;
        // Without announcing, the new values are stored and data() returns them, but views are not
        // told.
        if (!announceMovedEvidence)
            continue;
        // Single cells: a view repaints one cell for each, where a range of
        // cells repaints more. The line and the log line are read with the
        // stamp from the same row.
        if (m_reasonDue.at(row)) {
            m_reasonDue[row] = false;
            emit dataChanged(index(row, ReasonColumn), index(row, ReasonColumn));
        }
        if (m_stampDue.at(row)) {
            m_stampDue[row] = false;
            emit dataChanged(index(row, StampColumn), index(row, StampColumn));
        }
    }
    // The summary row is repainted only when the pass count changed, because its text depends only
    // on that count and the open flag.
    if (sound != m_sound) {
        m_sound = sound;
        emit dataChanged(index(summaryRow(), 0), index(summaryRow(), ColumnCount - 1));
    }
}

void CheckListModel::setSoundOpen(bool open)
{
    // Setting the same state again announces nothing.
    if (open == m_soundOpen)
        return;
    m_soundOpen = open;
    emit dataChanged(index(summaryRow(), 0), index(summaryRow(), ColumnCount - 1));
}
