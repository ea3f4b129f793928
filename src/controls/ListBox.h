#pragma once

#include <QListWidget>

// A list box whose selection, set by the user (click, arrow keys) or by code, runs one Click
// handler. Code sets it through setListIndex, which blocks Qt's own signals and emits Click exactly
// once, also when the index does not change.
class ListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    // The selected line, or -1.
    int ListIndex() const;
    void setListIndex(int index);

signals:
    void Click();
};
