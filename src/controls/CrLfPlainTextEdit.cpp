#include "CrLfPlainTextEdit.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

CrLfPlainTextEdit::CrLfPlainTextEdit(QWidget* parent) : TextBox(parent) {}

QMimeData* CrLfPlainTextEdit::createMimeDataFromSelection() const {
    // The selected characters as they are (tabs, no-break spaces), each line break made CR LF. Plain
    // text only: a rich copy would give a pasting editor a second, re-laid-out text.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void CrLfPlainTextEdit::mousePressEvent(QMouseEvent* event) {
    // Qt's text control drags a selection pressed on, even in a read-only box; and once the pointer
    // leaves the box its auto-scroll timer starts that drag again each time the last one ends. With
    // the selection gone before the press, the press starts a new selection instead. Shift+press
    // still extends the selection.
    if (isReadOnly() && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            // Setting the cursor scrolls it into view; the press is meant for the text under it now.
            const int vertical = verticalScrollBar()->value();
            const int horizontal = horizontalScrollBar()->value();
            cursor.clearSelection();
            setTextCursor(cursor);
            verticalScrollBar()->setValue(vertical);
            horizontalScrollBar()->setValue(horizontal);
        }
    }
    TextBox::mousePressEvent(event);
}
