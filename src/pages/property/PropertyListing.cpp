#include "PropertyListing.h"

#include "controls/ListBox.h"
#include "controls/basFunction.h"
#include "model/clsProperties.h"
#include "model/clsProperty.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

PropertyListing::PropertyListing(clsProperties& properties, ListBox* list, QPlainTextEdit* box)
    : m_properties(properties), m_list(list), m_box(box) {}

int PropertyListing::lineOf(const clsProperty& property) const {
    const auto found = std::find_if(m_lines.cbegin(), m_lines.cend(),
                                    [&](const Line& line) { return line.property.get() == &property; });
    return found == m_lines.cend() ? -1 : static_cast<int>(found - m_lines.cbegin());
}

const QStringList& PropertyListing::declarations() const {
    return m_list->lines().texts();
}

QString PropertyListing::procedures() const {
    return m_box.text();
}

ProcedureBox::Span PropertyListing::blockStart(int line) const {
    ProcedureBox::Span at;
    for (int before = 0; before < line; ++before) {
        // Each block is followed by the CR LF that separates it from the next.
        at.offset += m_lines[static_cast<std::size_t>(before)].blockLength + 2;
        at.breaks += m_lines[static_cast<std::size_t>(before)].blockBreaks + 1;
    }
    return at;
}

ProcedureBox::Span PropertyListing::blocksFrom(int line) const {
    ProcedureBox::Span length{-2, -1};
    for (auto shown = m_lines.cbegin() + line; shown != m_lines.cend(); ++shown) {
        length.offset += shown->blockLength + 2;
        length.breaks += shown->blockBreaks + 1;
    }
    return length;
}

void PropertyListing::removeBlock(int index, ProcedureBox::Span length) {
    const ProcedureBox::Span withBreak{length.offset + 2, length.breaks + 1};
    if (index > 0) {
        const ProcedureBox::Span at = blockStart(index);
        m_box.remove({at.offset - 2, at.breaks - 1}, withBreak);
    } else {
        // When the block is the whole text the removal ends at its end.
        m_box.remove({0, 0}, withBreak);
    }
}

bool PropertyListing::holdsBlock(int index) const {
    return m_box.holdsAt(blockStart(index), line(index).property->Procedures());
}

void PropertyListing::append(const std::vector<Line>& lines) {
    if (lines.empty())
        return;
    QStringList declarations;
    declarations.reserve(static_cast<qsizetype>(lines.size()));
    std::vector<std::int32_t> positions;
    positions.reserve(lines.size());
    QString blocks;
    const int first = count();
    for (Line line : lines) {
        const QString block = line.property->Procedures();
        declarations << line.property->DeclarationMember();
        positions.push_back(line.position);
        if (!m_lines.empty())
            blocks += CrLf;
        blocks += block;
        line.blockLength = block.size();
        line.blockBreaks = ProcedureBox::breaksIn(block);
        m_index.insert(line.property);
        m_lines.push_back(std::move(line));
    }
    m_list->lines().insert(first, declarations, positions);
    m_box.append(blocks);
}

void PropertyListing::insert(int index, Line line) {
    const QString block = line.property->Procedures();
    line.blockLength = block.size();
    line.blockBreaks = ProcedureBox::breaksIn(block);
    if (m_lines.empty()) {
        m_box.append(block);
    } else if (index == 0) {
        m_box.insert({0, 0}, block + CrLf);
    } else {
        // After the block of the line above, with the line break that goes with this block.
        const ProcedureBox::Span at = blockStart(index);
        m_box.insert({at.offset - 2, at.breaks - 1}, CrLf + block);
    }
    {
        const QSignalBlocker blocker(m_list);
        m_list->lines().insert(index, {line.property->DeclarationMember()}, {line.position});
    }
    m_index.insert(line.property);
    m_lines.insert(m_lines.begin() + index, std::move(line));
}

bool PropertyListing::remove(int index) {
    const Line line = this->line(index);
    const ProcedureBox::Span at = blockStart(index);
    {
        // The selection goes first: Qt would make the next line current and selected, and taking
        // that selection away again, after the removal, makes the view lay out every line at once.
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(-1, QItemSelectionModel::Clear);
        m_list->lines().remove(index);
    }
    m_lines.erase(m_lines.begin() + index);
    m_index.erase(*line.property);
    const QString block = line.property->Procedures();
    if (!m_box.holdsAt(at, block))
        return false;
    removeBlock(index, ProcedureBox::spanOf(block));
    return true;
}

