#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QFileDialog;
class QHBoxLayout;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QToolButton;
class QWidget;
class LogFilter;
class LogSearchBar;
class QActionGroup;
class SessionLog;

// What the session log offers beyond its memo: the recording of the session
// to a file (the action RecordSessionAction and its footer button), and the
// memo's own context menu that gathers the log's tools. The window's menus
// stay as they are; all of this lives in the context menu, shortcuts and the
// footer's band.
class LogTools : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // The file name the save would propose now (unit ID, IMEI, time).
        std::function<QString()> proposedName;
        // A message for the footer's line.
        std::function<void(const QString &)> footerMessage;
        // Brings the logger page forward (the search opens over its memo).
        std::function<void()> showLogPage;
    };

    // window: the main window, parent of the action and the dialog.
    LogTools(QWidget *window, SessionLog &log, QPlainTextEdit *memo, QHBoxLayout *footerBand, Hooks hooks);

    QAction *recordAction() const { return m_recordAction; }
    QToolButton *recordButton() const { return m_recordButton; }
    QAction *searchAction() const { return m_searchAction; }
    LogSearchBar *searchBar() const { return m_searchBar; }
    LogFilter *filter() const { return m_filter; }
    // "Байты строки": the received bytes of memo line `block` as hex beside
    // text in a small window of their own (LineBytes); nullptr when the
    // line has none (a line of the memo's or the tool's own).
    QWidget *showLineBytes(int block);
    // Starts recording to path (the command line's --record); false with
    // the reason, which the footer shows as well.
    bool startRecording(const QString &path, QString *problem = nullptr);
    // Extra entries for the memo's context menu, added by the log's other
    // tools (search, the ledger) in the order they come.
    void addMenuAction(QAction *action);

private:
    QFileDialog *recordDialog();
    void onRecordTriggered(bool checked);
    void showRecordingState();
    void onRecordingFailed(const QString &reason);
    void showMemoMenu(const QPoint &position);
    void addViewMenus(QMenu *menu, int block);

    QWidget *m_window;
    SessionLog &m_log;
    QPlainTextEdit *m_memo;
    Hooks m_hooks;
    QAction *m_recordAction = nullptr;
    QAction *m_searchAction = nullptr;
    LogSearchBar *m_searchBar = nullptr;
    LogFilter *m_filter = nullptr;
    QActionGroup *m_stampGroup = nullptr;
    QToolButton *m_recordButton = nullptr;
    QFileDialog *m_recordDialog = nullptr;
    QList<QAction *> m_menuActions;
};
