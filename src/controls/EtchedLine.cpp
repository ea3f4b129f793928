/*
 * Fills the widget with one solid colour, worked out from the current palette at each paint, so a
 * changed palette leaves no stale colour behind.
 */
#include "EtchedLine.h"

#include "UiStyle.h"

#include <QPainter>

EtchedLine::EtchedLine(Part part, QWidget* parent) : QWidget(parent), m_part(part) {}

QColor EtchedLine::colour() const {
    if (!UiStyle::isDark(palette()))
        return m_part == Part::Shadow ? QColor(128, 128, 128) : QColor(Qt::white);
    const QColor window = palette().color(QPalette::Window);
    return m_part == Part::Shadow ? window.darker(200) : window.lighter(170);
}

void EtchedLine::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colour());
}
