/*
 * A search bar floating over the top of the memo. catchUp fills m_flags with one match flag per
 * memo block, in time slices continued by a zero timer, and trims or resets the flags when the
 * memo drops or clears lines. next and previous move m_current between flagged blocks and select
 * the match. highlight marks matches only in the blocks in view and is deferred to a zero timer so
 * scrolls and scans coalesce. The optional session count runs on a worker thread over a spool
 * snapshot; a generation number discards queued results from runs that were cancelled, and a
 * refresh timer later counts only the newly added bytes. matchesChanged is emitted after each
 * scan, close and session result.
 */
#include "sessionlog/LogSearchBar.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QThread>
#include <QToolButton>

namespace {

// Matches in view, and the one shown by Enter / F3.
const QColor kMatchColour(255, 230, 110);
// Colour of the first mark on the current match's line.
const QColor kCurrentColour(255, 160, 60);
// Background of the edit while the regular expression does not compile.
const QColor kInvalidColour(255, 200, 200);
// A line with more matches than this shows only the first of them.
constexpr int kMaxMarksPerLine = 200;
// The progress bar runs from 0 to this; sessionProgress scales bytes read onto it.
constexpr int kProgressSteps = 1000;

QToolButton *smallButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // No focus, so clicking a button leaves the keyboard in the edit.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString richToolTip(const QString &plain)
{
    // Always rich and escaped: shown exactly as the text stands.
    return QStringLiteral("<p>%1</p>").arg(plain.toHtmlEscaped());
}

} // namespace

LogSearchBar::LogSearchBar(SessionLog &log, QPlainTextEdit *memo) : QFrame(memo), m_log(log), m_memo(memo)
{
    setObjectName(QStringLiteral("LogSearchBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    // Two rows: the memo's column is narrow.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 2, 2);
    rows->setSpacing(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    rows->addLayout(row);
    rows->addLayout(second);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("LogSearch"));
    m_edit->setPlaceholderText(tr("Найти в логе"));
    m_edit->setClearButtonEnabled(true);
    m_edit->installEventFilter(this);
    // The edit's own palette is kept so clearing the error colour is just a copy back.
    m_editPalette = m_edit->palette();
    row->addWidget(m_edit, 1);
    QToolButton *previousButton = smallButton(QStringLiteral("▲"), tr("Предыдущее совпадение (Shift+F3)"), this);
    previousButton->setObjectName(QStringLiteral("LogSearchPrevious"));
    QToolButton *nextButton = smallButton(QStringLiteral("▼"), tr("Следующее совпадение (Enter, F3)"), this);
    nextButton->setObjectName(QStringLiteral("LogSearchNext"));
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    QToolButton *closeButton = smallButton(QStringLiteral("✕"), tr("Закрыть поиск (Esc)"), this);
    closeButton->setObjectName(QStringLiteral("LogSearchClose"));
    row->addWidget(closeButton);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("LogSearchCount"));
    m_count->setTextFormat(Qt::PlainText);
    // A long count never widens the bar; the whole of it is in the tooltip.
    m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    second->addWidget(m_count, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("LogSearchProgress"));
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(50);
    m_progress->hide();
    second->addWidget(m_progress);
    m_cancel = smallButton(tr("Отмена"), tr("Прервать поиск по сеансу"), this);
    m_cancel->setObjectName(QStringLiteral("LogSearchCancel"));
    m_cancel->hide();
    second->addWidget(m_cancel);
    m_regex = new QCheckBox(tr("рег. выр."), this);
    m_regex->setObjectName(QStringLiteral("LogSearchRegex"));
    m_regex->setToolTip(tr("Искать по регулярному выражению (без учёта регистра букв)"));
    m_regex->setFocusPolicy(Qt::NoFocus);
    second->addWidget(m_regex);
    m_session = new QCheckBox(tr("во всём сеансе"), this);
    m_session->setObjectName(QStringLiteral("LogSearchSession"));
    m_session->setToolTip(tr("Сосчитать совпадения во всех строках сеанса с последней очистки, "
                             "а не только в показанных"));
    m_session->setFocusPolicy(Qt::NoFocus);
    second->addWidget(m_session);
    // The bar starts hidden; openBar or text put into the edit shows it.
    hide();

    connect(m_edit, &QLineEdit::textChanged, this, &LogSearchBar::onPatternEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, &LogSearchBar::next);
    connect(m_regex, &QCheckBox::toggled, this, &LogSearchBar::onPatternEdited);
    // The zero timer runs startSessionSearch after the toggle, which either starts a count or,
    // when unchecked, just clears it from the label.
    connect(m_session, &QCheckBox::toggled, this, [this] { m_sessionTimer.start(0); });
    connect(previousButton, &QToolButton::clicked, this, &LogSearchBar::previous);
    connect(nextButton, &QToolButton::clicked, this, &LogSearchBar::next);
    connect(closeButton, &QToolButton::clicked, this, &LogSearchBar::closeBar);
    // The checkbox is unchecked with its signals blocked, so the toggle does not schedule a new
    // search right after the cancel.
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        cancelSessionSearch();
        const QSignalBlocker block(m_session);
        m_session->setChecked(false);
        showCount();
    });

    // F3 and Shift+F3 work from the bar and from the memo; Esc from the bar.
    for (QWidget *scope : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_memo)}) {
        // The shortcuts are children of the bar; the variables exist only for Q_UNUSED.
        auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), scope, this, &LogSearchBar::next,
                                 Qt::WidgetWithChildrenShortcut);
        auto *shiftF3 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), scope, this, &LogSearchBar::previous,
                                      Qt::WidgetWithChildrenShortcut);
        Q_UNUSED(f3);
        Q_UNUSED(shiftF3);
    }
    // Esc is bound to the bar alone, so Esc in the memo does not close it.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &LogSearchBar::closeBar, Qt::WidgetWithChildrenShortcut);

    m_scanTimer.setSingleShot(true);
    connect(&m_scanTimer, &QTimer::timeout, this, &LogSearchBar::catchUp);
    m_highlightTimer.setSingleShot(true);
    connect(&m_highlightTimer, &QTimer::timeout, this, &LogSearchBar::highlight);
    m_sessionTimer.setSingleShot(true);
    connect(&m_sessionTimer, &QTimer::timeout, this, &LogSearchBar::startSessionSearch);
    m_sessionRefresh.setSingleShot(true);
    m_sessionRefresh.setInterval(kSessionRefreshMs);
    connect(&m_sessionRefresh, &QTimer::timeout, this, &LogSearchBar::refreshSessionCount);

    connect(&m_log, &SessionLog::memoChanged, this, &LogSearchBar::onMemoChanged);
    // Scrolling changes which blocks are in view, so the marks are redone.
    connect(m_memo->verticalScrollBar(), &QScrollBar::valueChanged, this, &LogSearchBar::scheduleHighlight);
    // The memo is filtered for resizes, shows and the Find key.
    m_memo->installEventFilter(this);
}

