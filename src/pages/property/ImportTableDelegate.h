#pragma once

#include <QStyledItemDelegate>

// Paints the import table's boxes that cannot be changed greyed, as a disabled check box is, while
// their cells stay enabled for the keyboard.
class ImportTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
