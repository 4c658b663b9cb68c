/*
 * setText marks the label only for the span of QLabel::setText. An invalidate reaching the layout
 * during that span is skipped when leavesRowAsItIs holds; any other invalidate lays the row out as
 * usual.
 */
#include "widgets/SteadyRowLayout.h"

#include <QLabel>

namespace {

// The label whose text is being set through SteadyRowLayout::setText (GUI
// thread only).
const QLabel *labelTakingText = nullptr;

} // namespace

void SteadyRowLayout::setText(QLabel *label, const QString &text)
{
    labelTakingText = label;
    label->setText(text);
    labelTakingText = nullptr;
}

void SteadyRowLayout::invalidate()
{
    if (labelTakingText && leavesRowAsItIs(labelTakingText))
        return;
    QHBoxLayout::invalidate();
}

bool SteadyRowLayout::leavesRowAsItIs(const QLabel *label) const
{
    const QWidget *row = parentWidget();
    if (!row || label->parentWidget() != row || label->wordWrap())
        return false;
    // A label counts only if its width comes from the row and the row's height is fixed.
    const bool widthFromRow = label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored
        || label->minimumWidth() == label->maximumWidth();
    return widthFromRow && row->minimumHeight() == row->maximumHeight();
}
