#pragma once

#include "PropertyPage.h"

#include <cstdint>
#include <memory>
#include <vector>

class QUndoCommand;
class clsProperty;

// The property page's undo commands, one for each page command that changes the property list. A
// command is pushed once its page command is done; the first redo, which QUndoStack runs on the
// push, does nothing. An undo brings back both views, the list's entries and the buttons as they
// were; a redo does the page command again by its own steps.
class PropertyUndo {
public:
    using Buttons = PropertyPage::Buttons;
    using DisplayLine = PropertyPage::DisplayLine;

    static QUndoCommand* added(PropertyPage& page, const std::shared_ptr<clsProperty>& property,
                               const Buttons& before, const Buttons& after);
    static QUndoCommand* updated(PropertyPage& page, const std::shared_ptr<clsProperty>& property,
                                 const clsProperty& before, const Buttons& buttonsBefore,
                                 const Buttons& buttonsAfter);
    static QUndoCommand* deleted(PropertyPage& page, const DisplayLine& line, int index,
                                 const Buttons& before);
    // The lines an import appended, in their order.
    static QUndoCommand* imported(PropertyPage& page, std::vector<DisplayLine> lines, const Buttons& before,
                                  const Buttons& after);
    // Taken before the clear: every entry of the list, the lines, the box and the selection.
    static QUndoCommand* clearedAll(PropertyPage& page, int selected, const Buttons& before);

private:
    class Added;
    class Imported;
    class Updated;
    class Deleted;
    class ClearedAll;
};