LogSearchBar::~LogSearchBar()
{
    // The worker holds a raw pointer to this bar, so the thread is stopped and joined before the
    // bar goes away.
    cancelSessionSearch();
}

bool LogSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // A hidden bar is placed when it opens.
        if (!isHidden())
            place();
        scheduleHighlight();
    } else if (watched == m_memo && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Find)) {
        // The window's Ctrl+F takes the key while the window is active; this
        // serves the memo when it gets the key itself.
        openBar();
        return true;
    } else if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift+Enter goes back; a plain Enter reaches returnPressed and goes forward.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ShiftModifier)) {
            previous();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void LogSearchBar::place()
{
    const QRect area = m_memo->viewport()->geometry();
    const int width = area.width();
    // The bar is as wide as the viewport, so x is area.left(): left 2, width 300, right 301 gives
    // 301 + 1 - 300 = 2.
    setGeometry(area.right() + 1 - width, area.top(), width, sizeHint().height());
}

void LogSearchBar::openBar()
{
    showBar();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void LogSearchBar::showBar()
{
    // A second open changes nothing, so repeated Ctrl+F keeps the scan and the current match.
    if (!isHidden())
        return;
    show();
    raise();
    place();
    // onMemoChanged ignores a hidden bar, so flags from before the close may not fit the memo and
    // are rebuilt.
    m_flags.clear();
    m_current = -1;
    catchUp();
    if (m_session->isChecked())
        m_sessionTimer.start(0);
}

void LogSearchBar::closeBar()
{
    if (isHidden())
        return;
    hide();
    // matchesChanged at the end lets a search-driven filter see the bar closed.
    cancelSessionSearch();
    m_scanTimer.stop();
    m_flags.clear();
    m_current = -1;
    m_memo->setExtraSelections({});
    QTextCursor cursor = m_memo->textCursor();
    cursor.clearSelection();
    m_memo->setTextCursor(cursor);
    m_memo->setFocus(Qt::OtherFocusReason);
    emit matchesChanged();
}

void LogSearchBar::onPatternEdited()
{
    // Text put into the edit while the bar is closed opens it: a search is
    // never running out of sight.
    if (isHidden()) {
        m_pattern = LogSearch::Pattern(m_edit->text(), m_regex->isChecked());
        // The pattern is set first so the scan inside showBar already uses the new text.
        showBar();
    }
    m_pattern = LogSearch::Pattern(m_edit->text(), m_regex->isChecked());
    QPalette palette = m_editPalette;
    if (m_pattern.isValid()) {
        m_edit->setToolTip(QString());
    } else {
        // An invalid pattern reddens the edit and puts the error in its tooltip; catchUp then
        // clears the flags.
        palette.setColor(QPalette::Base, kInvalidColour);
        m_edit->setToolTip(richToolTip(tr("Ошибка в регулярном выражении: %1").arg(m_pattern.error())));
    }
    m_edit->setPalette(palette);
    m_flags.clear();
    m_current = -1;
    catchUp();
    cancelSessionSearch();
    // -1 means no session count is known, and the label shows none.
    m_sessionCount = -1;
    if (m_session->isChecked())
        m_sessionTimer.start(kSessionDelayMs);
    showCount();
}

void LogSearchBar::onMemoChanged(const SessionLog::MemoChange &change)
{
    if (isHidden())
        return;
    // The memo's only block of an empty document becomes its first line.
    if (change.cleared || m_flags.size() <= 1) {
        m_flags.clear();
        m_current = -1;
    } else {
        // Flags of the lines dropped from the top go, and the current match shifts: current 10
        // with 4 dropped becomes 6, current 3 becomes -1.
        m_flags.dropFront(change.dropped);
        m_current = m_current >= change.dropped ? m_current - change.dropped : -1;
    }
    catchUp();
}

void LogSearchBar::catchUp()
{
    m_scanTimer.stop();
    if (m_pattern.isEmpty() || !m_pattern.isValid() || isHidden()) {
        m_flags.clear();
        showCount();
        scheduleHighlight();
        emit matchesChanged();
        return;
    }
    const QTextDocument *doc = m_memo->document();
    const int blocks = doc->blockCount();
    // More flags than blocks means the document shrank unseen, so the scan starts over.
    if (m_flags.size() > blocks)
        m_flags.clear();
    QElapsedTimer slice;
    slice.start();
    // The scan resumes at the first block without a flag.
    QTextBlock block = doc->findBlockByNumber(int(m_flags.size()));
    while (block.isValid() && m_flags.size() < blocks) {
        m_flags.append(m_pattern.matches(block.text()));
        block = block.next();
        // The clock is read every 256 blocks; past kSliceMs the scan yields and resumes from the
        // zero timer on the next event-loop turn.
        if ((m_flags.size() & 255) == 0 && slice.elapsed() >= kSliceMs) {
            m_scanTimer.start(0);
            break;
        }
    }
    showCount();
    scheduleHighlight();
    emit matchesChanged();
}

void LogSearchBar::showCount()
{
    if (m_pattern.isEmpty()) {
        m_count->clear();
        return;
    }
    // The number counts lines that match, not matches; an invalid pattern shows 0.
    QString text = LogSearch::lineCountText(m_pattern.isValid() ? m_flags.count() : 0);
    // The ellipsis shows while the scan still has blocks to go.
    if (m_scanTimer.isActive())
        text += QStringLiteral("…");
    if (m_session->isChecked() && m_pattern.isValid()) {
        if (m_sessionCount >= 0)
            text += tr(" · в сеансе: %1").arg(LogSearch::lineCountText(m_sessionCount));
        else if (m_worker)
            text += tr(" · ищу в сеансе…");
    }
    m_count->setText(text);
    m_count->setToolTip(richToolTip(text));
}

void LogSearchBar::next()
{
    if (m_flags.count() == 0)
        return;
    int from = m_current;
    // With no current match the search starts from the line above the first one in view.
    if (from < 0)
        from = m_memo->cursorForPosition(QPoint(0, 0)).blockNumber() - 1;
    showMatch(int(m_flags.next(from)));
}

void LogSearchBar::previous()
{
    if (m_flags.count() == 0)
        return;
    int from = m_current;
    if (from < 0) {
        const QRect view = m_memo->viewport()->rect();
        // Backwards with no current match, the search starts from the line below the last one in
        // view.
        from = m_memo->cursorForPosition(view.bottomRight()).blockNumber() + 1;
    }
    showMatch(int(m_flags.previous(from)));
}

void LogSearchBar::showMatch(int line)
{
    const QTextBlock block = m_memo->document()->findBlockByNumber(line);
    // A negative line, returned when there is no match to go to, is ignored.
    if (line < 0 || !block.isValid())
        return;
    m_current = line;
    // The reader looks at a match: the memo stops following the stream.
    if (MemoFollower *follower = m_log.follower())
        follower->pause();
    // The first match in the line is selected; without one the cursor sits at the line's start.
    const LogSearch::Pattern::Match match = m_pattern.find(block.text());
    QTextCursor cursor(block);
    if (match.start >= 0) {
        cursor.setPosition(block.position() + int(match.start));
        cursor.setPosition(block.position() + int(match.start + match.length), QTextCursor::KeepAnchor);
    }
    m_memo->setTextCursor(cursor);
    m_memo->centerCursor();
    scheduleHighlight();
}

void LogSearchBar::scheduleHighlight()
{
    // Requests within one event-loop turn share one highlight pass.
    if (!m_highlightTimer.isActive())
        m_highlightTimer.start(0);
}

void LogSearchBar::highlight()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!isHidden() && !m_pattern.isEmpty() && m_pattern.isValid()) {
        const QRect view = m_memo->viewport()->rect();
        // Only blocks from the top to the bottom of the viewport are marked, so the cost follows
        // the view, not the log.
        QTextBlock block = m_memo->cursorForPosition(QPoint(0, 0)).block();
        const int last = m_memo->cursorForPosition(view.bottomRight()).blockNumber();
        for (; block.isValid() && block.blockNumber() <= last; block = block.next()) {
            const int number = block.blockNumber();
            // Blocks the scan has not reached yet are tested directly.
            if (number < m_flags.size() ? !m_flags.at(number) : !m_pattern.matches(block.text()))
                continue;
            const QString text = block.text();
            qsizetype from = 0;
            for (int n = 0; n < kMaxMarksPerLine;) {
                const LogSearch::Pattern::Match match = m_pattern.find(text, from);
                if (match.start < 0)
                    break;
                // A zero-length match (a* against b) would repeat forever, so the search steps one
                // character on and nothing is marked.
                if (match.length == 0) {
                    from = match.start + 1;
                    continue;
                }
                QTextEdit::ExtraSelection mark;
                mark.cursor = QTextCursor(block);
                mark.cursor.setPosition(block.position() + int(match.start));
                mark.cursor.setPosition(block.position() + int(match.start + match.length), QTextCursor::KeepAnchor);
                // Only the first mark on the current line is in the current colour.
                mark.format.setBackground(number == m_current && n == 0 ? kCurrentColour : kMatchColour);
                marks.append(mark);
                from = match.start + match.length;
                ++n;
            }
        }
    }
    // The whole list replaces the old marks; an empty one clears them.
    m_memo->setExtraSelections(marks);
}

