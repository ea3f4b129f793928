#pragma once

#include "ProcedureBox.h"
#include "PropertyIndex.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class clsProperties;
class clsProperty;
class ListBox;
class QPlainTextEdit;

// The page's list of properties as one object: the member list, the procedure box, the index of
// the live properties and one record per line, kept in step by every change. The page's commands
// and their undo change the views only through it. The property list itself (clsProperties) is the
// data root's; the listing shows its live entries in display order.
class PropertyListing {
public:
    // One line of the member list: the property it shows, its position in the property list, and
    // the size of its block in the procedure box, at the same place. The line knows its property, so
    // that two properties whose declaration lines differ only in letter case are never taken for one
    // another.
    struct Line {
        std::shared_ptr<clsProperty> property;
        std::int16_t position = 0;
        qsizetype blockLength = 0;
        qsizetype blockBreaks = 0;
    };

    PropertyListing(clsProperties& properties, ListBox* list, QPlainTextEdit* box);

    clsProperties& properties() { return m_properties; }
    const PropertyIndex& index() const { return m_index; }

    int count() const { return static_cast<int>(m_lines.size()); }
    const Line& line(int index) const { return m_lines.at(static_cast<std::size_t>(index)); }
    const std::vector<Line>& lines() const { return m_lines; }
    // The line of the property, or -1.
    int lineOf(const clsProperty& property) const;

    // The member list's lines, and the procedure box's text with CR LF line breaks.
    const QStringList& declarations() const;
    QString procedures() const;
    void caretToTop() { m_box.caretToTop(); }

    // Appends the lines of the properties, in one step for each view. Every line owns a block, an
    // empty one too: the separator goes with the line, not with the text before it.
    void append(const std::vector<Line>& lines);
    // Puts a line in before a line (or after the last), its block with it.
    void insert(int index, Line line);
    // Takes a line out with its block and the line break that goes with it; false when the block is
    // not where the line says (the line is gone all the same).
    bool remove(int index);
    // Takes the last lines out, in one step for each view.
    void removeLast(int count);
    // Gives a line's property the fields and texts of the copy, its line and block with them; false,
    // changing nothing, when the block is not where the line says.
    bool replace(int index, const clsProperty& fields);
    // True when a line's block is where the line says.
    bool holdsBlock(int index) const;
    // Moves a line by one place in the direction (-1 up, +1 down) with gfn_ListBoxItemMove; false
    // when it cannot move. The blocks stay where they are until exchangeBlocks.
    bool moveLine(int index, std::int16_t direction, std::int16_t& newIndex);
    // Trades the blocks of two neighbours whose lines have traded places already: first is the moved
    // property, second its neighbour in the direction of the move. False, changing nothing, when the
    // two blocks are not side by side where their lines say.
    bool exchangeBlocks(const clsProperty& first, const clsProperty& second, std::int16_t direction);
    void clear();
    // Puts lines back in front of the ones there, with their declarations and their joined blocks as
    // they were shown; the entries behind the lines there moved back by shift positions.
    void prepend(const std::vector<Line>& lines, const QStringList& declarations, const QString& procedures,
                 std::int16_t shift);

private:
    ProcedureBox::Span blockStart(int line) const;
    // The blocks of the lines from a line on, with the line breaks between them.
    ProcedureBox::Span blocksFrom(int line) const;
    // The line's block and the line break that goes with it: the one before it, except for the
    // first block, which takes the one after it.
    void removeBlock(int index, ProcedureBox::Span length);

    clsProperties& m_properties;
    ListBox* m_list;
    ProcedureBox m_box;
    PropertyIndex m_index;
    std::vector<Line> m_lines;
};
