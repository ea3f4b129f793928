#pragma once

#include <QColor>
#include <QPalette>

// The one look the window is laid out for: Qt's Fusion style, whatever style the desktop installs,
// with the desktop's own colours, light or dark.
namespace UiStyle {

// Sets Fusion and the desktop's palette, its disabled colours made distinct where the desktop
// leaves them equal to the active ones. Call once the application object exists.
void apply();

// The palette with its disabled texts dimmed towards their backgrounds, where they read the same
// as the active ones.
QPalette withDistinctDisabledColours(QPalette palette);

// True for a palette whose window is dark: light text on a dark ground.
bool isDark(const QPalette& palette);

} // namespace UiStyle
