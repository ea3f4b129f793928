#pragma once

#include <QAccessible>
#include <QWidget>

// What a screen reader is told beyond Qt's own accessibility: an announcement object that speaks a
// message as it appears, and an editable combo box named by its label whatever it holds.
namespace AccessibleControls {

// Makes Qt ask this program first for the accessible side of its announcements and editable combo
// boxes. Call once the application object exists: the application installs its own factory, and
// the newest factory is asked first. Calling again does nothing.
void install();

// Gives widget the role a screen reader knows it by, in place of Qt's choice for its class.
void setRole(QWidget* widget, QAccessible::Role role);

// The focus is moving to widget, and the focus events now running may change its text before Qt
// reports the new focus. A screen reader hears of those changes only through that report, so that
// it names the control first.
void focusArriving(QWidget* widget);

} // namespace AccessibleControls

// A small invisible child that a screen reader speaks whenever it is shown: its role is
// Notification and its name the message. Orca speaks a notification that becomes showing, and no
// change of name of an object without the focus.
class Announcement : public QWidget {
    Q_OBJECT

public:
    explicit Announcement(QWidget* parent);

    // Hidden, renamed and shown again, so a repeated message is spoken again; an empty text only
    // hides it.
    void announce(const QString& message);
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QString m_message;
};
