#include "ImportCellAccessible.h"

#include "ImportTableAccessible.h"
#include "ImportTableModel.h"

#include <QHeaderView>
#include <QTableView>

ImportCellAccessible::ImportCellAccessible(QTableView* view, int row, int column)
    : m_view(view), m_row(row), m_column(column) {}

QString ImportCellAccessible::toggleActionName() {
    return QStringLiteral("toggle");
}

QModelIndex ImportCellAccessible::index() const {
    if (!m_view || !m_view->model() || m_row < 0 || m_column < 0)
        return {};
    return m_view->model()->index(m_row, m_column);
}

bool ImportCellAccessible::isBox() const {
    return m_row >= 0 && m_column >= 0 && ImportTableModel::isBoxColumn(m_column) &&
           index().data(Qt::CheckStateRole).isValid();
}

bool ImportCellAccessible::isValid() const {
    return m_view && m_view->model() && m_column < m_view->model()->columnCount() &&
           m_row < m_view->model()->rowCount();
}

QWindow* ImportCellAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ImportCellAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString ImportCellAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    if (m_column < 0)
        return t == QAccessible::Name && m_row >= 0 ? QString::number(m_row + 1) : QString();
    const QString header = m_view->model()->headerData(m_column, Qt::Horizontal).toString();
    if (m_row < 0)
        return t == QAccessible::Name ? header : QString();
    switch (t) {
    case QAccessible::Name:
        // A box is named by its column; its state is what it says.
        return isBox() ? header : index().data(Qt::DisplayRole).toString();
    case QAccessible::Description:
        return index().data(ImportTableModel::RowMessageRole).toString();
    default:
        return {};
    }
}

QRect ImportCellAccessible::rect() const {
    if (!isValid() || m_column < 0)
        return {};
    if (m_row < 0) {
        const QHeaderView* header = m_view->horizontalHeader();
        const QPoint origin = header->mapToGlobal(QPoint(header->sectionViewportPosition(m_column), 0));
        return {origin, QSize(header->sectionSize(m_column), header->height())};
    }
    const QRect cell = m_view->visualRect(index());
    return {m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
}

QAccessible::Role ImportCellAccessible::role() const {
    if (m_column < 0)
        return QAccessible::RowHeader;
    if (m_row < 0)
        return QAccessible::ColumnHeader;
    return isBox() ? QAccessible::CheckBox : QAccessible::Cell;
}

QAccessible::State ImportCellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    if (m_row < 0 || m_column < 0) {
        // The vertical header is hidden.
        state.invisible = m_column < 0;
        return state;
    }
    const QModelIndex cell = index();
    const Qt::ItemFlags flags = cell.flags();
    state.selectable = true;
    state.focusable = true;
    state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(cell);
    state.focused = m_view->hasFocus() && m_view->currentIndex() == cell;
    state.editable = flags.testFlag(Qt::ItemIsEditable);
    if (isBox()) {
        state.checkable = true;
        state.checked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        state.disabled = cell.data(ImportTableModel::GreyedRole).toBool();
    }
    const QRect visible = m_view->viewport()->rect();
    state.invisible = !visible.intersects(m_view->visualRect(cell));
    return state;
}

void* ImportCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool ImportCellAccessible::isSelected() const {
    return m_row >= 0 && m_view && m_view->selectionModel() && m_view->selectionModel()->isSelected(index());
}

QList<QAccessibleInterface*> ImportCellAccessible::columnHeaderCells() const {
    QAccessibleInterface* table = parent();
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    if (!cells || m_row < 0 || m_column < 0)
        return {};
    return {table->child(ImportTableAccessible::childIndex(m_view, -1, m_column))};
}

QStringList ImportCellAccessible::actionNames() const {
    if (isBox() && index().flags().testFlag(Qt::ItemIsUserCheckable))
        return {toggleActionName()};
    return {};
}

void ImportCellAccessible::doAction(const QString& actionName) {
    if (actionName != toggleActionName() || !actionNames().contains(actionName))
        return;
    const QModelIndex cell = index();
    const bool checked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    m_view->model()->setData(cell, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
