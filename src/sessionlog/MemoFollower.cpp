#include "sessionlog/MemoFollower.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// Gap between the new-lines button and the memo's lower edge.
constexpr int kButtonMargin = 6;

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

} // namespace

MemoFollower::MemoFollower(QPlainTextEdit *memo) : QObject(memo), m_memo(memo)
{
    m_button = new QToolButton(memo);
    m_button->setObjectName(QStringLiteral("MemoNewLines"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setToolTip(tr("Лог приостановлен: показать новые строки и следить за ними"));
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &MemoFollower::follow);

    QScrollBar *bar = memo->verticalScrollBar();
    // The reader's own moves (wheel, arrows, dragging, paging) come as
    // actions, with the position they lead to; a relayout after a resize or
    // a new width never does, so it cannot pause the memo.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        if (!m_scrolling)
            setFollowing(bar->sliderPosition() >= bar->maximum());
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (m_following)
            scrollToEnd();
    });
    memo->installEventFilter(this);
}

bool MemoFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo) {
        switch (event->type()) {
        case QEvent::Show:
            // Lines appended while hidden make the memo bring its cursor
            // into view as it shows; the end, or the paused reader's place,
            // wins over that.
            holdPlace();
            static_cast<QObject *>(m_memo)->event(event);
            if (m_following)
                scrollToEnd();
            else
                restorePlace(0);
            placeButton();
            return true;
        case QEvent::Resize:
            if (m_following)
                scrollToEnd();
            placeButton();
            break;
        case QEvent::KeyPress:
            // Keys move the view after this filter has run.
            if (isNavigationKey(static_cast<QKeyEvent *>(event)->key())) {
                QTimer::singleShot(0, this, [this] {
                    if (!m_scrolling)
                        setFollowing(atEnd());
                });
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool MemoFollower::atEnd() const
{
    const QScrollBar *bar = m_memo->verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void MemoFollower::scrollToEnd()
{
    QScrollBar *bar = m_memo->verticalScrollBar();
    const QScopedValueRollback<bool> guard(m_scrolling, true);
    const int before = bar->value();
    bar->setValue(bar->maximum());
    // A scroll moves the pixels already drawn and paints only the strip it
    // uncovered; when the newest line wraps (a note, a long record), the
    // moved pixels may be stale and leave a blank band over its first line.
    // Short lines, the steady stream, keep the cheap move.
    if (bar->value() != before && m_memo->document()->lastBlock().lineCount() > 1)
        m_memo->viewport()->update();
}

void MemoFollower::setFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    if (following) {
        m_unseen = 0;
        scrollToEnd();
    }
    updateButton();
}

void MemoFollower::follow()
{
    m_unseen = 0;
    m_following = true;
    scrollToEnd();
    updateButton();
}

void MemoFollower::pause()
{
    setFollowing(false);
}

void MemoFollower::linesAppended(int count)
{
    if (m_following) {
        scrollToEnd();
        return;
    }
    m_unseen += count;
    updateButton();
}

void MemoFollower::holdPlace()
{
    m_placeBlock = -1;
    if (m_following)
        return;
    // The first line the reader sees: its block and its line within it.
    const QTextCursor top = m_memo->cursorForPosition(QPoint(0, 0));
    m_placeBlock = top.blockNumber();
    m_placeLine = 0;
    if (const QTextLayout *layout = top.block().layout()) {
        const QTextLine line = layout->lineForTextPosition(top.positionInBlock());
        if (line.isValid())
            m_placeLine = line.lineNumber();
    }
}

void MemoFollower::restorePlace(int blocks)
{
    if (m_following || m_placeBlock < 0)
        return;
    // The memo scrolls by visual lines; the same lines are now `blocks`
    // blocks higher up.
    const int target = m_placeBlock - blocks;
    QScrollBar *bar = m_memo->verticalScrollBar();
    const QScopedValueRollback<bool> guard(m_scrolling, true);
    if (target < 0) {
        bar->setValue(0);
    } else {
        const QTextBlock block = m_memo->document()->findBlockByNumber(target);
        bar->setValue(block.firstLineNumber() + m_placeLine);
    }
    m_placeBlock = -1;
}

namespace {

// The memo's viewport margins are its own business; the follower takes the
// bottom one while its button shows, so no line is ever under the button.
struct ViewportMargins : QAbstractScrollArea
{
    static void setBottom(QAbstractScrollArea *area, int height)
    {
        const auto set = static_cast<void (QAbstractScrollArea::*)(const QMargins &)>(
            &ViewportMargins::setViewportMargins);
        (area->*set)(QMargins(0, 0, 0, height));
    }
};

} // namespace

void MemoFollower::updateButton()
{
    // Paused with nothing new below, there is nothing to go to.
    if (m_following || m_unseen <= 0) {
        if (m_button->isVisible() || m_buttonRoom != 0) {
            m_button->hide();
            setButtonRoom(0);
        }
        return;
    }
    m_button->setText(tr("↓ к новым строкам (%1)").arg(m_unseen));
    m_button->adjustSize();
    setButtonRoom(m_button->sizeHint().height() + 2 * kButtonMargin);
    placeButton();
    m_button->show();
    m_button->raise();
}

void MemoFollower::setButtonRoom(int height)
{
    if (height == m_buttonRoom)
        return;
    m_buttonRoom = height;
    // The line at the top stays where it is; the viewport only gets shorter.
    const QScopedValueRollback<bool> guard(m_scrolling, true);
    ViewportMargins::setBottom(m_memo, height);
}

void MemoFollower::placeButton()
{
    // In the strip below the lines, never over them.
    const QRect area = m_memo->viewport()->geometry();
    const QSize size = m_button->sizeHint();
    m_button->setGeometry(area.left() + (area.width() - size.width()) / 2, area.bottom() + 1 + kButtonMargin,
                          size.width(), size.height());
}
