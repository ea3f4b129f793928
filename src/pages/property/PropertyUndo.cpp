/*
 * Turns each finished page command into an object that can take it back and do it again. The
 * commands hold shared pointers to the properties themselves, so a property that leaves the list
 * comes back as the same object, and a later command on the stack still finds it. An undo looks up
 * the property's line with lineOf, changes the page through its line steps, and sets the saved
 * button states last. This relies on the stack's order: a command is undone only after every later
 * one has been.
 */
#include "PropertyUndo.h"

#include "controls/ListBox.h"
#include "data/clsConsoleData.h"
#include "model/clsProperty.h"

#include <QSignalBlocker>
#include <QStringList>
#include <QUndoCommand>
#include <algorithm>
#include <vector>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// The first redo comes from the push, after the page command has run.
class PageCommand : public QUndoCommand {
public:
    // Keeps a reference to the page, so a command must not be used after the page is gone.
    explicit PageCommand(PropertyPage& page) : m_page(page) {}

    // Final, so that no command can lose the skipped first run; subclasses put their work in
    // redoAgain. For a push, an undo and a redo, the first call only clears m_pushed, and the
    // second, after the undo, reaches redoAgain.
    void redo() final {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        redoAgain();
    }

protected:
    virtual void redoAgain() = 0;
    PropertyPage& m_page;

private:
    bool m_pushed = true;
};
} // namespace

// Undoing an add takes the line out of the page but leaves the property's entry in the list,
// marked as deleted. The entry keeps its position, which is why the redo can bring it back without
// adding a new one.
class PropertyUndo::Added : public PageCommand {
public:
    Added(PropertyPage& page, const std::shared_ptr<clsProperty>& property, const Buttons& before,
          const Buttons& after)
        : PageCommand(page), m_property(property), m_before(before), m_after(after) {}

    void undo() override {
        const int line = m_page.lineOf(*m_property);
        if (line < 0)
            return;
        // Read before removeLine, which takes the line and its position away. The value is kept in
        // the member because redoAgain needs it for the new line.
        m_position = m_page.m_lines[static_cast<std::size_t>(line)].position;
        m_page.removeLine(line);
        m_page.m_data.Properties().DeleteProperty(m_position);
        m_page.cmdClearProperty_Click();
        // Comes after the clear of the editor, so that the saved states are the ones that stay.
        m_page.setButtons(m_before);
    }

protected:
    void redoAgain() override {
        // The entry the undo marked stays in the list at its place; it becomes live again.
        m_property->setDeleteFlg(0);
        m_page.insertLine(static_cast<int>(m_page.m_lines.size()), {m_property, m_position, 0, 0});
        m_page.cmdClearProperty_Click();
        m_page.setButtons(m_after);
    }

private:
    std::shared_ptr<clsProperty> m_property;
    std::int16_t m_position = 0;
    Buttons m_before;
    Buttons m_after;
};

// An import's batch, taken back and brought again as one step: its lines are the last ones of the
// page whenever this command is undone, because every later command is undone first.
class PropertyUndo::Imported : public PageCommand {
public:
    Imported(PropertyPage& page, std::vector<DisplayLine> lines, const Buttons& before, const Buttons& after)
        : PageCommand(page), m_lines(std::move(lines)), m_before(before), m_after(after) {}

    void undo() override {
        // Goes from the last line to the first, so the next line to remove is normally at the end
        // of the page. With A, B, C imported, C goes first and then B is last. The comparison with
        // the last line spares a lineOf search for each property; the search is the fallback when
        // another line stands there.
        for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
            const auto& lines = m_page.m_lines;
            const int at = !lines.empty() && lines.back().property == line->property
                               ? static_cast<int>(lines.size()) - 1
                               : m_page.lineOf(*line->property);
            // A property with no line on the page is passed over, and its list entry is left
            // unmarked.
            if (at < 0)
                continue;
            m_page.removeLine(at);
            m_page.m_data.Properties().DeleteProperty(line->position);
        }
        m_page.cmdClearProperty_Click();
        m_page.setButtons(m_before);
    }

protected:
    void redoAgain() override {
        // Runs forward and appends each time, so the lines return in the order of the import, with
        // their saved positions.
        for (const DisplayLine& line : m_lines) {
            // The entries the undo marked stay in the list at their places; they become live again.
            line.property->setDeleteFlg(0);
            m_page.insertLine(static_cast<int>(m_page.m_lines.size()), {line.property, line.position, 0, 0});
        }
        m_page.cmdClearProperty_Click();
        m_page.setButtons(m_after);
    }

private:
    std::vector<DisplayLine> m_lines;
    Buttons m_before;
    Buttons m_after;
};

// Holds two full copies of the property's values, and undo and redo write one or the other into
// the same shared object. The line keeps its place in the list.
class PropertyUndo::Updated : public PageCommand {
public:
    // Must be built after the update: m_after is copied from the property as it is now, while the
    // earlier values have to be handed in as before.
    Updated(PropertyPage& page, const std::shared_ptr<clsProperty>& property, const clsProperty& before,
            const Buttons& buttonsBefore, const Buttons& buttonsAfter)
        : PageCommand(page), m_property(property), m_before(before), m_after(*property),
          m_buttonsBefore(buttonsBefore), m_buttonsAfter(buttonsAfter) {}

    void undo() override {
        const int line = m_page.lineOf(*m_property);
        if (line < 0)
            return;
        m_page.rewriteLine(line, m_before);
        // The update was made on the selected line, which shows the property as it was.
        m_page.lstMember->setListIndex(line);
        // Set after setListIndex, which emits Click; a handler of that signal may change the
        // buttons first.
        m_page.setButtons(m_buttonsBefore);
    }

protected:
    void redoAgain() override {
        const int line = m_page.lineOf(*m_property);
        if (line < 0)
            return;
        m_page.rewriteLine(line, m_after);
        m_page.cmdClearProperty_Click();
        m_page.setButtons(m_buttonsAfter);
    }

private:
    std::shared_ptr<clsProperty> m_property;
    clsProperty m_before;
    clsProperty m_after;
    Buttons m_buttonsBefore;
    Buttons m_buttonsAfter;
};

