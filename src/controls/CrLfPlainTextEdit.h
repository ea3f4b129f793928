#pragma once

#include "TextBox.h"

// A text box whose copies of a selection (keys, context menu) carry CR LF line breaks, as
// every copy of text does on the original platform. Its document keeps one paragraph separator per
// line break, which Qt would copy as a bare LF. While it is read-only it starts no drag: a press on
// the selection starts a new selection there, as the platform's read-only text box does.
class CrLfPlainTextEdit : public TextBox {
    Q_OBJECT

public:
    explicit CrLfPlainTextEdit(QWidget* parent = nullptr);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void mousePressEvent(QMouseEvent* event) override;
};
