/*
 * Computes the rectangles of a calibration column's cells from a Grid: a saved row's cells, the
 * title line, the entry line, the comment bar, plus the curve pane's height. Cells are laid left
 * to right from the grid's number width and middle width, and widths are clamped at zero so a
 * narrow line gives empty cells rather than negative ones.
 */
#include "calibration/model/CalibrationCells.h"

#include <QtGlobal>

namespace CalibrationCells {

namespace {

constexpr int kCommentEditMargin = 95;
constexpr int kCommentMargin = 4;

} // namespace

RowCells rowCells(const Grid &grid, int actionCellWidth, int height)
{
    const int middle = grid.middleWidth();
    const int levelLeft = grid.numberWidth + 2 * middle;
    RowCells cells;
    cells.number = QRect(0, 0, grid.numberWidth, height);
    cells.time = QRect(grid.numberWidth, 0, middle, height);
    cells.value = QRect(grid.numberWidth + middle, 0, middle, height);
    // The level cell takes what remains between the value cell and the action cell. For example,
    // with lineWidth 400, numberWidth 40, middle 80 and action 60, it starts at 200 with width
    // 140.
    cells.level = QRect(levelLeft, 0, qMax(0, grid.lineWidth - actionCellWidth - levelLeft), height);
    cells.action = QRect(grid.lineWidth - actionCellWidth, 0, actionCellWidth, height);
    return cells;
}

TitleCells titleCells(const Grid &grid, int titleLineWidth, int height)
{
    const int number = grid.numberWidth;
    const int middle = grid.middleWidth();
    const int left[5] = {0, number + 2, number + middle + 4, number + 2 * middle + 4, number + 3 * middle + 4};
    const int width[4] = {number - 2, middle - 2, middle - 4, middle - 4};
    TitleCells cells;
    for (int i = 0; i < 4; ++i) {
        cells.titles[size_t(i)] = QRect(left[i], 0, qMax(0, width[i]), height);
        // Each rule sits right after its title.
        cells.rules[size_t(i)] = QRect(left[i] + width[i], 0, kTitleRule, height);
    }
    // The fifth title takes whatever is left of the title line.
    cells.titles[4] = QRect(left[4], 0, qMax(0, titleLineWidth - left[4]), height);
    return cells;
}

EntryCells entryCells(const Grid &grid, int entryLineWidth, int height)
{
    const int number = grid.numberWidth;
    const int middle = grid.middleWidth();
    EntryCells cells;
    cells.number = QRect(0, 0, qMax(0, number - 2), height);
    cells.rules[0] = QRect(number - 2, 0, kEntryRule, height);
    cells.time = QRect(number, 0, qMax(0, middle), height);
    cells.rules[1] = QRect(number + middle, 0, kEntryRule, height);
    cells.value = QRect(number + middle + 2, 0, qMax(0, middle), height);
    cells.level = QRect(number + 2 * middle + 1, 1, qMax(0, middle - 1), height - 2);
    // The save button gets the width right of the level cell, flush right and centred vertically.
    const int saveWidth = qMax(0, entryLineWidth - number - 3 * middle - 1);
    cells.save = QRect(entryLineWidth - saveWidth, (height - kSaveHeight) / 2, saveWidth, kSaveHeight);
    return cells;
}

CommentCells commentCells(int barWidth, int barHeight, int labelWidth, int editHeight)
{
    const int editRight = barWidth - kCommentMargin;
    // The edit keeps width barWidth - 95 from its right edge but never starts inside label plus
    // margins. For example, barWidth 300 and label 60 give editLeft 91 and width 205.
    const int editLeft =
        qMax(editRight - (barWidth - kCommentEditMargin), kCommentMargin + labelWidth + kCommentMargin);
    const int top = (barHeight - editHeight) / 2;
    return {QRect(kCommentMargin, top, labelWidth, editHeight),
            QRect(editLeft, top, qMax(0, editRight - editLeft), editHeight)};
}

int curvePaneHeight(const CurvePaneMetrics &metrics, bool curveShown, int rowAreaHeight)
{
    if (!curveShown)
        return metrics.barHeight;
    // Space left after the bar and kept rows; the curve gets at least minimumCurveHeight.
    const int room = rowAreaHeight - metrics.barHeight - metrics.rowsKept * metrics.lineHeight;
    return metrics.barHeight + qMax(metrics.minimumCurveHeight, room);
}

} // namespace CalibrationCells
