#pragma once

#include <QRect>

#include <array>

// Where the cells of a calibration column stand. The title line, the entry
// line and every row share one grid: a number cell, three equal cells (time,
// reading, level) and an action cell at the right end, so that the columns
// of text line up whatever the column's width. No widgets: the column places
// its widgets on these rectangles.
namespace CalibrationCells {

// The grid of one line: the number and action cells' widths and the line's
// width; the three middle cells share what is left.
struct Grid
{
    int numberWidth = 0;
    int actionWidth = 0;
    int lineWidth = 0;

    int middleWidth() const { return (lineWidth - numberWidth - actionWidth) / 3; }
};

// The fixed cells of a column's lines, in pixels: the row number, the
// delete button, the action cell at the right end, and a line's height.
constexpr int kNumberWidth = 40;
constexpr int kDeleteWidth = 73;
constexpr int kActionWidth = 75;
constexpr int kLineHeight = 25;

constexpr int kTitleRule = 4; // the rule after each of the first four titles
constexpr int kEntryRule = 2; // the rule after the entry's number and time
constexpr int kSaveHeight = 22;

// A saved row: number, time, reading, level, the delete button. The middle
// cells follow the grid; the level cell runs up to the action cell, which is
// actionCellWidth wide at the row's right end.
struct RowCells
{
    QRect number, time, value, level, action;
};
RowCells rowCells(const Grid &grid, int actionCellWidth, int height);

// The title line: five titles, a rule after each of the first four; the
// last title runs to the end of the title line (titleLineWidth).
struct TitleCells
{
    std::array<QRect, 5> titles;
    std::array<QRect, 4> rules;
};
TitleCells titleCells(const Grid &grid, int titleLineWidth, int height);

// The entry line: the number, the live time and reading, the level edit and
// the save button, which takes the rest of the entry line (entryLineWidth).
struct EntryCells
{
    QRect number, time, value, level, save;
    std::array<QRect, 2> rules;
};
EntryCells entryCells(const Grid &grid, int entryLineWidth, int height);

// The comment bar: its label at the left, the edit flush right, its width the
// bar's less editMargin, narrowed rather than covering a wider label.
struct CommentCells
{
    QRect label, edit;
};
CommentCells commentCells(int barWidth, int barHeight, int labelWidth, int editHeight);

// The curve pane's height in the row area's bottom margin: the bar alone, or
// with the curve about what the row area has beside a few rows kept in view.
struct CurvePaneMetrics
{
    int barHeight = 0;
    int lineHeight = 0;
    int rowsKept = 0;
    int minimumCurveHeight = 0;
};
int curvePaneHeight(const CurvePaneMetrics &metrics, bool curveShown, int rowAreaHeight);

} // namespace CalibrationCells
