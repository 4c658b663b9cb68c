/*
 * Builds the session log's tools around a SessionLog and its memo. These are recording to a file,
 * through a checkable action and an optional footer button; a search bar and line filter, only
 * when a memo exists; a group of timestamp modes; and a memo context menu. The context menu joins
 * the standard edit menu, the collected actions and menus built for the line under the pointer.
 * Recording state lives in the SessionLog alone, and showRecordingState copies it to the action
 * and button after every change signal or attempt. Hooks are optional callbacks, and each one is
 * checked before it is called.
 */
#include "app/LogTools.h"

#include "app/StatusLine.h"
#include "core/Cp1251.h"
#include "resources/Icons.h"
#include "sessionlog/LogFilter.h"
#include "sessionlog/LogSearchBar.h"
#include "sessionlog/model/LogView.h"
#include "sessionlog/SessionLog.h"
#include "telemetry/FieldScanner.h"
#include "widgets/FileDialogLook.h"

#include <QAction>
#include <QActionGroup>
#include <QFontDatabase>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>

LogTools::LogTools(QWidget *window, SessionLog &log, QPlainTextEdit *memo, QHBoxLayout *footerBand, Hooks hooks)
    : QObject(window), m_window(window), m_log(log), m_memo(memo), m_hooks(std::move(hooks))
{
    // triggered hands its checked state to onRecordTriggered, which decides between starting and
    // stopping.
    m_recordAction = new QAction(tr("Записывать сеанс в файл…"), window);
    m_recordAction->setObjectName(QStringLiteral("RecordSessionAction"));
    m_recordAction->setCheckable(true);
    m_recordAction->setToolTip(tr("Каждая принятая строка сразу пишется в файл в формате сохранённого лога"));
    connect(m_recordAction, &QAction::triggered, this, &LogTools::onRecordTriggered);

    // The button exists only when a footer band is given. Its click triggers the action, so button
    // and menu share one handler, and showRecordingState resets the button's own toggle.
    if (footerBand) {
        m_recordButton = new QToolButton;
        m_recordButton->setObjectName(QStringLiteral("RecordSessionButton"));
        m_recordButton->setCheckable(true);
        m_recordButton->setAutoRaise(true);
        m_recordButton->setFocusPolicy(Qt::NoFocus);
        m_recordButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(m_recordButton, &QToolButton::clicked, m_recordAction, &QAction::trigger);
        footerBand->addWidget(m_recordButton);
    }

    // These signals keep the action and button in step with the log, whatever starts or stops the
    // recording.
    connect(&m_log, &SessionLog::recordingChanged, this, &LogTools::showRecordingState);
    connect(&m_log, &SessionLog::recordingFailed, this, &LogTools::onRecordingFailed);

    m_searchAction = new QAction(tr("Найти в логе…"), window);
    m_searchAction->setObjectName(QStringLiteral("LogSearchAction"));
    m_searchAction->setShortcut(QKeySequence::Find);
    m_searchAction->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the window even without a memo, so it can still be found by name;
    // only the memo case connects it to anything.
    window->addAction(m_searchAction);
    if (m_memo) {
        m_searchBar = new LogSearchBar(m_log, m_memo);
        connect(m_searchAction, &QAction::triggered, this, [this] {
            if (m_hooks.showLogPage)
                m_hooks.showLogPage();
            m_searchBar->openBar();
        });
        addMenuAction(m_searchAction);
        // The filter is given the search bar so that it can show only the search matches.
        m_filter = new LogFilter(m_log, m_memo, m_searchBar);
    }

    // The memo's stamps: a view only.
    m_stampGroup = new QActionGroup(this);
    const struct
    {
        LogView::StampMode mode;
        const char *name;
        const char *caption;
    } stampModes[] = {
        {LogView::StampMode::Received, "StampReceivedAction", "как приняты"},
        {LogView::StampMode::FromStart, "StampFromStartAction", "от начала сеанса, мс"},
        {LogView::StampMode::Gap, "StampGapAction", "интервал до предыдущей строки, мс"},
    };
    for (const auto &row : stampModes) {
        auto *item = new QAction(QString::fromUtf8(row.caption), m_stampGroup);
        item->setObjectName(QLatin1String(row.name));
        item->setCheckable(true);
        item->setChecked(row.mode == LogView::StampMode::Received);
        // The mode is copied out because row lives in a local array that is gone once the
        // constructor returns.
        const LogView::StampMode mode = row.mode;
        connect(item, &QAction::triggered, this, [this, mode] { m_log.setStampMode(mode); });
    }

    if (m_memo) {
        m_memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_memo, &QWidget::customContextMenuRequested, this, &LogTools::showMemoMenu);
    }
    // The record action is added after search, so it comes later in the context menu.
    addMenuAction(m_recordAction);
    // Brings the action and button into line with the log's state before any signal arrives.
    showRecordingState();
}