void PropertyListing::removeLast(int count) {
    count = std::clamp(count, 0, this->count());
    if (count == 0)
        return;
    const int first = this->count() - count;
    removeBlock(first, blocksFrom(first));
    {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(-1, QItemSelectionModel::Clear);
        m_list->lines().removeRows(first, count);
    }
    for (auto line = m_lines.cbegin() + first; line != m_lines.cend(); ++line)
        m_index.erase(*line->property);
    m_lines.erase(m_lines.begin() + first, m_lines.end());
}

bool PropertyListing::replace(int index, const clsProperty& fields) {
    Line& line = m_lines.at(static_cast<std::size_t>(index));
    const ProcedureBox::Span at = blockStart(index);
    const QString oldBlock = line.property->Procedures();
    if (!m_box.holdsAt(at, oldBlock))
        return false;
    m_index.erase(*line.property);
    // Into the stored definition: the list's entry stays the one it is.
    *line.property = fields;
    m_index.insert(line.property);
    m_list->lines().setText(index, line.property->DeclarationMember());
    // The block alone is replaced: the line breaks around it stay where they are.
    const QString block = line.property->Procedures();
    m_box.replace(at, ProcedureBox::spanOf(oldBlock), block);
    line.blockLength = block.size();
    line.blockBreaks = ProcedureBox::breaksIn(block);
    return true;
}

bool PropertyListing::moveLine(int index, std::int16_t direction, std::int16_t& newIndex) {
    bool moved = false;
    {
        // Taking the line out moves Qt's current row; the caller selects the moved line.
        const QSignalBlocker blocker(m_list);
        moved =
            basFunction::gfn_ListBoxItemMove(m_list, static_cast<std::int16_t>(index), direction, newIndex);
    }
    if (moved)
        std::swap(m_lines[static_cast<std::size_t>(index)], m_lines[static_cast<std::size_t>(newIndex)]);
    return moved;
}

bool PropertyListing::exchangeBlocks(const clsProperty& first, const clsProperty& second,
                                     std::int16_t direction) {
    if (first.DeleteFlg() == -1 || second.DeleteFlg() == -1)
        return false;
    const QString firstBlock = first.Procedures();
    const QString secondBlock = second.Procedures();
    const bool up = direction == -1;
    const QString pattern = up ? secondBlock + CrLf + firstBlock : firstBlock + CrLf + secondBlock;
    const QString replacement = up ? firstBlock + CrLf + secondBlock : secondBlock + CrLf + firstBlock;

    // The two lines have traded places already; the pair's upper block starts where the blocks of
    // the lines above them end.
    const int firstLine = lineOf(first);
    const int secondLine = lineOf(second);
    if (firstLine < 0 || secondLine < 0 || std::abs(firstLine - secondLine) != 1)
        return false;
    const ProcedureBox::Span at = blockStart(std::min(firstLine, secondLine));
    if (!m_box.holdsAt(at, pattern))
        return false;
    m_box.replace(at, ProcedureBox::spanOf(pattern), replacement);
    return true;
}

void PropertyListing::clear() {
    m_index.clear();
    {
        const QSignalBlocker blocker(m_list);
        m_list->lines().clear();
    }
    m_lines.clear();
    m_box.clear();
}

void PropertyListing::prepend(const std::vector<Line>& lines, const QStringList& declarations,
                              const QString& procedures, std::int16_t shift) {
    for (Line& line : m_lines)
        line.position = static_cast<std::int16_t>(line.position + shift);
    if (lines.empty())
        return;
    m_box.insert({0, 0}, m_lines.empty() ? procedures : procedures + CrLf);
    {
        const QSignalBlocker blocker(m_list);
        m_list->lines().shiftRecords(0, shift);
        std::vector<std::int32_t> positions;
        positions.reserve(lines.size());
        for (const Line& line : lines)
            positions.push_back(line.position);
        m_list->lines().insert(0, declarations, positions);
    }
    m_lines.insert(m_lines.begin(), lines.begin(), lines.end());
    for (const Line& line : lines)
        m_index.insert(line.property);
}
