#pragma once

#include <QPoint>

class QWidget;

namespace Gestures {

// Presses the left button at a point of one widget, moves the pointer in steps to a point of
// another widget of the same window (or of the same one) and releases it there. Everything goes
// through the window, as the desktop delivers it, so the widget pressed keeps the mouse throughout.
void drag(QWidget* from, QPoint start, QWidget* to, QPoint end, int steps = 6);

} // namespace Gestures
