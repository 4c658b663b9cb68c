#pragma once

#include <QObject>

class QPlainTextEdit;
class QToolButton;

// Keeps the memo on its newest line while the reader follows the stream,
// whatever happens to the memo's size or visibility (a resize, a folded
// section, another page). Once the reader scrolls up, the memo keeps their
// place while lines arrive and shows it is paused: a button over its lower
// edge counts the new lines and brings the reader back to the end, as does
// scrolling to the end.
class MemoFollower : public QObject
{
    Q_OBJECT
public:
    explicit MemoFollower(QPlainTextEdit *memo);

    bool isFollowing() const { return m_following; }
    // Lines appended since the reader paused.
    qint64 unseenLines() const { return m_unseen; }
    QToolButton *button() const { return m_button; }

    // The log appended `count` lines at the end.
    void linesAppended(int count);
    // A paused reader's place (the first line in view) is held before the
    // log drops lines from the memo's top, and restored once `blocks` lines
    // went, so the reader stays on the lines they read.
    void holdPlace();
    void restorePlace(int blocks);
    // Back to the newest line and following (the button, a clear).
    void follow();
    // Stops following, as a scroll by hand does (a search shows a match):
    // the button brings the reader back.
    void pause();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollToEnd();
    void setFollowing(bool following);
    void placeButton();
    void updateButton();
    void setButtonRoom(int height);
    bool atEnd() const;

    QPlainTextEdit *m_memo;
    QToolButton *m_button;
    bool m_following = true;
    bool m_scrolling = false; // our own scroll moves, not the reader's
    qint64 m_unseen = 0;
    int m_buttonRoom = 0; // the viewport's bottom margin the button stands in
    int m_placeBlock = -1;
    int m_placeLine = 0;
};
