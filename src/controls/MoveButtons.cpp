#include "MoveButtons.h"

#include "CommandButton.h"

namespace MoveButtons {

void setEnabled(const std::array<CommandButton*, 2>& buttons, bool up, bool down, QWidget* list) {
    const std::array<bool, 2> wanted{up, down};
    // Enabled first, so that a button losing the focus can give it to its neighbour.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (wanted[i])
            buttons[i]->setEnabled(true);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (wanted[i])
            continue;
        // The window's focus widget, also while the window is not active: Qt moves that one on too.
        if (buttons[i]->window()->focusWidget() == buttons[i]) {
            QWidget* next = wanted[1 - i] ? static_cast<QWidget*>(buttons[1 - i]) : list;
            next->setFocus(Qt::OtherFocusReason);
        }
        buttons[i]->setEnabled(false);
    }
}

} // namespace MoveButtons
