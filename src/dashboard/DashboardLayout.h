#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The widget-free rules of the logger page's layout: how many columns the
// page's width allows and where the sections go, the fuel-level row columns
// and the connection title.
namespace DashboardLayout {

inline constexpr int kColumnUnit = 250; // narrowest comfortable column
inline constexpr int kMinColumns = 2;
inline constexpr int kMaxColumns = 4;

int columnCount(int clientWidth);
int columnWidth(int clientWidth, int columnCount);

// The sections moved between columns, in the order they are parked.
const QStringList &movableSections();

// Where the movable sections go for a column count: four lists, columns 1
// to 4, top to bottom. Column 1 lists what stands below PanelA1 and
// PanelA2, which never move. Every arrangement shows all ten sections.
using Placement = std::array<QStringList, kMaxColumns>;
const Placement &placement(int columnCount);

// A fuel-level row: caption 40, level, frequency and temperature cells
// with 8-pixel gaps between them and 16 pixels free at the right end.
struct FuelRowColumns
{
    int captionX, captionWidth;
    int levelX, levelWidth;
    int frequencyX, frequencyWidth;
    int temperatureX, temperatureWidth;
};
FuelRowColumns fuelRowColumns(int rowWidth);
QString temperatureTitle(int titleWidth);

// The connection section's title for the width its strip has left.
QString connectionTitle(int stripWidth, const QString &fullTitle);

} // namespace DashboardLayout
