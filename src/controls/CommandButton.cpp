#include "CommandButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace {
QString spokenCaption(const QString& caption) {
    return QString(caption).remove(u'&');
}

bool isAltKey(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// A screen reader's accessibility bridge holds each key back until the reader has seen it, then
// hands it to the program again. The Alt press of Alt+E so comes a second time after the command
// ran, arms the menu bar's Alt navigation afresh, and the Alt release then leaves the keyboard in
// the menu bar. After an access key, a replayed Alt press is kept from the menu bar; a real one
// (from the keyboard), any other key, another shortcut or a click ends the watch.
class ReplayedAltGuard : public QObject {
public:
    static void arm() {
        static ReplayedAltGuard* guard = nullptr;
        if (!guard) {
            guard = new ReplayedAltGuard;
            QCoreApplication::instance()->installEventFilter(guard);
        }
        guard->m_armed = true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!m_armed)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (isAltKey(event)) {
                if (!event->spontaneous())
                    return true;
                m_armed = false;
            }
            break;
        case QEvent::KeyPress:
            if (event->spontaneous() && !isAltKey(event))
                m_armed = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Shortcut:
            m_armed = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    ReplayedAltGuard() : QObject(QCoreApplication::instance()) {}
    bool m_armed = false;
};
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
            ReplayedAltGuard::arm();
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
