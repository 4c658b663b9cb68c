#include "sessionlog/MemoLayout.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

namespace MemoWrap {

bool breaksAfter(QChar c)
{
    return c == QLatin1Char(';') || c == QLatin1Char('=') || c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int lineEnd(QStringView text, int lineStart, int fitEnd)
{
    if (fitEnd >= text.size() || fitEnd <= lineStart)
        return fitEnd;
    // A forced break (a CR or LF kept inside the log line) ends the line
    // where it is; so does a break that already falls on a separator.
    const QChar last = text[fitEnd - 1];
    if (last == QChar::LineSeparator || breaksAfter(last) || text[fitEnd].isSpace())
        return fitEnd;
    for (int end = fitEnd - 1; end > lineStart; --end) {
        if (breaksAfter(text[end - 1]))
            return end;
    }
    return fitEnd;
}

} // namespace MemoWrap

MemoLayout::MemoLayout(QTextDocument *document, QPlainTextEdit *view)
    : QPlainTextDocumentLayout(document), m_view(view)
{
}

MemoLayout *MemoLayout::install(QPlainTextEdit *memo)
{
    const QTextDocument *old = memo->document();
    auto *document = new QTextDocument(memo);
    auto *layout = new MemoLayout(document, memo);
    document->setDocumentLayout(layout);
    document->setDefaultFont(old->defaultFont());
    document->setDefaultTextOption(old->defaultTextOption());
    document->setDocumentMargin(old->documentMargin());
    document->setUndoRedoEnabled(old->isUndoRedoEnabled());
    document->setMaximumBlockCount(old->maximumBlockCount());
    if (!old->isEmpty())
        document->setPlainText(old->toPlainText());
    // The edit drops its own document and takes this one with the layout.
    memo->setDocument(document);
    return layout;
}

bool MemoLayout::wraps() const
{
    const QTextOption::WrapMode mode = document()->defaultTextOption().wrapMode();
    return mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
}

QRectF MemoLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (block.isValid() && wraps() && block.layout()->lineCount() == 0)
        layoutLogBlock(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void MemoLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The base lays out a block changed on its own at once, with Qt's breaks;
    // blocks of a larger change it leaves to be laid out when shown.
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    if (!wraps())
        return;
    // Only a change within one block leaves a laid-out block behind (the
    // base clears the others), and only that one is laid out again here.
    QTextDocument *doc = document();
    const QTextBlock block = doc->findBlock(from);
    if (block != doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1)) || !block.isValid())
        return;
    if (block.layout()->lineCount() > 0 && layoutLogBlock(block))
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

bool MemoLayout::layoutLogBlock(const QTextBlock &block) const
{
    const QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout *layout = block.layout();
    const int oldLines = block.lineCount();

    // Lines are filled character by character; where each one ends is then
    // chosen here.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout->setTextOption(option);

    // A wrapping QPlainTextEdit lays its text out to its viewport's width
    // (and lays everything out again when that changes).
    qreal width = m_view ? qreal(m_view->viewport()->width()) : 0;
    if (width <= 0)
        width = qreal(INT_MAX);
    width -= 2 * margin;

    const QString text = block.text();
    qreal height = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        const int start = line.textStart();
        const int fitEnd = start + line.textLength();
        const int end = MemoWrap::lineEnd(text, start, fitEnd);
        if (end != fitEnd)
            line.setNumColumns(end - start, width);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();

    const int lines = block.isVisible() ? layout->lineCount() : 0;
    const_cast<QTextBlock &>(block).setLineCount(lines);
    if (lines != oldLines) {
        // The view learns the new height as it would from the base layout.
        emit const_cast<MemoLayout *>(this)->documentSizeChanged(documentSize());
        return true;
    }
    return false;
}
