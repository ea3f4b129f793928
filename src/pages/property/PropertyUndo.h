#pragma once

#include "PropertyCommandHost.h"
#include "PropertyListing.h"

#include <memory>
#include <vector>

class QUndoCommand;
class clsProperty;

// The property page's undo commands, one for each page command that changes the property list, as
// in Qt's undo example: the page builds the command and pushes it, and the push's redo does the
// page command's work through the listing; undo brings back both views, the list's entries and the
// buttons as they were. Each command's text says what it did ("追加 Name", "全消去 3 件").
namespace PropertyUndo {

using Buttons = PropertyCommandHost::Buttons;
using Line = PropertyListing::Line;

// Shows the entry that has just been added to the property list and filled.
std::unique_ptr<QUndoCommand> added(PropertyListing& listing, PropertyCommandHost& page, const Line& line,
                                    const Buttons& before);
// Gives the property of a shown line the fields of after.
std::unique_ptr<QUndoCommand> updated(PropertyListing& listing, PropertyCommandHost& page,
                                      const std::shared_ptr<clsProperty>& property, const clsProperty& before,
                                      const clsProperty& after, const Buttons& buttonsBefore);
// Deletes the property of the selected line.
std::unique_ptr<QUndoCommand> deleted(PropertyListing& listing, PropertyCommandHost& page, int line,
                                      const Buttons& before);
// Shows the entries an import has just added to the property list and filled, in their order.
std::unique_ptr<QUndoCommand> imported(PropertyListing& listing, PropertyCommandHost& page,
                                       std::vector<Line> lines, const Buttons& before);
// Empties the page and the property list; keeps what it takes, to put it back.
std::unique_ptr<QUndoCommand> clearedAll(PropertyListing& listing, PropertyCommandHost& page,
                                         const Buttons& before);

// The work of 全消去, also where there is nothing to take back.
void clearAll(PropertyListing& listing, PropertyCommandHost& page);

} // namespace PropertyUndo
