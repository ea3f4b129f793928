#include "CrLfPlainTextEdit.h"

#include <QMimeData>
#include <QTextCursor>

CrLfPlainTextEdit::CrLfPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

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
