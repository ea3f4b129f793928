#include "ImportTableAccessible.h"

#include "ImportCellAccessible.h"
#include "ImportTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* view = qobject_cast<QTableView*>(object);
    if (view && view->objectName() == u"grdPreview" && qobject_cast<ImportTableModel*>(view->model()))
        return new ImportTableAccessible(view);
    return nullptr;
}

} // namespace

ImportTableAccessible::ImportTableAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {
    QAbstractItemModel* model = view->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [this] { forgetCells(); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, [this] { forgetCells(); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, [this] { forgetCells(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, [this] { forgetCells(); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, [this] { followCurrentBox(); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [this] { followCurrentBox(); });
}

ImportTableAccessible::~ImportTableAccessible() {
    forgetCells();
}

void ImportTableAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    static_cast<void>(installed);
}

QTableView* ImportTableAccessible::view() const {
    return static_cast<QTableView*>(object());
}

void ImportTableAccessible::forgetCells() const {
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

int ImportTableAccessible::columnCount() const {
    return view()->model() ? view()->model()->columnCount() : 0;
}

int ImportTableAccessible::rowCount() const {
    return view()->model() ? view()->model()->rowCount() : 0;
}

int ImportTableAccessible::childIndex(const QTableView* view, int row, int column) {
    // The header row first, the vertical header's column first in each row (hidden or not).
    return (row + 1) * (view->model()->columnCount() + 1) + column + 1;
}

int ImportTableAccessible::childCount() const {
    return (rowCount() + 1) * (columnCount() + 1);
}

QAccessibleInterface* ImportTableAccessible::child(int index) const {
    const int columns = columnCount() + 1;
    if (index < 0 || index >= childCount() || columns == 1)
        return nullptr;
    if (const auto found = m_cells.constFind(index); found != m_cells.constEnd())
        return QAccessible::accessibleInterface(found.value());
    auto* cell = new ImportCellAccessible(view(), index / columns - 1, index % columns - 1);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int ImportTableAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

QAccessibleInterface* ImportTableAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(childIndex(view(), row, column));
}

QAccessibleInterface* ImportTableAccessible::childAt(int x, int y) const {
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(point);
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* ImportTableAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

void* ImportTableAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int ImportTableAccessible::selectedCellCount() const {
    return view()->selectionModel() ? int(view()->selectionModel()->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface*> ImportTableAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (view()->selectionModel()) {
        for (const QModelIndex& index : view()->selectionModel()->selectedIndexes())
            cells << cellAt(index.row(), index.column());
    }
    return cells;
}

QString ImportTableAccessible::columnDescription(int column) const {
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

QList<int> ImportTableAccessible::selectedRows() const {
    QList<int> rows;
    if (view()->selectionModel()) {
        for (const QModelIndex& index : view()->selectionModel()->selectedRows())
            rows << index.row();
    }
    return rows;
}

bool ImportTableAccessible::isRowSelected(int row) const {
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
}

bool ImportTableAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    view()->selectRow(row);
    return true;
}

bool ImportTableAccessible::unselectRow(int row) {
    if (!isRowSelected(row))
        return false;
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void ImportTableAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetCells();
}

void ImportTableAccessible::reportCurrentCell(QTableView* view) {
    const QModelIndex current = view->currentIndex();
    if (!QAccessible::isActive() || !view->hasFocus() || !current.isValid())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(childIndex(view, current.row(), current.column()));
    QAccessible::updateAccessibility(&event);
}

void ImportTableAccessible::followCurrentBox() {
    const QModelIndex current = view()->currentIndex();
    const bool checked = current.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const bool disabled = current.data(ImportTableModel::GreyedRole).toBool();
    const bool same = m_current.isValid() && QModelIndex(m_current) == current;
    if (same && (checked != m_checked || disabled != m_disabled) &&
        ImportTableModel::isBoxColumn(current.column())) {
        QAccessible::State changed;
        changed.checked = checked != m_checked;
        changed.disabled = disabled != m_disabled;
        if (QAccessibleInterface* cell = cellAt(current.row(), current.column())) {
            QAccessibleStateChangeEvent event(cell, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    m_current = current;
    m_checked = checked;
    m_disabled = disabled;
}
