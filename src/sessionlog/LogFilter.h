#pragma once

#include "sessionlog/SessionLog.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

class LogSearchBar;
class QLabel;
class QPlainTextEdit;
class QTextBlock;

// Shows only some of the memo's lines: those of chosen kinds (record tags),
// or those the search bar's pattern matches. The other lines are hidden in
// the memo, not removed: the spool, the saved log and the recording hold
// every line. A mark over the memo (LogFilterMark) says the filter is on and
// how many lines it hides.
class LogFilter : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Off, Kinds, Search };

    LogFilter(SessionLog &log, QPlainTextEdit *memo, LogSearchBar *search);

    void showAll();
    void showKinds(const QSet<QString> &kinds);
    void showSearchMatches();
    Mode mode() const { return m_mode; }
    QSet<QString> kinds() const { return m_kinds; }
    // Memo lines the filter hides now.
    int hiddenLines() const { return m_hidden; }
    // The kinds of the memo's lines with how many lines each, most first.
    QList<QPair<QString, int>> kindsInMemo() const;

private:
    void setMode(Mode mode);
    bool keeps(const QTextBlock &block) const;
    void applyFrom(int firstBlock);
    void onMemoChanged(const SessionLog::MemoChange &change);
    void onSearchChanged();
    void showMark();

    QPlainTextEdit *m_memo;
    LogSearchBar *m_search;
    QLabel *m_mark;
    Mode m_mode = Mode::Off;
    QSet<QString> m_kinds;
    QString m_appliedPattern;
    bool m_appliedRegex = false;
    int m_hidden = 0;
};
