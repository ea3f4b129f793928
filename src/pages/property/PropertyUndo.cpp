#include "PropertyUndo.h"

#include "common/BusyPointer.h"
#include "model/clsProperties.h"
#include "model/clsProperty.h"

#include <QStringList>
#include <QUndoCommand>
#include <algorithm>

namespace PropertyUndo {
namespace {

// After an add, an update or an import: the editor cleared, both copies possible.
Buttons afterAdding(Buttons states) {
    states.del = false;
    states.copyMembers = true;
    states.copyProcedures = true;
    return states;
}

QString countText(std::size_t count) {
    return QStringLiteral("%1 件").arg(count);
}

class PageCommand : public QUndoCommand {
protected:
    PageCommand(PropertyListing& listing, PropertyCommandHost& page, const QString& text)
        : m_listing(listing), m_page(page) {
        setText(text);
    }

    PropertyListing& m_listing;
    PropertyCommandHost& m_page;
};

class Added : public PageCommand {
public:
    Added(PropertyListing& listing, PropertyCommandHost& page, const Line& line, const Buttons& before)
        : PageCommand(listing, page, QStringLiteral("追加 ") + line.property->PropertyName()), m_line(line),
          m_before(before), m_after(afterAdding(before)) {}

    void redo() override {
        // The entry an undo marked stays in the list at its place; it becomes live again.
        m_line.property->setDeleteFlg(0);
        m_listing.append({m_line});
        m_page.clearEditor();
        m_page.setButtons(m_after);
    }

    void undo() override {
        const int line = m_listing.lineOf(*m_line.property);
        if (line < 0)
            return;
        m_listing.remove(line);
        m_listing.properties().DeleteProperty(m_line.position);
        m_page.clearEditor();
        m_page.setButtons(m_before);
    }

private:
    Line m_line;
    Buttons m_before;
    Buttons m_after;
};

// An import's batch, taken back and brought again as one step: its lines are the last ones of the
// page whenever this command is undone, because every later command is undone first.
class Imported : public PageCommand {
public:
    Imported(PropertyListing& listing, PropertyCommandHost& page, std::vector<Line> lines,
             const Buttons& before)
        : PageCommand(listing, page, QStringLiteral("取り込み ") + countText(lines.size())),
          m_lines(std::move(lines)), m_before(before), m_after(afterAdding(before)) {}

    void redo() override {
        const BusyPointer busy;
        // The entries an undo marked stay in the list at their places; they become live again.
        for (const Line& line : m_lines)
            line.property->setDeleteFlg(0);
        m_listing.append(m_lines);
        m_page.clearEditor();
        m_page.setButtons(m_after);
    }

    void undo() override {
        const BusyPointer busy;
        if (areLast())
            m_listing.removeLast(static_cast<int>(m_lines.size()));
        else
            removeOneByOne();
        clsProperties& properties = m_listing.properties();
        for (const Line& line : m_lines)
            properties.DeleteProperty(line.position);
        m_page.clearEditor();
        m_page.setButtons(m_before);
    }

private:
    bool areLast() const {
        const std::vector<Line>& shown = m_listing.lines();
        if (shown.size() < m_lines.size())
            return false;
        return std::equal(m_lines.cbegin(), m_lines.cend(),
                          shown.cend() - static_cast<std::ptrdiff_t>(m_lines.size()),
                          [](const Line& mine, const Line& line) { return mine.property == line.property; });
    }

    void removeOneByOne() {
        for (auto line = m_lines.crbegin(); line != m_lines.crend(); ++line) {
            if (const int at = m_listing.lineOf(*line->property); at >= 0)
                m_listing.remove(at);
        }
    }

    std::vector<Line> m_lines;
    Buttons m_before;
    Buttons m_after;
};

class Updated : public PageCommand {
public:
    Updated(PropertyListing& listing, PropertyCommandHost& page, const std::shared_ptr<clsProperty>& property,
            const clsProperty& before, const clsProperty& after, const Buttons& buttonsBefore)
        : PageCommand(listing, page, QStringLiteral("更新 ") + after.PropertyName()), m_property(property),
          m_before(before), m_after(after), m_buttonsBefore(buttonsBefore),
          m_buttonsAfter(afterAdding(buttonsBefore)) {}

    void redo() override {
        const int line = m_listing.lineOf(*m_property);
        if (line < 0 || !m_listing.replace(line, m_after))
            return;
        m_page.clearEditor();
        m_page.setButtons(m_buttonsAfter);
    }

