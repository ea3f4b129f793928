/*
 * Applies each edit twice, to the canonical string and to the view's document, so that the two
 * never need a full copy. Positions arrive in canonical terms and are converted for the view by
 * leaving out one character per CR LF. The edits check no range themselves; holdsAt is the test a
 * caller makes first.
 */
#include "ProcedureBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

ProcedureBox::ProcedureBox(QPlainTextEdit* view) : m_view(view) {
    // The box is read-only: an undo history would only keep a second copy of every edit.
    m_view->document()->setUndoRedoEnabled(false);
}

bool ProcedureBox::holdsAt(qsizetype offset, QStringView text) const {
    // The length is compared with what remains after the offset, so no sum of the two can
    // overflow.
    if (offset < 0 || offset > m_text.size() || text.size() > m_text.size() - offset)
        return false;
    return QStringView(m_text).sliced(offset, text.size()) == text;
}

void ProcedureBox::append(const QString& text) {
    m_text.append(text);
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    // insertText turns each CR LF into one paragraph separator.
    cursor.insertText(text);
}

void ProcedureBox::remove(Point from, qsizetype length) {
    // Counted before the string changes. Removing "ab", CR LF, "cd" takes 6 characters here but 5
    // in the view.
    const qsizetype viewLength = length - breaksIn(QStringView(m_text).sliced(from.offset, length));
    m_text.remove(from.offset, length);
    QTextCursor cursor(m_view->document());
    cursor.setPosition(static_cast<int>(from.offset - from.breaks));
    cursor.setPosition(static_cast<int>(from.offset - from.breaks + viewLength), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// A length of 0 makes this a plain insertion at the point.
void ProcedureBox::replace(Point at, qsizetype length, const QString& replacement) {
    const qsizetype viewLength = length - breaksIn(QStringView(m_text).sliced(at.offset, length));
    m_text.replace(at.offset, length, replacement);
    QTextCursor cursor(m_view->document());
    cursor.setPosition(static_cast<int>(at.offset - at.breaks));
    cursor.setPosition(static_cast<int>(at.offset - at.breaks + viewLength), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
}

void ProcedureBox::clear() {
    m_text.clear();
    m_view->clear();
    m_view->document()->setUndoRedoEnabled(false);
}

void ProcedureBox::caretToTop() {
    m_view->setTextCursor(QTextCursor(m_view->document()));
}
