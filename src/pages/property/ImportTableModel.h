#pragma once

#include "data/ImportPlan.h"

#include <QAbstractTableModel>
#include <vector>

// The preview of an import: the plan's rows in a table, ignored rows left out unless asked for.
// Edits go to the plan, which re-checks the row and those below it.
class ImportTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Take,
        Lines,
        State,
        PropertyName,
        DataType,
        MemberName,
        Let,
        Set,
        Get,
        Message,
        ColumnCount
    };

    // A box shown but not to be changed (a refused row's, or one the type keeps disabled): every
    // cell stays enabled, so that the arrow keys reach every row, and says so by this role.
    static constexpr int GreyedRole = Qt::UserRole + 1;
    // The whole message of the cell's row, whatever the column.
    static constexpr int RowMessageRole = Qt::UserRole + 2;

    explicit ImportTableModel(QObject* parent = nullptr);

    // The columns of tick boxes.
    static bool isBoxColumn(int column) {
        return column == Take || column == Let || column == Set || column == Get;
    }

    // The plan shown; null shows nothing. The model does not own it.
    void setPlan(ImportPlan* plan);
    void setShowIgnored(bool show);

    // The plan's row behind a line of the table.
    int planRow(int line) const { return m_shown.at(static_cast<std::size_t>(line)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static QString statusText(ImportPlan::Status status);

signals:
    // After a cell edit has been re-checked.
    void planChanged();

private:
    void refill();
    bool greyed(const QModelIndex& index) const;

    ImportPlan* m_plan = nullptr;
    bool m_showIgnored = false;
    std::vector<int> m_shown;
};
