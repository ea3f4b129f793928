#include "FrameBox.h"

#include <QPainter>
#include <QRegion>
#include <qdrawutil.h>

FrameBox::FrameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void FrameBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    // The caption lies on the top edge, which stops short of it on either side; what shows behind
    // it is the page, whatever its colour.
    const int indent = metrics.horizontalAdvance(u' ');
    const QRect caption(indent, 0, metrics.horizontalAdvance(title()) + 2 * indent, metrics.height());
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
    qDrawShadeRect(&painter, rect().adjusted(0, top, 0, 0), palette(), true, 1, 0);
    painter.setClipping(false);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
}
