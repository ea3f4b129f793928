#include "FrameBox.h"

#include <QPainter>
#include <qdrawutil.h>

FrameBox::FrameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    const QRect frame = rect().adjusted(0, top, 0, 0);
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
    // The caption lies on the top edge, on the frame's own ground.
    const int indent = metrics.horizontalAdvance(u' ');
    const QRect caption(indent, 0, metrics.horizontalAdvance(title()) + 2 * indent, metrics.height());
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
}
