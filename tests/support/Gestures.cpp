#include "Gestures.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace Gestures {

void drag(QWidget* from, QPoint start, QWidget* to, QPoint end, int steps) {
    QWidget* top = from->window();
    QWindow* window = top->windowHandle();
    const QPoint a = from->mapTo(top, start);
    const QPoint b = to->mapTo(top, end);
    QTest::mousePress(window, Qt::LeftButton, {}, a);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(window, a + (b - a) * step / steps);
    QTest::mouseRelease(window, Qt::LeftButton, {}, b);
    // The next press is a press of its own, not the second half of a double click.
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

} // namespace Gestures
