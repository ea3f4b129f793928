#pragma once

#include <QStyledItemDelegate>

// Draws a list's lines with tab characters expanded to uniform tab stops, which Qt's item views
// do not offer themselves.
class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TabStopDelegate(qreal distance, QObject* parent);

    // Pixels between two tab stops.
    qreal tabStopDistance() const { return m_distance; }
    void setTabStopDistance(qreal distance) { m_distance = distance; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    qreal m_distance;
};
