/*
 * Hides memo lines by toggling the visibility of QTextBlock objects; the text stays in the
 * document. showAll, showKinds and showSearchMatches go through setMode, which records the search
 * pattern it applies and runs applyFrom(0). applyFrom walks the blocks from a start index, flips
 * their visibility, makes the layout redo the changed part, and refreshes the mark. The log's
 * memoChanged re-applies the filter only to the appended blocks, or to all of them after a clear.
 * The search bar's matchesChanged re-applies it only when the pattern text or the regex flag
 * differs from the applied one, and a closed bar turns the filter off.
 */
#include "sessionlog/LogFilter.h"

#include "sessionlog/LogSearchBar.h"
#include "sessionlog/model/LogSearch.h"
#include "sessionlog/model/LogView.h"

#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

LogFilter::LogFilter(SessionLog &log, QPlainTextEdit *memo, LogSearchBar *search)
    : QObject(memo), m_memo(memo), m_search(search)
{
    // The label is a child of the memo so it floats over the text; showMark positions it.
    m_mark = new QLabel(memo);
    m_mark->setObjectName(QStringLiteral("LogFilterMark"));
    m_mark->setTextFormat(Qt::PlainText);
    m_mark->setAutoFillBackground(true);
    QPalette palette = m_mark->palette();
    palette.setColor(QPalette::Window, QColor(255, 236, 150));
    m_mark->setPalette(palette);
    m_mark->setMargin(3);
    m_mark->hide();
    connect(&log, &SessionLog::memoChanged, this, &LogFilter::onMemoChanged);
    if (m_search)
        connect(m_search, &LogSearchBar::matchesChanged, this, &LogFilter::onSearchChanged);
}

void LogFilter::showAll()
{
    m_kinds.clear();
    setMode(Mode::Off);
}

void LogFilter::showKinds(const QSet<QString> &kinds)
{
    m_kinds = kinds;
    // An empty set of kinds means no filter at all, the same as showAll.
    setMode(kinds.isEmpty() ? Mode::Off : Mode::Kinds);
}

void LogFilter::showSearchMatches()
{
    m_kinds.clear();
    setMode(Mode::Search);
}

void LogFilter::setMode(Mode mode)
{
    m_mode = mode;
    if (m_search) {
        // Recorded so onSearchChanged can tell a new pattern from the bar's many matchesChanged
        // signals (each scan slice, each memo change) that carry the same one.
        m_appliedPattern = m_search->pattern().text();
        m_appliedRegex = m_search->pattern().isRegularExpression();
    }
    applyFrom(0);
}

bool LogFilter::keeps(const QTextBlock &block) const
{
    switch (m_mode) {
    case Mode::Off:
        return true;
    case Mode::Kinds:
        return m_kinds.contains(LogView::lineKind(block.text()));
    case Mode::Search:
        // A closed bar or an empty pattern filters nothing.
        if (!m_search || m_search->isHidden() || m_search->pattern().isEmpty() || !m_search->pattern().isValid())
            return true;
        return m_search->pattern().matches(block.text());
    }
    // Reached only for a value outside the three modes.
    return true;
}

void LogFilter::applyFrom(int firstBlock)
{
    QTextDocument *doc = m_memo->document();
    // A negative start is clamped to 0; a start past the last block gives an invalid block and
    // returns before the mark is refreshed.
    QTextBlock block = doc->findBlockByNumber(qMax(0, firstBlock));
    if (!block.isValid())
        return;
    const int from = block.position();
    bool changed = false;
    for (; block.isValid(); block = block.next()) {
        const bool visible = keeps(block);
        if (block.isVisible() != visible) {
            block.setVisible(visible);
            changed = true;
        }
    }
    if (changed) {
        // The layout lays the changed blocks out again (a hidden one takes no room).
        doc->markContentsDirty(from, doc->characterCount() - from);
        // The viewport is repainted so the change shows before the next event.
        m_memo->viewport()->update();
    }
    showMark();
}

void LogFilter::onMemoChanged(const SessionLog::MemoChange &change)
{
    // New blocks are visible by default, so with the filter off and nothing hidden there is
    // nothing to redo.
    if (m_mode == Mode::Off && m_hidden == 0)
        return;
    const int blocks = m_memo->document()->blockCount();
    // Only the appended blocks are checked: with 500 blocks of which 20 are new, applyFrom(480).
    applyFrom(change.cleared ? 0 : qMax(0, blocks - change.appended));
}

void LogFilter::onSearchChanged()
{
    if (m_mode != Mode::Search || !m_search)
        return;
    const bool closed = m_search->isHidden();
    if (closed) {
        // Closing the bar while it drives the filter turns the filter off.
        showAll();
        return;
    }
    // keeps() asks the pattern itself rather than the bar's match list, so only a new pattern
    // needs a new walk.
    if (m_search->pattern().text() == m_appliedPattern && m_search->pattern().isRegularExpression() == m_appliedRegex)
        return;
    setMode(Mode::Search);
}

void LogFilter::showMark()
{
    // The count covers the whole document, including hidden lines left from earlier walks;
    // onMemoChanged relies on m_hidden.
    int hidden = 0;
    for (QTextBlock block = m_memo->document()->begin(); block.isValid(); block = block.next())
        hidden += block.isVisible() ? 0 : 1;
    m_hidden = hidden;
    if (m_mode == Mode::Off && hidden == 0) {
        m_mark->hide();
        return;
    }
    QString what;
    if (m_mode == Mode::Kinds) {
        // The kinds are sorted so the tooltip reads the same however the set is ordered.
        QStringList kinds(m_kinds.cbegin(), m_kinds.cend());
        kinds.sort();
        what = tr("только %1").arg(kinds.join(QStringLiteral(", ")));
    } else {
        what = tr("только найденные поиском");
    }
    m_mark->setText(tr("Фильтр: скрыто %1").arg(LogSearch::lineCountText(hidden)));
    m_mark->setToolTip(QStringLiteral("<p>%1</p>")
                           .arg(tr("Фильтр: %1. Показаны не все строки; в журнале сеанса, сохранённом логе и "
                                   "записи есть все. Снять фильтр: контекстное меню лога, «Показывать строки» → "
                                   "«все строки».")
                                    .arg(what)
                                    .toHtmlEscaped()));
    m_mark->adjustSize();
    // At the memo's top, under the search bar when it is open; the new-lines
    // button keeps the lower edge.
    const QRect area = m_memo->viewport()->geometry();
    const int top = m_search && !m_search->isHidden() ? m_search->geometry().bottom() + 1 : area.top();
    m_mark->move(area.left(), top);
    m_mark->show();
    m_mark->raise();
}

QList<QPair<QString, int>> LogFilter::kindsInMemo() const
{
    QHash<QString, int> counts;
    // Empty lines are left out of the counts.
    for (QTextBlock block = m_memo->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().isEmpty())
            ++counts[LogView::lineKind(block.text())];
    }
    QList<QPair<QString, int>> kinds;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        kinds.append({it.key(), it.value()});
    // Most lines come first, ties go alphabetically: {b: 5, a: 5, c: 2} gives a, b, c.
    std::sort(kinds.begin(), kinds.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return kinds;
}
