/*
 * Keeps a list's texts and record positions in two parallel arrays, where place k in both belongs
 * to line k. Edits that add, drop or move lines change both arrays alike, or later lines would
 * carry the wrong records. Views learn of changes through Qt's begin and end calls around a change
 * of rows or a reset, or through dataChanged after a change of contents.
 */
#include "LineModel.h"

#include <algorithm>
#include <numeric>

LineModel::LineModel(QObject* parent) : QAbstractListModel(parent) {}

QModelIndex LineModel::index(int row, int column, const QModelIndex& parent) const {
    // A view asks for every line's index on each layout: no detour through the general checks.
    return column == 0 && !parent.isValid() && row >= 0 && row < count() ? createIndex(row, 0)
                                                                         : QModelIndex();
}

// The list is flat: only the invalid root index has rows, and a line has no children.
int LineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant LineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_texts.at(index.row());
    case RecordRole:
        return record(index.row());
    default:
        return {};
    }
}

bool LineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= count())
        return false;
    // Both text roles read and write the same string; the record is stored apart from it.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_texts[index.row()] = value.toString();
    else if (role == RecordRole)
        m_records[static_cast<std::size_t>(index.row())] = value.toInt();
    else
        return false;
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags LineModel::flags(const QModelIndex& index) const {
    // What a line of Qt's own item list offers, so views, drags and screen readers see no change.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

bool LineModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > this->count() || count < 1)
        return false;
    // Qt wants the first and last new row, both inclusive: two rows put in at 3 are announced as 3
    // to 4.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_texts.insert(row, count, QString());
    // New lines start with an empty text and no record; a caller fills them in through setData.
    m_records.insert(m_records.begin() + row, static_cast<std::size_t>(count), -1);
    endInsertRows();
    return true;
}

bool LineModel::removeRows(int row, int count, const QModelIndex& parent) {
    // A range that runs past the end is refused whole, not cut short: with 5 lines, removing 2
    // from row 4 gives 6 > 5.
    if (parent.isValid() || row < 0 || count < 1 || row + count > this->count())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_texts.remove(row, count);
    m_records.erase(m_records.begin() + row, m_records.begin() + row + count);
    endRemoveRows();
    return true;
}

bool LineModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                         const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        sourceRow + count > this->count() || destinationChild < 0 || destinationChild > this->count())
        return false;
    // Qt refuses a move onto the lines themselves or just after them.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild))
        return false;
    // The moved lines and those they pass trade places: one rotation of each array.
    const auto rotate = [&](auto& lines) {
        const auto first = lines.begin();
        // The destination is a gap counted before the move. With A B C D E, moving 2 lines from
        // row 1 to gap 4 rotates B C D into D B C, giving A D B C E. Moving 1 line from row 3 to
        // gap 1 rotates the same three the same way.
        if (destinationChild > sourceRow)
            std::rotate(first + sourceRow, first + sourceRow + count, first + destinationChild);
        else
            std::rotate(first + destinationChild, first + sourceRow, first + sourceRow + count);
    };
    rotate(m_texts);
    rotate(m_records);
    endMoveRows();
    return true;
}

QModelIndexList LineModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                 Qt::MatchFlags flags) const {
    // Qt's combo box looks up what was typed among every line when it loses the focus, as a fixed
    // string; an exact match is the same with letter case significant.
    const int type = flags.toInt() & 0x0F;
    // The short way covers only whole-text comparison from a line of this model; other kinds of
    // match, roles or value types go to Qt's general search.
    const bool byText = (type == Qt::MatchExactly || type == Qt::MatchFixedString) &&
                        !(flags & Qt::MatchRecursive) && (role == Qt::DisplayRole || role == Qt::EditRole) &&
                        value.typeId() == QMetaType::QString && start.isValid() && start.model() == this &&
                        start.column() == 0;
    if (!byText)
        return QAbstractListModel::match(start, role, value, hits, flags);
    const Qt::CaseSensitivity letterCase =
        type == Qt::MatchExactly || flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString text = value.toString();
    QModelIndexList found;
    // From the start line to the end, then, wrapping, from the top to the start line.
    const int passes = flags & Qt::MatchWrap ? 2 : 1;
    int from = start.row();
    int to = count();
    for (int pass = 0; pass < passes; ++pass) {
        for (int line = from; line < to && (hits == -1 || found.size() < hits); ++line) {
            if (m_texts.at(line).compare(text, letterCase) == 0)
                found.append(index(line));
        }
        from = 0;
        to = start.row();
    }
    return found;
}

