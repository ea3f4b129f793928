#pragma once

#include <QListWidget>

// A list box whose selection, set by the user (click, arrow keys) or by code, runs one Click
// handler. Code sets it through setListIndex, which blocks Qt's own signals and emits Click exactly
// once, also when the index does not change. As the original platform's single-selection list, it
// offers the user no gesture that empties the selection (a click on the blank area below the lines,
// Ctrl+click or Ctrl+Space on the selected line, a drag off the lines): only code sets "none".
class ListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    // The selected line, or -1; a current line that is not selected (the focus frame after Tab)
    // counts for nothing.
    int ListIndex() const;
    void setListIndex(int index);

signals:
    void Click();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};
