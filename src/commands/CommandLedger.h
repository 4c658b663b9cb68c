#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

#include <deque>

// The fate of every command line sent in the session: when, what (secrets
// masked) and whether the terminal answered. A line that asks for records
// (commandAnswerTable) waits for the first received line carrying one of
// them, for kNoAnswerMs at most; one that asks for nothing is only sent.
// Times are passed in (milliseconds of a monotonic clock), so the rules
// need no clock of their own.
class CommandLedger
{
public:
    enum class State { Sent, Waiting, Answered, NoAnswer };
    struct Entry
    {
        QTime time;      // local time of day it was sent
        qint64 sentMs = 0;
        QString line;    // as sent, without CR / LF, secrets masked
        QStringList tags; // the records that answer it
        State state = State::Sent;
        qint64 answerMs = -1; // how long the answer took
        QString answer;  // the answering record (masked by the caller)
    };

    static constexpr qint64 kNoAnswerMs = 5000;
    // Entries kept; the oldest go first.
    static constexpr int kMaxEntries = 10000;

    // The wait before "нет ответа"; tests shorten it.
    void setNoAnswerAfter(qint64 ms) { m_noAnswerMs = ms; }
    qint64 noAnswerAfter() const { return m_noAnswerMs; }

    void add(const QTime &time, qint64 nowMs, const QString &lineAsSent);
    // A received line, secrets already masked: it answers every waiting
    // entry it carries a record of. True when an entry changed.
    bool received(qint64 nowMs, const QString &line);
    // Waiting entries older than the wait become "нет ответа"; true when
    // one did.
    bool expire(qint64 nowMs);
    bool waiting() const { return m_waiting > 0; }
    void clear();

    const std::deque<Entry> &entries() const { return m_entries; }
    static QString stateText(const Entry &entry);
    // "hh:mm:ss.zzz  >I 1  —  ответ через 120 мс: >DS=4087"
    static QString lineText(const Entry &entry);
    // Every entry as lineText, oldest first: for the saved text and the
    // verdict's report.
    QStringList lines() const;
    // The saved text: a heading, then the lines, UTF-8 with CR LF.
    QByteArray text() const;

private:
    std::deque<Entry> m_entries;
    int m_waiting = 0;
    qint64 m_noAnswerMs = kNoAnswerMs;
};
