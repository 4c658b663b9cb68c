#pragma once

#include "sessionlog/SessionLog.h"
#include "sessionlog/model/LogSearch.h"

#include <QFrame>
#include <QTimer>

#include <atomic>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QThread;
class QToolButton;

// The search bar over the memo (Ctrl+F): the pattern (LogSearch), the number
// of matching lines the memo holds (LogSearchCount, kept up to date as lines
// come and go, at the memo's own pace), every match in view highlighted,
// Enter / F3 and Shift+F3 to the next and previous match, a check box for
// regular expressions, and on request the count over the whole session, read
// from the spool on a thread of its own with a progress bar and a cancel.
// Showing a match stops the memo following the stream, as a scroll by hand
// does; its button brings the reader back. Esc closes the bar.
class LogSearchBar : public QFrame
{
    Q_OBJECT
public:
    LogSearchBar(SessionLog &log, QPlainTextEdit *memo);
    ~LogSearchBar() override;

    void openBar();
    void closeBar();
    void next();
    void previous();

    const LogSearch::Pattern &pattern() const { return m_pattern; }
    // Matching lines in the memo.
    qsizetype matchCount() const { return m_flags.count(); }
    // Whether memo line (block) `line` matches.
    bool lineMatches(int line) const { return line >= 0 && line < m_flags.size() && m_flags.at(line); }
    // The memo line of the match shown; -1 when none.
    int currentLine() const { return m_current; }
    // The whole session's count while the bar searches it: -1 until known.
    qint64 sessionCount() const { return m_sessionCount; }
    bool sessionSearchRunning() const { return m_worker != nullptr; }

    // A slice of the memo's lines is matched per turn of the event loop, so
    // a new pattern over a full memo never stalls the window.
    static constexpr int kSliceMs = 8;
    static constexpr int kSessionDelayMs = 300;
    static constexpr int kSessionRefreshMs = 1000;

signals:
    // The pattern or the lines that match it changed.
    void matchesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBar();
    void onPatternEdited();
    void onMemoChanged(const SessionLog::MemoChange &change);
    void catchUp();
    void showCount();
    void showMatch(int line);
    void scheduleHighlight();
    void highlight();
    void place();
    void startSessionSearch();
    void refreshSessionCount();
    void runSessionSearch(SessionLog::SpoolSnapshot snapshot, qint64 from);
    void cancelSessionSearch();
    void sessionProgress(int generation, qint64 done);
    void sessionDone(int generation, const LogSearch::CountResult &result);

    SessionLog &m_log;
    QPlainTextEdit *m_memo;
    QLineEdit *m_edit;
    QPalette m_editPalette; // as it is while the pattern is fine
    QLabel *m_count;
    QCheckBox *m_regex;
    QCheckBox *m_session;
    QProgressBar *m_progress;
    QToolButton *m_cancel;
    LogSearch::Pattern m_pattern;
    LogSearch::LineFlags m_flags;
    int m_current = -1;
    QTimer m_scanTimer;
    QTimer m_highlightTimer;
    QTimer m_sessionTimer;
    QTimer m_sessionRefresh;

    QThread *m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
    int m_generation = 0;
    qint64 m_sessionBytes = 0;
    qint64 m_sessionCount = -1;
    // What the running count reads, and what the last finished one had read.
    qint64 m_sessionFrom = 0;
    qint64 m_sessionUpTo = 0;
    qsizetype m_sessionTailSeen = 0;
    qint64 m_sessionDoneBytes = 0;
    qsizetype m_sessionTail = 0;
};
