#pragma once

#include "checks/CheckBoard.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <QPointer>

class CalibrationPage;
class CheckWindow;
class QAction;
class QPlainTextEdit;
class SessionLog;

// The verdict in the window: the board the window's sink feeds, the action
// "Проверка терминала…" and the check window it opens (made at the first
// opening; nothing is judged while it is closed). A double click on a check
// brings its line into view in the session log and selects it.
class CheckSession : public QObject
{
    Q_OBJECT
public:
    // The action's parent is `window`, so it is one of its descendants.
    CheckSession(QWidget *window, SessionLog &log, QPlainTextEdit *memo, CalibrationPage &calibration);

    CheckBoard &board() { return m_board; }
    QAction *action() const { return m_action; }
    // The window, made if it is not there yet.
    CheckWindow *checkWindow();
    void showWindow();

    // The command ledger's lines, for the report's "Команды" section.
    void setCommandsSource(std::function<QStringList()> source) { m_commands = std::move(source); }

    // The session starts again (the full reset).
    void reset() { m_board.reset(); }

    // Scrolls the memo to session line `line` (its text as the log shows
    // it tells it apart where the memo no longer holds every line) and
    // selects it; false when the memo no longer shows it.
    bool showLogLine(qint64 line, const QString &logLine);

private:
    QWidget *m_window;
    SessionLog &m_log;
    QPointer<QPlainTextEdit> m_memo;
    CalibrationPage &m_calibration;
    CheckBoard m_board;
    QAction *m_action;
    QPointer<CheckWindow> m_checkWindow;
    std::function<QStringList()> m_commands;
};
