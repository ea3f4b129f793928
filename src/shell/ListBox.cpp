/*
 * A single-selection list that reports through Click both when the current row changes and
 * whenever code sets the index.
 */
#include "ListBox.h"

#include <QSignalBlocker>

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this] { emit Click(); });
}

int ListBox::ListIndex() const {
    // The current row may be unselected, which counts as -1.
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? currentRow() : -1;
}

void ListBox::setListIndex(int index) {
    {
        // Silences currentRowChanged, so Click comes once, below, even for an unchanged row.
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
