/*
 * Keeps a bounded session log of the command lines sent and whether each one was answered. add
 * stores the masked line with its answer tags, as Waiting, or as Sent when no tags apply. received
 * and expire move Waiting entries to Answered or NoAnswer. m_waiting counts the Waiting entries,
 * so both can return at once when none are waiting.
 */
#include "commands/CommandLedger.h"

#include "commands/CommandAnswers.h"

namespace {

// Cuts only trailing CR and LF; leading ones stay.
QString stripEnds(const QString &text)
{
    qsizetype to = text.size();
    while (to > 0 && (text.at(to - 1) == QLatin1Char('\r') || text.at(to - 1) == QLatin1Char('\n')))
        --to;
    return text.left(to);
}

} // namespace

void CommandLedger::add(const QTime &time, qint64 nowMs, const QString &lineAsSent)
{
    expire(nowMs);
    Entry entry;
    entry.time = time;
    entry.sentMs = nowMs;
    entry.line = maskedCommandLine(lineAsSent);
    entry.tags = answerTagsForLine(lineAsSent);
    entry.state = entry.tags.isEmpty() ? State::Sent : State::Waiting;
    if (entry.state == State::Waiting)
        ++m_waiting;
    m_entries.push_back(std::move(entry));
    // Dropping the oldest entries beyond kMaxEntries also removes them from the Waiting count,
    // which keeps m_waiting equal to the number of Waiting entries.
    while (int(m_entries.size()) > kMaxEntries) {
        if (m_entries.front().state == State::Waiting)
            --m_waiting;
        m_entries.pop_front();
    }
}

bool CommandLedger::received(qint64 nowMs, const QString &line)
{
    // Timeouts are applied before matching, so an answer that arrives m_noAnswerMs or later after
    // sending no longer counts.
    bool changed = expire(nowMs);
    if (!m_waiting)
        return changed;
    // One incoming line can answer several waiting entries at once, e.g. two requests that both
    // wait for ">DS=". Each entry is answered by the first of its tags found anywhere in the line.
    for (Entry &entry : m_entries) {
        if (entry.state != State::Waiting)
            continue;
        for (const QString &tag : std::as_const(entry.tags)) {
            if (!line.contains(tag))
                continue;
            entry.state = State::Answered;
            entry.answerMs = nowMs - entry.sentMs;
            entry.answer = stripEnds(line);
            --m_waiting;
            changed = true;
            break;
        }
    }
    return changed;
}

bool CommandLedger::expire(qint64 nowMs)
{
    if (!m_waiting)
        return false;
    bool changed = false;
    for (Entry &entry : m_entries) {
        // E.g. with m_noAnswerMs at 3000, a line sent at 1000 ms turns into NoAnswer from 4000 ms
        // on.
        if (entry.state == State::Waiting && nowMs - entry.sentMs >= m_noAnswerMs) {
            entry.state = State::NoAnswer;
            --m_waiting;
            changed = true;
        }
    }
    return changed;
}

void CommandLedger::clear()
{
    m_entries.clear();
    m_waiting = 0;
}

QString CommandLedger::stateText(const Entry &entry)
{
    switch (entry.state) {
    case State::Sent:
        return QStringLiteral("отправлена");
    case State::Waiting:
        return QStringLiteral("ждёт ответа");
    case State::Answered:
        return QStringLiteral("ответ через %1 мс").arg(entry.answerMs);
    case State::NoAnswer:
        return QStringLiteral("нет ответа");
    }
    return {};
}

QString CommandLedger::lineText(const Entry &entry)
{
    QString text = entry.time.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  ") + entry.line
        + QStringLiteral("  —  ") + stateText(entry);
    if (entry.state == State::Answered)
        text += QStringLiteral(": ") + entry.answer;
    return text;
}

QStringList CommandLedger::lines() const
{
    QStringList result;
    for (const Entry &entry : m_entries)
        result << lineText(entry);
    return result;
}

QByteArray CommandLedger::text() const
{
    QString all = QStringLiteral("Журнал команд сеанса\r\n");
    for (const QString &line : lines())
        all += line + QStringLiteral("\r\n");
    return all.toUtf8();
}
