#pragma once

#include <QRect>
#include <QString>

class CommandButton;
class QCheckBox;
class QLabel;
class QWidget;

// The pages' controls put at their places as on a form: each named, so tests and the main window's
// load find it, and set at its geometry.
namespace PageLayout {

template <typename Widget> Widget* place(Widget* widget, const QString& name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

CommandButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
// In the Gothic face at its own size.
CommandButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                      qreal points);
QLabel* label(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
// Named for a screen reader by its own caption.
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);

} // namespace PageLayout
