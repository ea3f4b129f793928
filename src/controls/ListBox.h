#pragma once

#include "LineModel.h"

#include <QListView>

// A list box whose selection, set by the user (click, arrow keys) or by code, runs one Click
// handler. Code sets it through setListIndex, which blocks Qt's own signals and emits Click exactly
// once, also when the index does not change. As the original platform's single-selection list, it
// offers the user no gesture that empties the selection (a click on the blank area below the lines,
// Ctrl+click or Ctrl+Space on the selected line, a drag off the lines): only code sets "none".
// Its lines are a LineModel of its own: texts and record positions, no object per line.
class ListBox : public QListView {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    LineModel& lines() { return *m_lines; }
    const LineModel& lines() const { return *m_lines; }
    int count() const { return m_lines->count(); }
    const QString& text(int line) const { return m_lines->text(line); }

    // The selected line, or -1; a current line that is not selected (the focus frame after Tab)
    // counts for nothing.
    int ListIndex() const;
    void setListIndex(int index);

    // Qt's current line, which need not be selected; -1 for none.
    int currentRow() const;
    // Moves Qt's current line (-1 for none) without the Click.
    void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command);
    // Where the line is drawn, in the viewport's coordinates.
    QRect lineRect(int line) const;

signals:
    void Click();

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    LineModel* m_lines;
};
