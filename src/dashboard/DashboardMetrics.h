#pragma once

#include <QString>

// Sizes and texts the logger page is built, filled and arranged with.
namespace DashboardMetrics {

constexpr int kSectionBorder = 4;
constexpr int kTitleBarHeight = 28;
constexpr int kTitleBarBorder = 2;
constexpr int kTitleButtonSize = 24;
constexpr int kTitleGap = 4;
constexpr int kCaptionGap = 8;
constexpr int kSensorCaptionWidth = 150;
constexpr int kGroupTitleIndent = 4;
constexpr int kSettingsEditWidth = 159;
constexpr int kPinEditWidth = 48;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 3;
constexpr int kConsoleHeight = 28;
constexpr int kMarkerSize = 10;
constexpr int kInputMarkerCell = 20;
constexpr int kFuelTitleHeight = 16;
constexpr int kEditHeight = 18;
constexpr int kBarHeight = 12;
constexpr int kReceivedCounterWidth = 110;
constexpr int kPlaceholderHeight = 40;
constexpr int kSensorTag = 1;
// A section that fills its column keeps room for a few rows of its content.
constexpr int kFillingSectionMinimum = 160;

inline const QString kUnset = QStringLiteral("---");
inline const QString kReset = QStringLiteral("-");
inline const QString kValuePrefix = QStringLiteral("LL_");
inline const QString kHintHide = QStringLiteral("Скрыть");
inline const QString kHintShow = QStringLiteral("Показать");

} // namespace DashboardMetrics
