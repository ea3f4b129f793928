#include "PageLayout.h"

#include "CommandButton.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QLabel>

namespace PageLayout {

CommandButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    return place(new CommandButton(caption, parent), name, geometry);
}

CommandButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                      qreal points) {
    CommandButton* result = button(parent, name, caption, geometry);
    result->setFont(UiFonts::gothic(points));
    return result;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    return place(new QLabel(caption, parent), name, geometry);
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* result = place(new QCheckBox(caption, parent), name, geometry);
    result->setAccessibleName(caption);
    return result;
}

} // namespace PageLayout
