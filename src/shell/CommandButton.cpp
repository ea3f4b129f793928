#include "CommandButton.h"

#include <QShortcutEvent>

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

bool CommandButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (!shortcut->isAmbiguous() && isEnabled()) {
            if (focusPolicy() != Qt::NoFocus)
                setFocus(Qt::ShortcutFocusReason);
            // The focus change may have run a handler that disabled or hid the button.
            if (isEnabled() && isVisible())
                click();
            return true;
        }
    }
    return QPushButton::event(event);
}
