/*
 * Tests typed patterns against log lines, keeps per-line match flags for the memo, words Russian
 * line counts, and counts matches across the saved log's bytes. countInSavedLog reads the device
 * in chunks into a buffer that countLines trims to the unfinished last line; a final pass over
 * that remainder plus the tail counts the rest. Pattern compiles its expression once; an empty or
 * invalid pattern matches nothing.
 */
#include "sessionlog/model/LogSearch.h"

#include "core/Cp1251.h"

#include <QIODevice>

namespace LogSearch {

Pattern::Pattern(const QString &text, bool regularExpression) : m_text(text), m_regex(regularExpression)
{
    if (!m_regex || m_text.isEmpty())
        return;
    m_expression = QRegularExpression(m_text, QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::UseUnicodePropertiesOption);
    if (!m_expression.isValid()) {
        // patternErrorOffset is zero-based, so one is added to show a position counted from one.
        m_error = QStringLiteral("%1 (позиция %2)")
                      .arg(m_expression.errorString())
                      .arg(m_expression.patternErrorOffset() + 1);
        return;
    }
    m_expression.optimize();
}

bool Pattern::matches(const QString &line) const
{
    if (m_text.isEmpty() || !m_error.isEmpty())
        return false;
    if (m_regex)
        return m_expression.match(line).hasMatch();
    return line.contains(m_text, Qt::CaseInsensitive);
}

Pattern::Match Pattern::find(const QString &line, qsizetype from) const
{
    // from equal to the line's size is allowed, so an expression that can match empty text can
    // still hit at the end.
    if (m_text.isEmpty() || !m_error.isEmpty() || from > line.size())
        return {};
    if (!m_regex) {
        const qsizetype at = line.indexOf(m_text, from, Qt::CaseInsensitive);
        return at < 0 ? Match{} : Match{at, m_text.size()};
    }
    const QRegularExpressionMatch match = m_expression.match(line, from);
    if (!match.hasMatch())
        return {};
    return {match.capturedStart(), match.capturedLength()};
}

QString lineCountText(qint64 count)
{
    // Example: 21 gives ones 1, tens 21, so "строка"; 11 and 12–14 fall to "строк"; 22 gives
    // "строки".
    const qint64 tens = count % 100;
    const qint64 ones = count % 10;
    const char *word = "строк";
    if (ones == 1 && tens != 11)
        word = "строка";
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = "строки";
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

void LineFlags::clear()
{
    m_flags.clear();
    m_count = 0;
}

void LineFlags::append(bool set)
{
    m_flags.push_back(set ? 1 : 0);
    m_count += set ? 1 : 0;
}

void LineFlags::dropFront(qsizetype count)
{
    // Dropping all lines or more goes through clear, which also zeroes the count.
    if (count >= size()) {
        clear();
        return;
    }
    for (qsizetype i = 0; i < count; ++i) {
        // Each flag is 0 or 1, so subtracting it keeps m_count equal to the number of set flags.
        m_count -= m_flags.front();
        m_flags.pop_front();
    }
}

qsizetype LineFlags::next(qsizetype index) const
{
    const qsizetype n = size();
    if (m_count == 0 || n == 0)
        return -1;
    for (qsizetype step = 1; step <= n; ++step) {
        // The double modulo keeps i in [0, n) for any index; with n = 5 and index 4, step 1 wraps
        // to 0. The last step reaches index itself.
        const qsizetype i = ((index + step) % n + n) % n;
        if (m_flags[size_t(i)])
            return i;
    }
    return -1;
}

qsizetype LineFlags::previous(qsizetype index) const
{
    const qsizetype n = size();
    if (m_count == 0 || n == 0)
        return -1;
    for (qsizetype step = 1; step <= n; ++step) {
        // With n = 5 and index 0, step 1 gives (-1 % 5 + 5) % 5 = 4, the last line.
        const qsizetype i = ((index - step) % n + n) % n;
        if (m_flags[size_t(i)])
            return i;
    }
    return -1;
}

namespace {

constexpr qint64 kReadChunk = 1024 * 1024;

// Counts the whole lines of data (the rest, after the last LF, stays in it).
void countLines(QByteArray &data, const Pattern &pattern, CountResult &result, bool final)
{
    qsizetype start = 0;
    for (;;) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0) {
            // A non-final pass stops at the last LF and leaves the unfinished line for the next
            // chunk; the final pass takes it as a line unless nothing is left.
            if (!final || start >= data.size())
                break;
            end = data.size();
        }
        qsizetype stop = end;
        // A lone CR LF becomes empty and is not counted, which skips the saved log's closing blank
        // line.
        if (stop > start && data.at(stop - 1) == '\r')
            --stop;
        // The saved log's closing blank line is not a line of the session.
        if (stop > start) {
            ++result.lines;
            if (pattern.matches(Cp1251::toUnicode(data.constData() + start, stop - start)))
                ++result.matched;
        }
        start = end + 1;
    }
    // On the final pass start can be size + 1, hence the qMin.
    data.remove(0, qMin(start, data.size()));
}

} // namespace

CountResult countInSavedLog(QIODevice *device, qint64 bytes, const QByteArray &tail, const Pattern &pattern,
                            const std::atomic<bool> &cancel, const std::function<void(qint64 done)> &progress)
{
    CountResult result;
    QByteArray pending;
    qint64 done = 0;
    while (device && done < bytes) {
        if (cancel.load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return result;
        }
        const QByteArray chunk = device->read(qMin(kReadChunk, bytes - done));
        // A short read records the error but still falls through to count the tail.
        if (chunk.isEmpty()) {
            result.error = device->errorString();
            break;
        }
        done += chunk.size();
        pending += chunk;
        countLines(pending, pattern, result, false);
        if (progress)
            progress(done);
    }
    pending += tail;
    countLines(pending, pattern, result, true);
    if (progress)
        progress(bytes + tail.size());
    return result;
}

} // namespace LogSearch
