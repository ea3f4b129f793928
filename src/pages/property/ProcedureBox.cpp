#include "ProcedureBox.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// The view's positions of a stretch of the canonical text, within the document's text.
QTextCursor selection(QTextDocument* document, ProcedureBox::Span from, ProcedureBox::Span length) {
    const qsizetype end = document->characterCount() - 1;
    const qsizetype start = std::clamp<qsizetype>(from.offset - from.breaks, 0, end);
    QTextCursor cursor(document);
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(std::min(start + length.offset - length.breaks, end)),
                       QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

ProcedureBox::ProcedureBox(QPlainTextEdit* view) : m_view(view) {
    // The box is read-only: an undo history would only keep a second copy of every edit.
    m_view->document()->setUndoRedoEnabled(false);
}

QString ProcedureBox::text() const {
    QString text = m_view->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

bool ProcedureBox::holdsAt(Span at, QStringView text) const {
    QTextDocument* document = m_view->document();
    const qsizetype start = at.offset - at.breaks;
    const qsizetype length = text.size() - breaksIn(text);
    if (start < 0 || start + length > document->characterCount() - 1)
        return false;
    const QString shown = selection(document, at, spanOf(text)).selectedText();
    // Each CR LF of the text stands as one paragraph separator in the view.
    qsizetype i = 0;
    for (const QChar character : shown) {
        if (character == QChar::ParagraphSeparator) {
            if (i + 1 >= text.size() || text[i] != u'\r' || text[i + 1] != u'\n')
                return false;
            i += 2;
        } else {
            if (i >= text.size() || text[i] != character)
                return false;
            ++i;
        }
    }
    return i == text.size();
}

void ProcedureBox::append(const QString& text) {
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    // insertText turns each CR LF into one paragraph separator.
    cursor.insertText(text);
}

void ProcedureBox::insert(Span at, const QString& text) {
    replace(at, {}, text);
}

void ProcedureBox::remove(Span from, Span length) {
    selection(m_view->document(), from, length).removeSelectedText();
}

void ProcedureBox::replace(Span at, Span length, const QString& replacement) {
    selection(m_view->document(), at, length).insertText(replacement);
}

void ProcedureBox::clear() {
    m_view->clear();
    m_view->document()->setUndoRedoEnabled(false);
}

void ProcedureBox::caretToTop() {
    m_view->setTextCursor(QTextCursor(m_view->document()));
}
