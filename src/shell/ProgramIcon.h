#pragma once

#include <QIcon>

// The program's own icon, the picture installed under share/icons, built into the program so that
// every window shows it wherever the program runs from. Drawing it needs Qt's SVG icon engine.
inline QIcon programIcon() {
    return QIcon(QStringLiteral(":/icons/tolvane.svg"));
}
