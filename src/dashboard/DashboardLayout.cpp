/*
 * Width-only rules for the logger page: column count and width, the section placements per count,
 * the fuel-row cells, and the short or full titles. Nothing here touches a widget, so each result
 * follows from its integer arguments alone.
 */
#include "dashboard/DashboardLayout.h"

#include <QtGlobal>

namespace DashboardLayout {

namespace {
constexpr int kFuelCaptionWidth = 40;
constexpr int kFuelGap = 8;
constexpr int kFuelRightMargin = 16;
// Caption, three gaps and the right margin.
constexpr int kFuelFixedWidth = kFuelCaptionWidth + 3 * kFuelGap + kFuelRightMargin;
constexpr int kFullTemperatureTitleWidth = 70;
constexpr int kFullConnectionTitleWidth = 126;
} // namespace

int columnCount(int clientWidth)
{
    // Whole 250-pixel units, clamped to 2..4. For example, 1100 pixels gives 4, and 499 pixels
    // gives 1, which is raised to 2.
    return qBound(kMinColumns, clientWidth / kColumnUnit, kMaxColumns);
}

int columnWidth(int clientWidth, int columnCount)
{
    // Integer division: the remainder pixels are left unused. A negative width gives 0, and a
    // count of 0 or less gives 0.
    return columnCount > 0 ? qMax(0, clientWidth) / columnCount : 0;
}

const QStringList &movableSections()
{
    // PanelA1 and PanelA2 are absent from this list because they never move.
    static const QStringList order{
        QStringLiteral("PanelA3"), QStringLiteral("PanelA4"), QStringLiteral("PanelB1"), QStringLiteral("PanelB2"),
        QStringLiteral("PanelB3"), QStringLiteral("PanelC1"), QStringLiteral("PanelC2"), QStringLiteral("PanelC3")};
    return order;
}

const Placement &placement(int columnCount)
{
    // Narrow pages keep "Навигация" and "Дискретные входы / выходы" too: the
    // other sections stay in their columns and order, the two go where there
    // is room, and the sections that fill the rest of their column (PanelA4,
    // PanelC3) stay last.
    static const Placement four{
        QStringList{QStringLiteral("PanelA3")},
        QStringList{QStringLiteral("PanelB2")},
        QStringList{QStringLiteral("PanelC2"), QStringLiteral("PanelC1"), QStringLiteral("PanelA4")},
        QStringList{QStringLiteral("PanelB1"), QStringLiteral("PanelB3"), QStringLiteral("PanelC3")}};
    static const Placement three{
        QStringList{QStringLiteral("PanelA3"), QStringLiteral("PanelA4")},
        QStringList{QStringLiteral("PanelB2"), QStringLiteral("PanelB3"), QStringLiteral("PanelB1")},
        QStringList{QStringLiteral("PanelC2"), QStringLiteral("PanelC1"), QStringLiteral("PanelC3")},
        QStringList{}};
    static const Placement two{
        QStringList{QStringLiteral("PanelA3"), QStringLiteral("PanelB1"), QStringLiteral("PanelC1"),
                    QStringLiteral("PanelA4")},
        QStringList{QStringLiteral("PanelB2"), QStringLiteral("PanelB3"), QStringLiteral("PanelC2"),
                    QStringLiteral("PanelC3")},
        QStringList{}, QStringList{}};
    // Counts above 4 use the four-column placement. Any count other than 3 or 4, including values
    // below 2, uses the two-column one.
    if (columnCount >= 4)
        return four;
    return columnCount == 3 ? three : two;
}

FuelRowColumns fuelRowColumns(int rowWidth)
{
    // For example, a 300-pixel row gives cells of (300 − 80) / 3 = 73. Temperature takes the
    // remaining 74, with levelX 48, frequencyX 129 and temperatureX 210, leaving 16 pixels at the
    // right. Rows narrower than 80 pixels get zero-width cells.
    const int cell = qMax(0, (rowWidth - kFuelFixedWidth) / 3);
    const int temperature = qMax(0, rowWidth - kFuelFixedWidth - 2 * cell);
    FuelRowColumns c{};
    c.captionX = 0;
    c.captionWidth = kFuelCaptionWidth;
    c.levelX = kFuelCaptionWidth + kFuelGap;
    c.levelWidth = cell;
    c.frequencyX = c.levelX + cell + kFuelGap;
    c.frequencyWidth = cell;
    c.temperatureX = c.frequencyX + cell + kFuelGap;
    c.temperatureWidth = temperature;
    return c;
}

QString temperatureTitle(int titleWidth)
{
    // Widths of 70 or more take the full heading; narrower cells take the short one.
    return titleWidth >= kFullTemperatureTitleWidth ? QStringLiteral("Температура") : QStringLiteral("Темп.");
}

QString connectionTitle(int stripWidth, const QString &fullTitle)
{
    // Strips narrower than 126 pixels show only "COM" in place of the full title.
    return stripWidth >= kFullConnectionTitleWidth ? fullTitle : QStringLiteral("COM");
}

} // namespace DashboardLayout
