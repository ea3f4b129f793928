#pragma once

#include <QPlainTextEdit>

// A multi-line text box that pastes only text that is there. Qt 6.4's text control crashes when it
// is handed a clipboard that no program owns (a fresh desktop, or after the copying program quit),
// so every paste, drop and middle-click insert comes through here and takes plain text alone; an
// image or rich text without a plain form inserts nothing.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
