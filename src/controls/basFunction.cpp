/*
 * Carries out common operations on controls: selecting text, limiting bytes, setting tab stops,
 * moving and finding list lines, and showing errors and the busy pointer. Functions given a plain
 * QWidget find its kind by qobject_cast and leave other kinds unchanged. Their work runs inside
 * guarded under the function's own name, so what they throw goes there. The line searches share
 * findExact, and gsb_SetTabStops builds on tabStopUnits and dialogBaseUnit.
 */
#include "basFunction.h"

#include "ByteLimit.h"
#include "DesktopHooks.h"
#include "LineModel.h"
#include "ListBox.h"
#include "TabStopDelegate.h"
#include "common/ErrorReport.h"
#include "common/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <algorithm>
#include <limits>

namespace basFunction {

namespace {
// A new cursor stands at position 0, which stays the anchor while the position goes to the end.
// The template serves QPlainTextEdit and QTextEdit, which both have setTextCursor but no common
// base class that declares it.
template <typename Edit> void selectWholeDocument(Edit* edit) {
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// The index of the first line equal to the text, letter case ignored, searched from the line after
// start round to start itself; -1 when none matches.
template <typename LineAt>
int findExact(int count, const QString& text, std::int32_t start, LineAt&& lineAt) {
    if (count == 0)
        return -1;
    // With 5 lines and start 3 the order is 4, 0, 1, 2, 3, so start itself comes last and a
    // repeated search steps through equal lines. A start below 0 or past the last line begins at
    // 0.
    const int first = start < 0 || start >= count ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        const int line = (first + step) % count;
        if (lineAt(line).compare(text, Qt::CaseInsensitive) == 0)
            return line;
    }
    return -1;
}
} // namespace

void gsb_ControlSetSel(QWidget* control) {
    guarded(QStringLiteral("gsb_ControlSetSel"), [&] {
        QLineEdit* edit = qobject_cast<QLineEdit*>(control);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            edit = combo->lineEdit();
        if (edit) {
            edit->setSelection(0, static_cast<int>(edit->text().size()));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            selectWholeDocument(plain);
        } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
            selectWholeDocument(rich);
        }
    });
}

void gsb_MaxByteLength(QWidget* control, std::int32_t limit) {
    guarded(QStringLiteral("gsb_MaxByteLength"), [&] {
        QLineEdit* edit = qobject_cast<QLineEdit*>(control);
        // A combo box without an edit field has nothing to limit.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            edit = combo->lineEdit();
        if (!edit)
            return;
        // The field keeps no character limit of its own; the bytes decide.
        edit->setMaxLength(std::numeric_limits<std::int16_t>::max());
        ByteLimit::install(edit, limit);
    });
}

std::int32_t tabStopUnits(std::int32_t n, std::int32_t baseUnit) {
    const qint64 units = qint64(n) * (baseUnit / 4);
    if (units > std::numeric_limits<std::int32_t>::max() || units < std::numeric_limits<std::int32_t>::min())
        throw VbError::overflow();
    return static_cast<std::int32_t>(units);
}

std::int32_t dialogBaseUnit() {
    return QFontMetrics(QApplication::font("QDialog")).averageCharWidth();
}

void gsb_SetTabStops(QWidget* control, std::int32_t n) {
    guarded(QStringLiteral("gsb_SetTabStops"), [&] {
        const bool textBox = qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control);
        auto* list = qobject_cast<QListView*>(control);
        if (!textBox && !list)
            return;
        const std::int32_t units = tabStopUnits(n, dialogBaseUnit());
        if (units < 0)
            throw VbError::invalidCall();
        // A unit is a quarter of the control's own average character width.
        const qreal pixels = units * QFontMetricsF(control->font()).averageCharWidth() / 4;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            plain->setTabStopDistance(pixels);
        } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
            rich->setTabStopDistance(pixels);
        } else if (auto* tabs = qobject_cast<TabStopDelegate*>(list->itemDelegate())) {
            // A list served before keeps its delegate, which takes the new distance; the repaint
            // is needed because setTabStopDistance just stores the number.
            tabs->setTabStopDistance(pixels);
            list->viewport()->update();
        } else {
            // The list becomes the parent of the delegate and deletes it with itself, as
            // setItemDelegate takes no ownership.
            list->setItemDelegate(new TabStopDelegate(pixels, list));
        }
    });
}

