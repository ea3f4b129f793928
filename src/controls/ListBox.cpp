#include "ListBox.h"

#include <QSignalBlocker>

ListBox::ListBox(QWidget* parent) : QListView(parent), m_lines(new LineModel(this)) {
    setModel(m_lines);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A mouse press makes the line current before it selects it, so Click waits for the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!signalsBlocked())
            emit Click();
    });
}

void ListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QList<int>& roles) {
    // A line's record is never shown.
    if (roles == QList<int>{LineModel::RecordRole})
        return;
    // Qt's list view lays out every line again after any change of data, 32767 of them. Lines of one
    // size never move when a text changes; their size is measured on the last line, so a change of
    // its text still takes the full way.
    const bool textChanged = roles.isEmpty() || roles.contains(Qt::DisplayRole);
    if (uniformItemSizes() && (bottomRight.row() < count() - 1 || !textChanged)) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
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
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return current.row();
    // A drag selects the line under the pointer before it makes that line current, and Click runs
    // in between: the selected line is the one shown, not the current one.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

int ListBox::currentRow() const {
    return currentIndex().row();
}

void ListBox::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
    const QSignalBlocker blocker(this);
    selectionModel()->setCurrentIndex(m_lines->index(row), command);
}

QRect ListBox::lineRect(int line) const {
    return visualRect(m_lines->index(line));
}

void ListBox::setListIndex(int index) {
    {
        const QSignalBlocker blocker(this);
        if (index < 0 || index >= count()) {
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            selectionModel()->clearSelection();
        } else {
            selectionModel()->setCurrentIndex(m_lines->index(index), QItemSelectionModel::ClearAndSelect);
        }
    }
    emit Click();
}
