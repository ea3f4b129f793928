#pragma once

#include <QTabWidget>

// The tab strip of the main window: a row of tabs over an empty display area, on which the page
// panels lie as siblings. Its tab row is held to a given height so that it ends above the pages, and
// its tabs are all of one width.
class TabStrip : public QTabWidget {
    Q_OBJECT

public:
    TabStrip(int tabHeight, QWidget* parent);
};