class PropertyUndo::Deleted : public PageCommand {
public:
    Deleted(PropertyPage& page, const DisplayLine& line, int index, const Buttons& before)
        : PageCommand(page), m_line(line), m_index(index), m_before(before) {}

    void undo() override {
        m_line.property->setDeleteFlg(0);
        // Kept within the list, as insertLine needs a place that exists: with a saved index of 5
        // and only 3 lines, the line goes in at 3, the end.
        const int index = std::min(m_index, static_cast<int>(m_page.m_lines.size()));
        m_page.insertLine(index, m_line);
        // The delete acted on the selected line; selecting it shows it again.
        m_page.lstMember->setListIndex(index);
        m_page.setButtons(m_before);
    }

protected:
    void redoAgain() override {
        const int line = m_page.lineOf(*m_line.property);
        if (line < 0)
            return;
        // The delete command works on the selected line, so the property's present line is
        // selected before the command runs.
        m_page.lstMember->setListIndex(line);
        // While this is set, the page pushes no new command. Without it, the delete would push
        // onto the stack in the middle of its own redo.
        m_page.m_replaying = true;
        m_page.cmdDelProperty_Click();
        m_page.m_replaying = false;
    }

private:
    DisplayLine m_line;
    int m_index;
    Buttons m_before;
};

// Keeps a snapshot of the whole page, since a clear-all leaves nothing to rebuild it from. The
// entries are saved apart from the lines because the list also holds entries marked as deleted,
// which have no line.
class PropertyUndo::ClearedAll : public PageCommand {
public:
    // Copies the page's state at once, so it has to be built while the list, the lines and the box
    // are still full. The texts run parallel to m_lines, one for each line.
    ClearedAll(PropertyPage& page, int selected, const Buttons& before)
        : PageCommand(page), m_entries(page.m_data.Properties().properties()), m_lines(page.m_lines),
          m_box(page.m_box->text()), m_selected(selected), m_before(before) {
        m_texts.reserve(static_cast<qsizetype>(m_lines.size()));
        for (const DisplayLine& line : m_lines)
            m_texts.append(line.property->DeclarationMember());
    }

    void undo() override {
        // Entries added since (none from this page, whose adds are undone first) keep theirs, after
        // the ones put back.
        if (!m_page.m_data.Properties().restore(m_entries))
            return;
        // The restored entries take the front of the list, so each entry already there moves back
        // by their number: with 3 restored, position 1 becomes 4. This is done before the saved
        // lines are put in, whose own positions are right already.
        const auto shift = static_cast<std::int16_t>(m_entries.size());
        for (DisplayLine& line : m_page.m_lines)
            line.position = static_cast<std::int16_t>(line.position + shift);
        if (!m_lines.empty()) {
            // Put in at the very start with nothing replaced. The line break parts the old text
            // from blocks already in the box, and is left out when there are none.
            m_page.m_box->replace({0, 0}, 0, m_page.m_lines.empty() ? m_box : m_box + CrLf);
            {
                // The rows change before m_page.m_lines does, so a signal sent in between would
                // find the two out of step.
                const QSignalBlocker blocker(m_page.lstMember);
                m_page.lstMember->lines().shiftRecords(0, shift);
                std::vector<std::int32_t> positions;
                positions.reserve(m_lines.size());
                for (const DisplayLine& line : m_lines)
                    positions.push_back(line.position);
                m_page.lstMember->lines().insert(0, m_texts, positions);
            }
            m_page.m_lines.insert(m_page.m_lines.begin(), m_lines.begin(), m_lines.end());
            for (const DisplayLine& line : m_lines)
                m_page.m_index.insert(line.property);
        }
        m_page.lstMember->setListIndex(m_selected);
        m_page.setButtons(m_before);
    }

protected:
    void redoAgain() override {
        // Set around the call so that clearing again pushes no second command.
        m_page.m_replaying = true;
        m_page.cmdClearAll_Click();
        m_page.m_replaying = false;
    }

private:
    std::vector<std::shared_ptr<clsProperty>> m_entries;
    std::vector<DisplayLine> m_lines;
    QStringList m_texts;
    QString m_box;
    int m_selected;
    Buttons m_before;
};

// Each of these functions returns a new object that the caller owns until it pushes it; QUndoStack
// then takes it over and deletes it.
QUndoCommand* PropertyUndo::added(PropertyPage& page, const std::shared_ptr<clsProperty>& property,
                                  const Buttons& before, const Buttons& after) {
    return new Added(page, property, before, after);
}

QUndoCommand* PropertyUndo::imported(PropertyPage& page, std::vector<DisplayLine> lines,
                                     const Buttons& before, const Buttons& after) {
    return new Imported(page, std::move(lines), before, after);
}

QUndoCommand* PropertyUndo::updated(PropertyPage& page, const std::shared_ptr<clsProperty>& property,
                                    const clsProperty& before, const Buttons& buttonsBefore,
                                    const Buttons& buttonsAfter) {
    return new Updated(page, property, before, buttonsBefore, buttonsAfter);
}

QUndoCommand* PropertyUndo::deleted(PropertyPage& page, const DisplayLine& line, int index,
                                    const Buttons& before) {
    return new Deleted(page, line, index, before);
}

QUndoCommand* PropertyUndo::clearedAll(PropertyPage& page, int selected, const Buttons& before) {
    return new ClearedAll(page, selected, before);
}
