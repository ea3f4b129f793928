#include "CommandButton.h"

#include <QKeyEvent>
#include <QShortcutEvent>

namespace {
QString spokenCaption(const QString& caption) {
    return QString(caption).remove(u'&');
}
} // namespace

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAccessibleName(spokenCaption(caption));
}

void CommandButton::setCaption(const QString& caption) {
    setText(caption);
    const QString spoken = spokenCaption(caption);
    if (accessibleName() != spoken)
        setAccessibleName(spoken);
}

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

void CommandButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key presses the button once.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
