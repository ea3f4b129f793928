/*
 * Refills the combo's LineModel, creating it on first use, with the combo's signals blocked
 * throughout.
 */
#include "ComboList.h"

#include "LineModel.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace ComboList {

void fill(QComboBox* combo, const QStringList& texts) {
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    auto* model = qobject_cast<LineModel*>(combo->model());
    if (!model) {
        model = new LineModel(combo);
        combo->setModel(model);
    }
    model->fill(texts);
    // This empties an editable combo's text too, hence the copy taken earlier.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
}

} // namespace ComboList
