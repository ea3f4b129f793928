#include "ImportTableDelegate.h"

#include "ImportTableModel.h"

void ImportTableDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(ImportTableModel::GreyedRole).toBool())
        option->state &= ~QStyle::State_Enabled;
}