    void undo() override {
        const int line = m_listing.lineOf(*m_property);
        if (line < 0 || !m_listing.replace(line, m_before))
            return;
        // The update was made on the selected line, which shows the property as it was.
        m_page.selectLine(line);
        m_page.setButtons(m_buttonsBefore);
    }

private:
    std::shared_ptr<clsProperty> m_property;
    clsProperty m_before;
    clsProperty m_after;
    Buttons m_buttonsBefore;
    Buttons m_buttonsAfter;
};

class Deleted : public PageCommand {
public:
    Deleted(PropertyListing& listing, PropertyCommandHost& page, int line, const Buttons& before)
        : PageCommand(listing, page, QStringLiteral("削除 ") + listing.line(line).property->PropertyName()),
          m_line(listing.line(line)), m_index(line), m_before(before) {}

    void redo() override {
        const int line = m_listing.lineOf(*m_line.property);
        if (line < 0)
            return;
        // The delete acts on the selected line; done again, it selects it first.
        if (m_page.selectedLine() != line)
            m_page.selectLine(line);
        const bool blockRemoved = m_listing.remove(line);
        // By its position, which is the one property behind the line: the look-up by name would
        // find the same live property, at the cost of a walk through the whole list.
        m_listing.properties().DeleteProperty(m_line.position);
        if (blockRemoved)
            m_page.clearEditor();
    }

    void undo() override {
        m_line.property->setDeleteFlg(0);
        const int index = std::min(m_index, m_listing.count());
        m_listing.insert(index, m_line);
        // Selecting the line shows it again, as it was when it was deleted.
        m_page.selectLine(index);
        m_page.setButtons(m_before);
    }

private:
    Line m_line;
    int m_index;
    Buttons m_before;
};

class ClearedAll : public PageCommand {
public:
    ClearedAll(PropertyListing& listing, PropertyCommandHost& page, const Buttons& before)
        : PageCommand(listing, page, QStringLiteral("全消去 ") + countText(listing.lines().size())),
          m_entries(listing.properties().properties()), m_lines(listing.lines()),
          m_declarations(listing.declarations()), m_procedures(listing.procedures()),
          m_selected(page.selectedLine()), m_before(before) {}

    void redo() override { clearAll(m_listing, m_page); }

    void undo() override {
        const BusyPointer busy;
        // Entries added since (none from this page, whose adds are undone first) keep theirs, after
        // the ones put back.
        if (!m_listing.properties().restore(m_entries))
            return;
        m_listing.prepend(m_lines, m_declarations, m_procedures, static_cast<std::int16_t>(m_entries.size()));
        m_page.selectLine(m_selected);
        m_page.setButtons(m_before);
    }

private:
    std::vector<std::shared_ptr<clsProperty>> m_entries;
    std::vector<Line> m_lines;
    QStringList m_declarations;
    QString m_procedures;
    int m_selected;
    Buttons m_before;
};

} // namespace

std::unique_ptr<QUndoCommand> added(PropertyListing& listing, PropertyCommandHost& page, const Line& line,
                                    const Buttons& before) {
    return std::make_unique<Added>(listing, page, line, before);
}

std::unique_ptr<QUndoCommand> updated(PropertyListing& listing, PropertyCommandHost& page,
                                      const std::shared_ptr<clsProperty>& property, const clsProperty& before,
                                      const clsProperty& after, const Buttons& buttonsBefore) {
    return std::make_unique<Updated>(listing, page, property, before, after, buttonsBefore);
}

std::unique_ptr<QUndoCommand> deleted(PropertyListing& listing, PropertyCommandHost& page, int line,
                                      const Buttons& before) {
    return std::make_unique<Deleted>(listing, page, line, before);
}

std::unique_ptr<QUndoCommand> imported(PropertyListing& listing, PropertyCommandHost& page,
                                       std::vector<Line> lines, const Buttons& before) {
    return std::make_unique<Imported>(listing, page, std::move(lines), before);
}

std::unique_ptr<QUndoCommand> clearedAll(PropertyListing& listing, PropertyCommandHost& page,
                                         const Buttons& before) {
    return std::make_unique<ClearedAll>(listing, page, before);
}

void clearAll(PropertyListing& listing, PropertyCommandHost& page) {
    const BusyPointer busy;
    page.clearEditor();
    if (!listing.properties().DeleteAll())
        return;
    listing.clear();
    page.setButtons({});
}

} // namespace PropertyUndo
