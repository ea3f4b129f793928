#include "TabStrip.h"

#include <QTabBar>
#include <algorithm>

namespace {
class FixedHeightTabBar : public QTabBar {
public:
    FixedHeightTabBar(int height, QWidget* parent) : QTabBar(parent), m_height(height) {}

protected:
    // All tabs take the width of the widest label, as fixed-width native tabs do.
    QSize tabSizeHint(int) const override {
        int width = 0;
        for (int tab = 0; tab < count(); ++tab)
            width = std::max(width, QTabBar::tabSizeHint(tab).width());
        return {width, m_height};
    }

private:
    int m_height;
};
} // namespace

TabStrip::TabStrip(int tabHeight, QWidget* parent) : QTabWidget(parent) {
    setTabBar(new FixedHeightTabBar(tabHeight, this));
    // The strip never takes the focus: a page switch hands it to the page's first field.
    setFocusPolicy(Qt::NoFocus);
    tabBar()->setFocusPolicy(Qt::NoFocus);
}
