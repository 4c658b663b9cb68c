#pragma once

#include "core/StatusColors.h"

#include <QPalette>

class QWidget;

// Colours go through the widget palette, never style sheets: a status colour
// is the palette's foreground (WindowText for labels, Text for edits).
void setForeground(QWidget *widget, QPalette::ColorRole role, Rgb colour);
// A panel's ground: the palette's Window colour, painted by the widget itself.
void fillBackground(QWidget *widget, Rgb colour);