bool gfn_ListBoxItemMove(QListView* list, std::int16_t index, std::int16_t offset, std::int16_t& newIndex) {
    return guarded(QStringLiteral("gfn_ListBoxItemMove"), false, [&] {
        QAbstractItemModel* lines = list->model();
        const int count = lines ? lines->rowCount() : 0;
        const int target = index + offset;
        // The target is tested before the index, so a move past either end is an ordinary false,
        // while a bad index with a target inside the list is an error. A list without a model
        // counts 0 lines and always ends here, which is why lines needs no null test below.
        if (target < 0 || target > count - 1)
            return false;
        if (index < 0 || index >= count)
            throw VbError::invalidCall();
        {
            // Removing and adding lines is no selection of the user's: the Click stays silent.
            const QSignalBlocker blocker(list);
            const int current = list->currentIndex().row();
            const bool wasCurrent = current == index;
            // The line itself moves, with whatever it carries besides its text.
            if (auto* own = qobject_cast<LineModel*>(lines)) {
                // In place: the rows stay, so the view need not lay out every line again. The
                // current line of another place follows its text, as it would with the row.
                own->moveLine(index, target);
                const int low = std::min<int>(index, target);
                const int high = std::max<int>(index, target);
                if (!wasCurrent && current >= low && current <= high) {
                    const bool selected = list->selectionModel()->isSelected(list->currentIndex());
                    list->selectionModel()->setCurrentIndex(own->index(current + (target > index ? -1 : 1)),
                                                            selected ? QItemSelectionModel::ClearAndSelect
                                                                     : QItemSelectionModel::NoUpdate);
                }
            } else {
                // Qt names the row the line goes before, which for a move down is the one after
                // the target.
                if (!lines->moveRow(QModelIndex(), index, QModelIndex(),
                                    target > index ? target + 1 : target))
                    throw VbError::invalidCall();
                list->viewport()->update();
            }
            if (wasCurrent) {
                // Two steps, since NoUpdate drops the current line but leaves the selection
                // standing.
                list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
                list->selectionModel()->clearSelection();
            }
        }
        newIndex = static_cast<std::int16_t>(target);
        return true;
    });
}

bool gfn_blnSelectList(QWidget* control, const QString& text, std::int32_t start) {
    return guarded(QStringLiteral("gfn_blnSelectList"), false, [&] {
        // Tested before QListView, as a ListBox is one too and must go through setListIndex to run
        // its Click. The result tells that the control's kind was handled, not that a line
        // matched: a -1 from findExact still ends in true.
        if (auto* listBox = qobject_cast<ListBox*>(control)) {
            listBox->setListIndex(findExact(listBox->count(), text, start,
                                            [&](int line) -> const QString& { return listBox->text(line); }));
            return true;
        }
        if (auto* list = qobject_cast<QListView*>(control)) {
            QAbstractItemModel* lines = list->model();
            const int found = findExact(lines ? lines->rowCount() : 0, text, start,
                                        [&](int line) { return lines->index(line, 0).data().toString(); });
            if (found < 0) {
                list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
                list->selectionModel()->clearSelection();
            } else {
                list->selectionModel()->setCurrentIndex(lines->index(found, 0),
                                                        QItemSelectionModel::ClearAndSelect);
            }
            return true;
        }
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            combo->setCurrentIndex(
                findExact(combo->count(), text, start, [&](int line) { return combo->itemText(line); }));
            return true;
        }
        return false;
    });
}

void showErrorReport(const VbError& error, const QString& place) {
    // A modal dialog blocks the windows behind it, so the box has to belong to the dialog when one
    // is open. With no active window either, the owner is null.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    DesktopHooks::showMessageBox(owner, ErrorReport::text(error), ErrorReport::title(place), 16);
}

// Override cursors form a stack in Qt: each call with true needs one with false, else the wait
// cursor stays.
void showBusyPointer(bool busy) {
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace basFunction