void LogSearchBar::cancelSessionSearch()
{
    m_sessionTimer.stop();
    m_sessionRefresh.stop();
    if (!m_worker)
        return;
    // The worker polls the shared flag; wait blocks the GUI thread until it returns.
    m_cancelFlag->store(true);
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // The new generation makes queued progress and results from the stopped worker stale.
    ++m_generation;
    m_progress->hide();
    m_cancel->hide();
}

void LogSearchBar::startSessionSearch()
{
    cancelSessionSearch();
    m_sessionCount = -1;
    if (isHidden() || !m_session->isChecked() || m_pattern.isEmpty() || !m_pattern.isValid()) {
        showCount();
        return;
    }
    // A fresh count reads the spool from byte 0.
    runSessionSearch(m_log.spoolSnapshot(), 0);
}

void LogSearchBar::refreshSessionCount()
{
    // A refresh runs only after a count has finished and while no worker runs.
    if (m_worker || isHidden() || !m_session->isChecked() || m_sessionCount < 0)
        return;
    SessionLog::SpoolSnapshot snapshot = m_log.spoolSnapshot();
    // Counting only the new bytes is sound only when no lines sat in memory, last time or now, and
    // the spool has not shrunk.
    if (m_sessionTail == 0 && snapshot.tail.isEmpty() && snapshot.bytes >= m_sessionDoneBytes) {
        // Nothing new: the timer waits another interval.
        if (snapshot.bytes == m_sessionDoneBytes) {
            m_sessionRefresh.start();
            return;
        }
        // Only the lines that came since the last count are read.
        runSessionSearch(std::move(snapshot), m_sessionDoneBytes);
        return;
    }
    // Cleared, or lines kept in memory: counted afresh.
    m_sessionCount = -1;
    runSessionSearch(std::move(snapshot), 0);
}

