/*
 * Watches its parent field through an event filter and turns real focus changes into handler
 * calls. The filter is found again by its object name among the field's direct children, so
 * callers that set different handlers of one field reach the same object. Setting a handler
 * replaces the earlier one of that kind.
 */
#include "FieldEvents.h"

#include "AccessibleControls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

FieldEvents::FieldEvents(QWidget* field) : QObject(field) {
    setObjectName(QStringLiteral("FieldEvents"));
    field->installEventFilter(this);
}

FieldEvents& FieldEvents::of(QWidget* field) {
    // The name must match the one the constructor sets, or each call would add another filter and
    // the handlers would be split among them.
    if (auto* existing =
            field->findChild<FieldEvents*>(QStringLiteral("FieldEvents"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new FieldEvents(field);
}

bool FieldEvents::eventFilter(QObject* watched, QEvent* event) {
    // A filter runs before the field's own event handling, so the handlers run before the field
    // has dealt with the focus change.
    if (watched == parent()) {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_gotFocus) {
                AccessibleControls::focusArriving(static_cast<QWidget*>(watched));
                m_gotFocus();
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason) {
                // The steps about to run may write into the control taking the focus.
                if (QWidget* next = QApplication::focusWidget(); next && next != watched)
                    AccessibleControls::focusArriving(next);
                if (m_validate)
                    m_validate();
                if (m_lostFocus)
                    m_lostFocus();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
