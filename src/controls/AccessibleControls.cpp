#include "AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class AccessibleAnnouncement : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncement(Announcement* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const Announcement*>(object())->message();
        return QAccessibleWidget::text(t);
    }
};

// Qt names an editable combo box on this platform by the text it holds, and by its label only while
// it is empty; a screen reader then says the label twice, or the value where the name belongs. This
// one is named by its label (or its own accessible name) always and gives its text as its value.
// Its children are those of Qt's own: the drop-down list, then the line edit.
class AccessibleEditableCombo : public QAccessibleWidget {
public:
    explicit AccessibleEditableCombo(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child->object() == combo()->view())
            return 0;
        if (combo()->lineEdit() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        if (combo()->lineEdit() && combo()->lineEdit()->isVisible() &&
            combo()->lineEdit()->rect().contains(combo()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    // The line edit never holds the focus itself (the combo is its focus proxy); it is where the
    // text is.
    QAccessibleInterface* focusChild() const override {
        return combo()->lineEdit() ? child(1) : QAccessibleWidget::focusChild();
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.editable = combo()->isEditable();
        state.expanded = combo()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// The control about to be reported as focused, while the focus events that precede the report run.
QPointer<QObject>& takingFocus() {
    static QPointer<QObject> object;
    return object;
}

bool isTextChange(QAccessible::Event type) {
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::ValueChanged:
    case QAccessible::NameChanged:
        return true;
    default:
        return false;
    }
}

// Every accessibility event passes here on its way to the screen reader. Qt reports a new focus only
// after the focus events have run, and the steps they run change the text of the control taking
// the focus (a suggested member name, the whole text selected). Told of those changes first, Orca
// moves to the control without a word and then takes the focus report for no change at all, so the
// control's name is never heard. Until the report, that control's text changes are held back; the
// report itself makes a reader read the control afresh, its text and selection included.
void routeEvent(QAccessibleEvent* event) {
    QObject* const target = takingFocus();
    // An editable combo's text lies in its line edit, whose focus proxy the combo is.
    const auto* part = qobject_cast<QWidget*>(event->object());
    if (target && (event->object() == target || (part && part->focusProxy() == target))) {
        if (event->type() == QAccessible::Focus)
            takingFocus() = nullptr;
        else if (isTextChange(event->type()))
            return;
    }
    // The toolkit's own route, which this handler stands in front of.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(routeEvent);
}

constexpr const char* RoleProperty = "accessibleRole";

QAccessibleInterface* controlsFactory(const QString&, QObject* object) {
    if (auto* announcement = qobject_cast<Announcement*>(object))
        return new AccessibleAnnouncement(announcement);
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && combo->isEditable())
        return new AccessibleEditableCombo(combo);
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->property(RoleProperty).isValid())
        return new QAccessibleWidget(widget,
                                     static_cast<QAccessible::Role>(widget->property(RoleProperty).toInt()));
    return nullptr;
}

} // namespace

namespace AccessibleControls {

void install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(controlsFactory);
    QAccessible::installUpdateHandler(routeEvent);
}

void setRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(RoleProperty, static_cast<int>(role));
    // Qt keeps the accessible side once made; the next question makes it afresh with the role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void focusArriving(QWidget* widget) {
    if (!widget || !QAccessible::isActive())
        return;
    takingFocus() = widget;
    // Should no report follow (the window lost the focus meanwhile), nothing stays held back.
    QTimer::singleShot(0, widget, [widget] {
        if (takingFocus() == widget)
            takingFocus() = nullptr;
    });
}

} // namespace AccessibleControls

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Announcement"));
    // One pixel in the corner, drawn as nothing and deaf to the pointer: only a screen reader finds it.
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Announcement::announce(const QString& message) {
    hide();
    m_message = message;
    if (!message.isEmpty())
        show();
}