void LogSearchBar::runSessionSearch(SessionLog::SpoolSnapshot snapshot, qint64 from)
{
    m_sessionFrom = from;
    m_sessionUpTo = snapshot.bytes;
    m_sessionTailSeen = snapshot.tail.size();
    // Bytes to read are the spool after from plus the memory tail: 10000 spool bytes, from 8000,
    // tail 500 gives 2500.
    m_sessionBytes = snapshot.bytes - from + snapshot.tail.size();
    m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
    const int generation = ++m_generation;
    LogSearchBar *bar = this; // the destructor waits for the thread
    m_worker = QThread::create([bar, generation, from, snapshot = std::move(snapshot), pattern = m_pattern,
                                cancel = m_cancelFlag] {
        QFile spool(snapshot.path);
        LogSearch::CountResult result;
        // With an empty path there is no spool file and only the tail is counted.
        if (!snapshot.path.isEmpty() && (!spool.open(QIODevice::ReadOnly) || !spool.seek(from))) {
            result.error = spool.errorString();
        } else {
            // Progress is posted to the bar's thread with this run's generation, so stale posts
            // can be told apart.
            const auto progress = [bar, generation](qint64 done) {
                QMetaObject::invokeMethod(bar, [bar, generation, done] { bar->sessionProgress(generation, done); },
                                          Qt::QueuedConnection);
            };
            result = LogSearch::countInSavedLog(snapshot.path.isEmpty() ? nullptr : &spool, snapshot.bytes - from,
                                                snapshot.tail, pattern, *cancel, progress);
        }
        QMetaObject::invokeMethod(bar, [bar, generation, result] { bar->sessionDone(generation, result); },
                                  Qt::QueuedConnection);
    });
    m_worker->setObjectName(QStringLiteral("LogSessionSearch"));
    // A count of the newest lines only is too short to show its progress.
    if (from == 0) {
        m_progress->setValue(0);
        m_progress->show();
        m_cancel->show();
    }
    // Low priority keeps the count from competing with the window's thread.
    m_worker->start(QThread::LowPriority);
    showCount();
}

