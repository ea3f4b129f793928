#include "ComboList.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringListModel>

namespace ComboList {

void fill(QComboBox* combo, const QStringList& texts) {
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (!model) {
        model = new QStringListModel(combo);
        combo->setModel(model);
    }
    model->setStringList(texts);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace ComboList
