#pragma once

#include <QtGlobal>

// A colour as 0xAARRGGBB: the same type as QtGui's QRgb, so widgets take it
// as it is, without the telemetry layer depending on QtGui.
using Rgb = quint32;

// The status colours a value is shown in, by the names the terminal's service
// documentation uses. Exact RGB values: outside tests compare them.
namespace StatusColor {
inline constexpr Rgb clBlack = 0xFF000000u;
inline constexpr Rgb clGray = 0xFF808080u;
inline constexpr Rgb clRed = 0xFFFF0000u;
inline constexpr Rgb clOlive = 0xFF808000u;
inline constexpr Rgb clGreen = 0xFF008000u;
inline constexpr Rgb clMoneyGreen = 0xFFC0DCC0u;
inline constexpr Rgb clWhite = 0xFFFFFFFFu;
inline constexpr Rgb clLime = 0xFF00FF00u;
inline constexpr Rgb clYellow = 0xFFFFFF00u;
inline constexpr Rgb clLightGray = 0xFFEEEEEEu; // column and read-only edit background
inline constexpr Rgb clOrange = 0xFFFF8040u;    // markers of inputs 0 to 3
} // namespace StatusColor
