/*
 * Small helpers for form controls: they select a field's whole text, move a list row by an offset
 * and make the row with a given text current. They keep no state between calls, so no order is
 * needed. Each body runs inside guarded, and the bool functions hand it false as their fallback.
 */
#include "basFunction.h"

#include "ListBox.h"
#include "common/Guard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace basFunction {

void gsb_ControlSetSel(QWidget* control) {
    guarded(QStringLiteral("gsb_ControlSetSel"), [&] {
        // A null or unrelated control leaves this null, as does a combo box that isn't editable;
        // then nothing is selected.
        QLineEdit* edit = qobject_cast<QLineEdit*>(control);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            edit = combo->lineEdit();
        if (edit)
            edit->setSelection(0, static_cast<int>(edit->text().size()));
    });
}

void gsb_MaxByteLength(QWidget* control, std::int32_t limit) {
    guarded(QStringLiteral("gsb_MaxByteLength"), [&] {
        // TODO(shell): the code page 932 byte validator.
        Q_UNUSED(control);
        Q_UNUSED(limit);
    });
}

void gsb_SetTabStops(QWidget* control, std::int32_t n) {
    guarded(QStringLiteral("gsb_SetTabStops"), [&] {
        // TODO(shell): tab distance from the dialog base unit.
        Q_UNUSED(control);
        Q_UNUSED(n);
    });
}

bool gfn_ListBoxItemMove(QListWidget* list, std::int16_t index, std::int16_t offset, std::int16_t& newIndex) {
    return guarded(QStringLiteral("gfn_ListBoxItemMove"), false, [&] {
        // The sum is an int, so two 16-bit arguments can't overflow it.
        const int target = index + offset;
        if (target < 0 || target > list->count() - 1)
            return false;
        // Reached only with a valid target: of 3 rows, index 3 with offset -1 gives target 2 and
        // throws here.
        if (index < 0 || index >= list->count())
            throw VbError::invalidCall();
        // Taking the row out first makes target its final place in both directions: A B C with
        // index 0, offset 2 becomes B C A.
        QListWidgetItem* item = list->takeItem(index);
        list->insertItem(target, item);
        newIndex = static_cast<std::int16_t>(target);
        return true;
    });
}

// True means the control is a supported list, not that the text was found; without a match the
// index is set to -1.
bool gfn_blnSelectList(QWidget* control, const QString& text, std::int32_t start) {
    return guarded(QStringLiteral("gfn_blnSelectList"), false, [&] {
        auto findExact = [&](int count, auto&& lineAt) {
            if (count == 0)
                return -1;
            // The search begins after start and wraps, testing start itself last: 5 rows with
            // start 3 go 4, 0, 1, 2, 3.
            const int first = start < 0 || start >= count ? 0 : start + 1;
            for (int step = 0; step < count; ++step) {
                const int line = (first + step) % count;
                if (lineAt(line).compare(text, Qt::CaseInsensitive) == 0)
                    return line;
            }
            return -1;
        };
        if (auto* list = qobject_cast<ListBox*>(control)) {
            list->setListIndex(findExact(list->count(), [&](int i) { return list->item(i)->text(); }));
            return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->setCurrentIndex(findExact(combo->count(), [&](int i) { return combo->itemText(i); }));
            return true;
        }
        return false;
    });
}

} // namespace basFunction