void LogSearchBar::sessionProgress(int generation, qint64 done)
{
    // Stale runs are ignored, and zero bytes would divide by zero.
    if (generation != m_generation || m_sessionBytes <= 0)
        return;
    // 1250 bytes done of 2500 sets the bar to 500 of 1000.
    m_progress->setValue(int(done * kProgressSteps / m_sessionBytes));
}

void LogSearchBar::sessionDone(int generation, const LogSearch::CountResult &result)
{
    // A result from a cancelled run, or with no worker left, is dropped.
    if (generation != m_generation || !m_worker)
        return;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_progress->hide();
    m_cancel->hide();
    if (result.cancelled || !result.error.isEmpty()) {
        m_sessionCount = -1;
    } else {
        // A count of the newest bytes adds to the previous total; a full count starts from 0.
        m_sessionCount = (m_sessionFrom > 0 ? m_sessionCount : 0) + result.matched;
        // How far the spool was read and how big the tail was decide whether the next refresh can
        // count only new bytes.
        m_sessionDoneBytes = m_sessionUpTo;
        m_sessionTail = m_sessionTailSeen;
        // Lines keep coming: the count follows them once a second.
        m_sessionRefresh.start();
    }
    showCount();
    if (!result.error.isEmpty())
        m_count->setText(m_count->text() + tr(" · сеанс не прочитан: %1").arg(result.error));
    emit matchesChanged();
}
