#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>

class QIODevice;

// The log's search without widgets: what a typed pattern matches in a line,
// which of the memo's lines match, the count's words, and the search of the
// whole session's saved-log bytes that runs off the window's thread.
namespace LogSearch {

// A typed pattern: plain text or a regular expression, both regardless of
// letter case. An empty pattern matches nothing.
class Pattern
{
public:
    Pattern() = default;
    Pattern(const QString &text, bool regularExpression);

    bool isEmpty() const { return m_text.isEmpty(); }
    // False for a regular expression Qt refuses; error() says why and where.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString text() const { return m_text; }
    bool isRegularExpression() const { return m_regex; }

    bool matches(const QString &line) const;
    // The first match at or after from as {start, length}; start -1 if none.
    struct Match
    {
        qsizetype start = -1;
        qsizetype length = 0;
    };
    Match find(const QString &line, qsizetype from = 0) const;

private:
    QString m_text;
    bool m_regex = false;
    QRegularExpression m_expression;
    QString m_error;
};

// "1 строка", "3 строки", "11 строк": the number and the Russian word for it.
QString lineCountText(qint64 count);

// One flag per memo line, top to bottom, and how many are set: the memo
// drops lines at its top and takes new ones at its end, and the count
// follows without looking at the other lines again.
class LineFlags
{
public:
    void clear();
    void append(bool set);
    void dropFront(qsizetype count);
    qsizetype size() const { return qsizetype(m_flags.size()); }
    qsizetype count() const { return m_count; }
    bool at(qsizetype index) const { return m_flags.at(size_t(index)) != 0; }
    // The nearest set flag after (before) index, going round at the end
    // (start); -1 when none is set.
    qsizetype next(qsizetype index) const;
    qsizetype previous(qsizetype index) const;

private:
    std::deque<char> m_flags;
    qsizetype m_count = 0;
};

// Matching lines of saved-log bytes (Windows-1251 lines ended by CR LF):
// the first `bytes` bytes of device, then `tail`. progress gets the bytes
// done now and then; cancel is looked at between chunks.
struct CountResult
{
    qint64 lines = 0;
    qint64 matched = 0;
    bool cancelled = false;
    QString error; // the device could not be read
};
CountResult countInSavedLog(QIODevice *device, qint64 bytes, const QByteArray &tail, const Pattern &pattern,
                            const std::atomic<bool> &cancel, const std::function<void(qint64 done)> &progress);

} // namespace LogSearch