void LogTools::addMenuAction(QAction *action)
{
    // Append order is the order the actions appear in the context menu.
    m_menuActions.append(action);
}

void LogTools::showMemoMenu(const QPoint &position)
{
    // A new menu is made for each request. WA_DeleteOnClose frees it after it closes, since popup
    // does not wait for a choice.
    QMenu *menu = m_memo->createStandardContextMenu(position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    for (QAction *action : std::as_const(m_menuActions))
        menu->addAction(action);
    // The line is the block under the click, not where the text cursor is.
    addViewMenus(menu, m_memo->cursorForPosition(position).blockNumber());
    menu->popup(m_memo->viewport()->mapToGlobal(position));
}
// Made at the first recording chosen by hand: a file dialog costs the
// start-up of a file list, and --record or no recording at all needs none.
QFileDialog *LogTools::recordDialog()
{
    if (m_recordDialog)
        return m_recordDialog;
    m_recordDialog = makeFileDialog(m_window, QStringLiteral("RecordDialog"), QFileDialog::AcceptSave);
    // An existing file is appended to, never replaced: no question about it.
    m_recordDialog->setOption(QFileDialog::DontConfirmOverwrite);
    m_recordDialog->setWindowTitle(tr("Записывать сеанс в файл"));
    return m_recordDialog;
}


void LogTools::onRecordTriggered(bool checked)
{
    if (!checked) {
        m_log.stopRecording();
        showRecordingState();
        return;
    }
    if (m_log.isRecording())
        return;
    QFileDialog *dialog = recordDialog();
    // A name is proposed only while the dialog has nothing selected, so a path chosen earlier
    // stays offered.
    if (m_hooks.proposedName && dialog->selectedFiles().value(0).isEmpty())
        dialog->selectFile(m_hooks.proposedName());
    // Runs modally; a cancel or an empty selection starts nothing.
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    if (chosen)
        startRecording(dialog->selectedFiles().constFirst());
    // After a cancel the action was left checked by its own trigger, and this unchecks it again.
    showRecordingState();
}

// Returns true once the log is recording. On failure the message goes to the footer and, when
// problem is given, into it as well.
bool LogTools::startRecording(const QString &path, QString *problem)
{
    QString reason;
    if (m_log.startRecording(path, &reason)) {
        if (m_hooks.footerMessage)
            m_hooks.footerMessage(tr("Сеанс записывается в файл %1").arg(QDir::toNativeSeparators(path)));
        return true;
    }
    const QString message =
        tr("Запись сеанса не начата: файл %1 не открыт (%2).").arg(QDir::toNativeSeparators(path), reason);
    if (m_hooks.footerMessage)
        m_hooks.footerMessage(message);
    if (problem)
        *problem = message;
    showRecordingState();
    return false;
}

// Recording has already stopped in the log, and its path is still readable for the message.
void LogTools::onRecordingFailed(const QString &reason)
{
    if (m_hooks.footerMessage)
        m_hooks.footerMessage(tr("Запись сеанса остановлена: не удалось записать в файл %1 (%2). "
                                 "Лог сеанса цел, его можно сохранить.")
                                  .arg(QDir::toNativeSeparators(m_log.recordingPath()), reason));
    showRecordingState();
}

void LogTools::showRecordingState()
{
    const bool on = m_log.isRecording();
    {
        // Blocks the action's signals while its check is set to match the log, so listeners hear
        // nothing.
        const QSignalBlocker block(m_recordAction);
        m_recordAction->setChecked(on);
    }
    if (!m_recordButton)
        return;
    m_recordButton->setChecked(on);
    m_recordButton->setIcon(on ? Icons::recordOn() : Icons::recordOff());
    if (on) {
        const QString name = QFileInfo(m_log.recordingPath()).fileName();
        // The button shows the file's name and its size formatted by FormatByteCount; the full
        // path goes to the tooltip.
        m_recordButton->setText(tr("Запись: %1, %2").arg(name, FormatByteCount(m_log.recordingSize())));
        m_recordButton->setToolTip(StatusLine::plainToolTip(tr("Сеанс записывается в %1. Нажмите, чтобы остановить запись.")
                                       .arg(QDir::toNativeSeparators(m_log.recordingPath()))));
    } else {
        m_recordButton->setText(tr("Запись"));
        m_recordButton->setToolTip(tr("Записывать сеанс в файл…"));
    }
}

// The bytes entry is enabled only when the line kept raw text. The stamp submenu adds the group's
// own actions, so a choice made here is the shared group state. The filter menu exists only with a
// memo.
void LogTools::addViewMenus(QMenu *menu, int block)
{
    QAction *bytes = menu->addAction(tr("Байты строки"));
    bytes->setObjectName(QStringLiteral("LineBytesAction"));
    const SessionLog::LineInfo *info = m_log.memoLineInfo(block);
    bytes->setEnabled(info && !info->raw.isEmpty());
    connect(bytes, &QAction::triggered, this, [this, block] { showLineBytes(block); });

    QMenu *stamps = menu->addMenu(tr("Метки времени"));
    stamps->addActions(m_stampGroup->actions());

    if (!m_filter)
        return;
    QMenu *filter = menu->addMenu(tr("Показывать строки"));
    filter->setObjectName(QStringLiteral("LogFilterMenu"));
    QAction *all = filter->addAction(tr("все строки"));
    all->setCheckable(true);
    all->setChecked(m_filter->mode() == LogFilter::Mode::Off);
    connect(all, &QAction::triggered, m_filter, &LogFilter::showAll);
    QAction *found = filter->addAction(tr("только найденные поиском"));
    found->setCheckable(true);
    found->setChecked(m_filter->mode() == LogFilter::Mode::Search);
    // Offered only while the search bar is open with a pattern.
    found->setEnabled(m_searchBar && !m_searchBar->isHidden() && !m_searchBar->pattern().isEmpty());
    connect(found, &QAction::triggered, m_filter, &LogFilter::showSearchMatches);
    filter->addSeparator();
    const QSet<QString> chosen = m_filter->kinds();
    // One checkable entry per kind found in the memo, with its count. A toggle starts from the
    // filter's current kinds, not from the snapshot taken when the menu opened.
    for (const auto &[kind, count] : m_filter->kindsInMemo()) {
        QAction *item = filter->addAction(tr("%1 (%2)").arg(kind).arg(count));
        item->setCheckable(true);
        item->setChecked(chosen.contains(kind));
        connect(item, &QAction::triggered, m_filter, [this, kind = kind](bool on) {
            QSet<QString> kinds = m_filter->kinds();
            if (on)
                kinds.insert(kind);
            else
                kinds.remove(kind);
            m_filter->showKinds(kinds);
        });
    }
}

// Returns nullptr when the line kept no raw text; otherwise it returns the new window, which
// deletes itself on close. The raw text is turned back into CP1251 bytes for the hex rows.
QWidget *LogTools::showLineBytes(int block)
{
    const SessionLog::LineInfo *info = m_log.memoLineInfo(block);
    if (!info || info->raw.isEmpty())
        return nullptr;
    const QByteArray bytes = Cp1251::fromUnicode(info->raw);
    auto *window = new QWidget(m_window, Qt::Window);
    window->setObjectName(QStringLiteral("LineBytes"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("Байты строки %1").arg(info->stamp.toString(QStringLiteral("HH:mm:ss.zzz"))));
    auto *layout = new QVBoxLayout(window);
    auto *view = new QPlainTextEdit(window);
    view->setObjectName(QStringLiteral("LineBytesView"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(tr("Принята в %1, байт: %2 (секреты скрыты)\n\n")
                           .arg(info->stamp.toString(QStringLiteral("HH:mm:ss.zzz")))
                           .arg(bytes.size())
                       + LogView::hexRows(bytes).join(QLatin1Char('\n')));
    layout->addWidget(view);
    window->resize(620, 220);
    window->show();
    return window;
}
