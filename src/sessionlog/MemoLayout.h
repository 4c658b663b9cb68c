#pragma once

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringView>


namespace MemoWrap {

// Where a wrapped line of `text` that starts at `lineStart` should end, given
// that at most the characters up to `fitEnd` fit the memo's width. A log
// line breaks after a blank, ";" or "=" first, so that the numbers between
// them stay whole; inside a field only when no such break lies in the line
// (the field is wider than the memo).
int lineEnd(QStringView text, int lineStart, int fitEnd);

// Whether a line may end after `c`.
bool breaksAfter(QChar c);

} // namespace MemoWrap

// The memo's document layout: QPlainTextEdit's own, except that a wrapped
// block breaks where MemoWrap::lineEnd says. Qt's line breaking keeps
// "9;45;120;12" together as one number and would cut it anywhere; this
// layout fills each line character by character and moves the end back to
// the last separator. The text itself is untouched, so what is copied or
// saved is exactly what was appended.
//
// Blocks are still laid out lazily, only when the view asks for their
// extent (the visible ones and those around the scroll position).
class MemoLayout : public QPlainTextDocumentLayout
{
public:
    // view: the edit showing document, whose viewport sets the width.
    MemoLayout(QTextDocument *document, QPlainTextEdit *view);

    // Gives memo a new, empty document with this layout, carrying over the
    // old document's font, text option, margin and text.
    static MemoLayout *install(QPlainTextEdit *memo);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool wraps() const;
    // Lays out block with the separators-first breaks; true when its line
    // count changed.
    bool layoutLogBlock(const QTextBlock &block) const;

    QPointer<QPlainTextEdit> m_view;
};
