#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <cstdint>
#include <vector>

// The lines of a list box or of a combo box's list: each line's text and the position of the record
// it was made from (-1 for none), held in two arrays. A list of 32767 lines is filled in one call,
// with no object made per line.
class LineModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The record position of a line, read through data().
    static constexpr int RecordRole = Qt::UserRole;

    explicit LineModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    // An exact or fixed-string search for a text compares the texts themselves, as the general
    // search does through one QVariant per line.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

    int count() const { return static_cast<int>(m_texts.size()); }
    const QString& text(int line) const { return m_texts.at(line); }
    const QStringList& texts() const { return m_texts; }
    // -1 for a line outside the list or one made from no record.
    std::int32_t record(int line) const;

    // Replaces every line: line k shows texts[k] and carries record k.
    void fill(const QStringList& texts);
    void append(const QString& text, std::int32_t record = -1);
    // Puts lines in before a line (or after the last), each with its record.
    void insert(int line, const QStringList& texts, const std::vector<std::int32_t>& records);
    // Adds to the records of the lines from a line on, which follow their entries when entries are put
    // back in front of them.
    void shiftRecords(int from, std::int32_t by);
    void setText(int line, const QString& text);
    void remove(int line);
    // Moves a line with its record to another place; the lines between shift by one. No row moves:
    // the lines from one place to the other change their contents, as one change of data.
    void moveLine(int from, int to);
    void clear();
    // Line k carries record k for k below records, -1 from there on.
    void numberRecords(std::int32_t records);

private:
    QStringList m_texts;
    std::vector<std::int32_t> m_records;
};
