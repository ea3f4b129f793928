#include "ListBox.h"

#include <QSignalBlocker>

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A mouse press makes the line current before it selects it, so Click waits for the selection.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { emit Click(); });
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // Without an event the selection comes from code, which may set any, none included.
    if (!event || !selectionModel()->hasSelection())
        return command;
    const bool deselects =
        command.testAnyFlags(QItemSelectionModel::Deselect | QItemSelectionModel::Toggle) &&
        selectionModel()->isSelected(index);
    if (!index.isValid() || deselects)
        return QItemSelectionModel::NoUpdate;
    return command;
}

int ListBox::ListIndex() const {
    const QListWidgetItem* item = currentItem();
    if (item && item->isSelected())
        return currentRow();
    // A drag selects the line under the pointer before it makes that line current, and Click runs
    // in between: the selected line is the one shown, not the current one.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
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
