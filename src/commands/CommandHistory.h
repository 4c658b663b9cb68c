#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QLineEdit;

// The console's recall of the command lines sent in this session, newest
// last, at most kMaxLines. Browsing starts after the newest line; stepping
// past it again gives back what was being typed before browsing began.
class CommandHistory
{
public:
    static constexpr int kMaxLines = 50;

    // A line was sent. A repeat of the newest line is kept once.
    void record(const QString &line);
    // The next older line; `current` is the edit's text, kept when browsing
    // starts. A newest line equal to it (the line just sent, still in the
    // box) is passed over. Nothing when there is no older line.
    std::optional<QString> older(const QString &current);
    // The next newer line, or the kept text after the newest. Nothing when
    // not browsing.
    std::optional<QString> newer();

    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
    int m_position = 0; // m_lines.size(): not browsing
    QString m_draft;
};

// The keyboard of the console edit `SendBox`: Enter sends like the button
// (through the same action, so only while it is enabled), Up and Down recall
// the lines sent before.
class ConsoleKeys : public QObject
{
    Q_OBJECT
public:
    // Lives as long as `box`.
    ConsoleKeys(QLineEdit *box, QAction *send);

    const CommandHistory &history() const { return m_history; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_box;
    QAction *m_send;
    CommandHistory m_history;
};
