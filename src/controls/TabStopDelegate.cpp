/*
 * Draws a list line in two layers, the style's background first and then the text through a
 * QTextOption that carries the tab distance, and widens the line's size hint by what the same tabs
 * add. Both read m_distance at the time of the call, so a new distance needs a repaint to show.
 */
#include "TabStopDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>
#include <cmath>

TabStopDelegate::TabStopDelegate(qreal distance, QObject* parent)
    : QStyledItemDelegate(parent), m_distance(distance) {}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The copy in text is drawn further down; left in the item, the style would draw it too.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus frame as the style draws them; the text on top.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
    QTextOption layout(item.displayAlignment);
    layout.setWrapMode(QTextOption::NoWrap);
    layout.setTabStopDistance(m_distance);
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(
        group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRectF(area), text, layout);
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const int expanded =
        item.fontMetrics.size(Qt::TextExpandTabs, item.text, static_cast<int>(std::lround(m_distance)))
            .width();
    const int plain = item.fontMetrics.horizontalAdvance(item.text);
    // Just the difference is added, so the icon and margins counted by the base hint stay as they
    // are. A text 90 pixels wide plain and 120 with its tabs expanded adds 30; an expanded width
    // that is no larger adds nothing.
    size.rwidth() += std::max(0, expanded - plain);
    return size;
}
