#include "ImportTableModel.h"

#include <QBrush>
#include <QColor>

ImportTableModel::ImportTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Ignored leaves the switch and shares the final return, so a value outside the enumeration also
// reads as ignored.
QString ImportTableModel::statusText(ImportPlan::Status status) {
    switch (status) {
    case ImportPlan::Status::Ok:
        return QStringLiteral("可");
    case ImportPlan::Status::Caution:
        return QStringLiteral("注意");
    case ImportPlan::Status::Refused:
        return QStringLiteral("不可");
    case ImportPlan::Status::Ignored:
        break;
    }
    return QStringLiteral("無視");
}

void ImportTableModel::setPlan(ImportPlan* plan) {
    // The pointer and the line map change inside the same reset. A view that asked for data
    // between the two steps would use indexes of the old plan on the new one.
    beginResetModel();
    m_plan = plan;
    refill();
    endResetModel();
}

void ImportTableModel::setShowIgnored(bool show) {
    // An unchanged setting returns before the reset, since a reset makes the views drop their
    // selection and current cell.
    if (show == m_showIgnored)
        return;
    beginResetModel();
    m_showIgnored = show;
    refill();
    endResetModel();
}

void ImportTableModel::refill() {
    m_shown.clear();
    if (!m_plan)
        return;
    const std::vector<ImportPlan::Row>& rows = m_plan->rows();
    m_shown.reserve(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (m_showIgnored || rows[index].status != ImportPlan::Status::Ignored)
            m_shown.push_back(static_cast<int>(index));
    }
}

int ImportTableModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent gets 0 rows, as Qt expects from a flat
    // model.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ImportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Take:
        return QStringLiteral("取込");
    case Lines:
        return QStringLiteral("行");
    case State:
        return QStringLiteral("状態");
    case PropertyName:
        return QStringLiteral("プロパティ名");
    case DataType:
        return QStringLiteral("データ型");
    case MemberName:
        return QStringLiteral("メンバ変数名");
    case Let:
        return QStringLiteral("Let");
    case Set:
        return QStringLiteral("Set");
    case Get:
        return QStringLiteral("Get");
    case Message:
        return QStringLiteral("メッセージ");
    default:
        return {};
    }
}

namespace {

// A declared variable whose fields the user may change: one the reading did not turn down.
bool editable(const ImportPlan::Row& row) {
    return row.declaration && row.refusal.isEmpty();
}

Qt::CheckState checkState(bool ticked) {
    return ticked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

QVariant ImportTableModel::data(const QModelIndex& index, int role) const {
    if (!m_plan || !index.isValid() || index.row() >= rowCount())
        return {};
    const ImportPlan::Row& row = m_plan->rows()[static_cast<std::size_t>(planRow(index.row()))];
    if (role == Qt::CheckStateRole) {
        if (!row.declaration)
            return {};
        switch (index.column()) {
        case Take:
            return checkState(row.added());
        case Let:
            return checkState(row.let != 0);
        case Set:
            return checkState(row.set != 0);
        case Get:
            return checkState(row.get != 0);
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole && index.column() == State) {
        if (row.status == ImportPlan::Status::Refused)
            return QBrush(QColor(176, 0, 0));
        if (row.status == ImportPlan::Status::Caution)
            return QBrush(QColor(150, 90, 0));
        return {};
    }
    if (role == GreyedRole)
        return greyed(index);
    if (role == RowMessageRole || (role == Qt::ToolTipRole && index.column() == Message))
        return row.message;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Lines:
        return row.lastLine == row.firstLine ? QString::number(row.firstLine)
                                             : QStringLiteral("%1-%2").arg(row.firstLine).arg(row.lastLine);
    case State:
        return statusText(row.status);
    case PropertyName:
        return row.propertyName;
    case DataType:
        return row.dataType;
    case MemberName:
        return row.memberName;
    case Message:
        return row.message;
    default:
        return {};
    }
}

namespace {

// The box may be ticked or cleared by the user.
bool changeable(const ImportPlan::Row& row, int column) {
    switch (column) {
    case ImportTableModel::Take:
        // A refused row can never be ticked, nor one that waits for its name.
        return row.declaration && row.status != ImportPlan::Status::Refused && !row.waitsForName();
    case ImportTableModel::Let:
        return editable(row) && row.letEnabled;
    case ImportTableModel::Set:
        return editable(row) && row.setEnabled;
    case ImportTableModel::Get:
        return editable(row);
    default:
        return false;
    }
}

} // namespace

bool ImportTableModel::greyed(const QModelIndex& index) const {
    const ImportPlan::Row& row = m_plan->rows()[static_cast<std::size_t>(planRow(index.row()))];
    return row.declaration && isBoxColumn(index.column()) && !changeable(row, index.column());
}

Qt::ItemFlags ImportTableModel::flags(const QModelIndex& index) const {
    if (!m_plan || !index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const ImportPlan::Row& row = m_plan->rows()[static_cast<std::size_t>(planRow(index.row()))];
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isBoxColumn(index.column()) && changeable(row, index.column()))
        result |= Qt::ItemIsUserCheckable;
    if ((index.column() == PropertyName || index.column() == MemberName) && editable(row))
        result |= Qt::ItemIsEditable;
    return result;
}

bool ImportTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The permission comes from flags, so a box drawn as disabled is refused here too, as is an
    // invalid index, which has no flags.
    if (!m_plan || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int row = planRow(index.row());
    // Qt::Checked is 2, so a partial check, which is 1, counts as clear.
    const bool ticked = value.toInt() == Qt::Checked;
    if (role == Qt::CheckStateRole) {
        switch (index.column()) {
        case Take:
            m_plan->setTicked(row, ticked);
            break;
        case Let:
            m_plan->setBox(row, ImportPlan::Box::Let, ticked);
            break;
        case Set:
            m_plan->setBox(row, ImportPlan::Box::Set, ticked);
            break;
        case Get:
            m_plan->setBox(row, ImportPlan::Box::Get, ticked);
            break;
        default:
            return false;
        }
    } else if (role == Qt::EditRole && index.column() == PropertyName) {
        m_plan->setPropertyName(row, value.toString());
    } else if (role == Qt::EditRole && index.column() == MemberName) {
        m_plan->setMemberName(row, value.toString());
    } else {
        return false;
    }
    // The edited row and every row below it were checked again.
    emit dataChanged(this->index(index.row(), 0), this->index(rowCount() - 1, ColumnCount - 1));
    // Sent after dataChanged, when the plan already holds the result of the edit. The line map is
    // not rebuilt by an edit, so the lines keep their places.
    emit planChanged();
    return true;
}
