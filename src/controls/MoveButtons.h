#pragma once

#include <array>

class CommandButton;
class QWidget;

namespace MoveButtons {

// Enables or disables the "↑" and "↓" pair beside a list. A button that holds the focus and is
// disabled hands it to the other one when that one is enabled, else to the list. Left to Qt, the
// focus would go on along the tab chain, where "×" may follow: the next Space would delete.
void setEnabled(const std::array<CommandButton*, 2>& buttons, bool up, bool down, QWidget* list);

} // namespace MoveButtons
