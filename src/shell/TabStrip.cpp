#include "TabStrip.h"

#include <QTabBar>

namespace {
class FixedHeightTabBar : public QTabBar {
public:
    FixedHeightTabBar(int height, QWidget* parent) : QTabBar(parent), m_height(height) {}

protected:
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(m_height);
        return size;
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
