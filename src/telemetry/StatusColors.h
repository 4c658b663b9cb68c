#pragma once

#include <QRgb>

// The status colours a value is shown in, by the names the terminal's service
// documentation uses. Exact RGB values: outside tests compare them.
namespace StatusColor {
inline constexpr QRgb clBlack = 0xFF000000u;
inline constexpr QRgb clGray = 0xFF808080u;
inline constexpr QRgb clRed = 0xFFFF0000u;
inline constexpr QRgb clOlive = 0xFF808000u;
inline constexpr QRgb clGreen = 0xFF008000u;
inline constexpr QRgb clMoneyGreen = 0xFFC0DCC0u;
inline constexpr QRgb clWhite = 0xFFFFFFFFu;
inline constexpr QRgb clLime = 0xFF00FF00u;
inline constexpr QRgb clYellow = 0xFFFFFF00u;
inline constexpr QRgb clLightGray = 0xFFEEEEEEu; // column and read-only edit background
inline constexpr QRgb clOrange = 0xFFFF8040u;    // markers of inputs 0 to 3
} // namespace StatusColor
