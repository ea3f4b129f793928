#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>

class QTableView;

// The import table as a screen reader meets it: Qt's own table of cells (the header row first, then
// the cells row by row, each row led by its vertical header's cell, as the view numbers them in its
// focus events), whose cells are
// ImportCellAccessible, so that the tick boxes are check boxes whose state and its changes are
// spoken. A change of the current box's state is reported as the box's own state change.
class ImportTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ImportTableAccessible(QTableView* view);
    ~ImportTableAccessible() override;

    // Makes Qt ask for this interface for every view named grdPreview that shows an import table.
    static void install();

    QAccessible::Role role() const override { return QAccessible::Table; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    // Rows come and go: the cells are made afresh. A change of data keeps them, so that the focused
    // box stays the object a screen reader follows.
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Tells a screen reader that the focus is on the view's current cell (the view itself reports
    // only the table when it takes the focus).
    static void reportCurrentCell(QTableView* view);
    // The child a cell is (row -1: the header row; column -1: the vertical header's).
    static int childIndex(const QTableView* view, int row, int column);

private:
    QTableView* view() const;
    void forgetCells() const;
    // The current cell's box state, reported when a change of the model turns it.
    void followCurrentBox();

    mutable QHash<int, QAccessible::Id> m_cells;
    QPersistentModelIndex m_current;
    bool m_checked = false;
    bool m_disabled = false;
};
