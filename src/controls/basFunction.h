#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QListView;
class VbError;

// Helpers on the controls of both pages. Each acts on the control kinds named and leaves others
// alone: a text box is a QLineEdit, QPlainTextEdit or QTextEdit, a combo box a QComboBox, a list
// box a QListView (the pages' ListBox, or Qt's QListWidget).
namespace basFunction {

// Selects the whole text of a text box or editable combo box, caret at the end.
void gsb_ControlSetSel(QWidget* control);

// Limits what the user types or pastes into a single-line text box or editable combo box to a
// number of code page 932 bytes; text set by the program is never cut.
void gsb_MaxByteLength(QWidget* control, std::int32_t limit);

// Uniform tab stops every n quarter average character widths of the default dialog font
// (T = n × (b \ 4)), on a text box or list box.
void gsb_SetTabStops(QWidget* control, std::int32_t n);

// Moves the line at index by offset; false (list unchanged) when the target is outside the list.
// Only the text moves, no selection follows it and the list's selection signals stay silent.
bool gfn_ListBoxItemMove(QListView* list, std::int16_t index, std::int16_t offset, std::int16_t& newIndex);

// Selects the first line equal to the text, letter case ignored, searching from the line after start
// and wrapping; -1 searches from the top. No match leaves no line selected. A ListBox runs its Click.
// False for other control kinds.
bool gfn_blnSelectList(QWidget* control, const QString& text, std::int32_t start);

// The tab distance in quarter average character widths for n and the base unit b, in pixels.
std::int32_t tabStopUnits(std::int32_t n, std::int32_t baseUnit);
// b: the average character width of the default dialog font, in pixels.
std::int32_t dialogBaseUnit();

// The error report as the user sees it: one modal box, critical icon, OK only, titled
// "警告 [place]". Start-up installs it as the error report.
void showErrorReport(const VbError& error, const QString& place);

// The busy pointer as the application's wait cursor. Start-up installs it as the busy pointer hook.
void showBusyPointer(bool busy);

} // namespace basFunction
