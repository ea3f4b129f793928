#pragma once

#include <QPlainTextEdit>

// A plain text box whose copies of a selection (keys, context menu, dragging) carry CR LF line
// breaks, as every copy of text does on the original platform. Its document keeps one paragraph
// separator per line break, which Qt would copy as a bare LF.
class CrLfPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CrLfPlainTextEdit(QWidget* parent = nullptr);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};