std::int32_t LineModel::record(int line) const {
    return line < 0 || line >= count() ? -1 : m_records[static_cast<std::size_t>(line)];
}

void LineModel::fill(const QStringList& texts) {
    // A reset makes views drop their current line and selection, so a caller that wants them kept
    // must set them again.
    beginResetModel();
    m_texts = texts;
    m_records.resize(static_cast<std::size_t>(m_texts.size()));
    std::iota(m_records.begin(), m_records.end(), 0);
    endResetModel();
}

void LineModel::append(const QString& text, std::int32_t record) {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_texts.append(text);
    m_records.push_back(record);
    endInsertRows();
}

void LineModel::insert(int line, const QStringList& texts, const std::vector<std::int32_t>& records) {
    // Arrays of different lengths are refused, since they would put texts and records out of step
    // from this line on.
    if (texts.isEmpty() || line < 0 || line > count() ||
        records.size() != static_cast<std::size_t>(texts.size()))
        return;
    beginInsertRows(QModelIndex(), line, line + static_cast<int>(texts.size()) - 1);
    // Room for all the lines is made at once and then written over, so the lines behind move once
    // rather than once per new line.
    m_texts.insert(line, texts.size(), QString());
    std::copy(texts.begin(), texts.end(), m_texts.begin() + line);
    m_records.insert(m_records.begin() + line, records.begin(), records.end());
    endInsertRows();
}

void LineModel::shiftRecords(int from, std::int32_t by) {
    for (auto record = m_records.begin() + std::clamp(from, 0, count()); record != m_records.end();
         ++record) {
        if (*record >= 0)
            *record += by;
    }
}

void LineModel::setText(int line, const QString& text) {
    if (line < 0 || line >= count())
        return;
    m_texts[line] = text;
    const QModelIndex changed = index(line);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void LineModel::remove(int line) {
    // The range check in removeRows also covers this call, so a line outside the list is ignored.
    removeRows(line, 1);
}

void LineModel::moveLine(int from, int to) {
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    const auto rotate = [&](auto& lines) {
        const auto first = lines.begin();
        if (to > from)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    };
    rotate(m_texts);
    rotate(m_records);
    // Since no row moves, the selection and current line stay at their row numbers and do not
    // follow the moved text.
    emit dataChanged(index(std::min(from, to)), index(std::max(from, to)),
                     {Qt::DisplayRole, Qt::EditRole, RecordRole});
}

void LineModel::clear() {
    // An empty list is left alone, which spares views a needless reset.
    if (m_texts.isEmpty())
        return;
    beginResetModel();
    m_texts.clear();
    m_records.clear();
    endResetModel();
}

void LineModel::numberRecords(std::int32_t records) {
    // Only the lines whose record changes are announced: after a save they are usually none, and a
    // view measures every line of an announced range.
    int first = -1;
    int last = -1;
    for (std::size_t line = 0; line < m_records.size(); ++line) {
        const auto position = static_cast<std::int32_t>(line);
        // Lines at or past the given number of records get -1: with 3 lines and 2 records, the
        // result is 0, 1, -1.
        const std::int32_t record = position < records ? position : -1;
        if (m_records[line] == record)
            continue;
        m_records[line] = record;
        if (first < 0)
            first = position;
        last = position;
    }
    if (first >= 0)
        emit dataChanged(index(first), index(last), {RecordRole});
}
