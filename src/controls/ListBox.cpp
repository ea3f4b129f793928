#include "ListBox.h"

#include <QSignalBlocker>

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A mouse press makes the line current before it selects it, so Click waits for the selection.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { emit Click(); });
}

int ListBox::ListIndex() const {
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? currentRow() : -1;
}

void ListBox::setListIndex(int index) {
    {
        const QSignalBlocker blocker(this);
        if (index < 0 || index >= count()) {
            setCurrentRow(-1);
            clearSelection();
        } else {
            setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    // The view does not repaint for changes made while its signals were blocked.
    viewport()->update();
    emit Click();
}
