#pragma once

// Reading back how the memo wrapped its last line.

#include "sessionlog/MemoLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextLayout>

namespace MemoWrapTest {

// The text of each visual line of the memo's last block, laid out as the
// view lays it out.
inline QStringList visualLines(QPlainTextEdit &memo)
{
    const QTextBlock block = memo.document()->lastBlock();
    memo.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    QStringList lines;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines << block.text().mid(line.textStart(), line.textLength());
    }
    return lines;
}

// Every line but the last ends after a separator, and is as long as it can
// be: with the next line's first field it would not fit the memo.
inline QString breakFault(const QPlainTextEdit &memo, const QStringList &lines)
{
    const QFontMetricsF metrics(memo.document()->defaultFont());
    const qreal width = memo.viewport()->width() - 2 * memo.document()->documentMargin();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!MemoWrap::breaksAfter(lines[i].back()))
            return QStringLiteral("line %1 ends inside a field: %2").arg(i).arg(lines.join('|'));
        const QString &next = lines[i + 1];
        int field = 0;
        while (field < next.size() && !MemoWrap::breaksAfter(next[field]))
            ++field;
        const QString longer = lines[i] + next.left(field + 1);
        if (metrics.horizontalAdvance(longer.trimmed()) <= width)
            return QStringLiteral("line %1 breaks early: \"%2\" fits %3 px: %4")
                .arg(i).arg(longer).arg(width).arg(lines.join('|'));
    }
    return QString();
}

} // namespace MemoWrapTest
