#pragma once

#include "controls/Twips.h"
#include "controls/UiFonts.h"

#include <QCoreApplication>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>
#include <utility>

// The bare widgets every floor of the property page is built from: the page's window size and
// font, the member list's place, and a read-only procedure box of the page's settings.
namespace FloorWidgets {

inline void frame(QWidget& window) {
    window.resize(Twips::rect(0, 0, 8625, 6045).size());
    window.setFont(UiFonts::gothic(9));
}

inline void placeList(QListView* list) {
    list->setGeometry(Twips::rect(2565, 585, 5145, 1860));
    list->setUniformItemSizes(true);
}

inline QPlainTextEdit* procedureBox(QWidget& window) {
    auto* box = new QPlainTextEdit(&window);
    box->setGeometry(Twips::rect(2580, 3015, 5130, 1935));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->document()->setUndoRedoEnabled(false);
    return box;
}

inline void show(QWidget& window) {
    window.show();
    QCoreApplication::processEvents();
}

} // namespace FloorWidgets

// The floor the page's fill is measured against: a bare list box and text box with the page's
// settings, appending the texts the page would append, drawing after each.
class FloorWindow {
public:
    FloorWindow() {
        FloorWidgets::frame(window);
        list = new QListWidget(&window);
        FloorWidgets::placeList(list);
        box = FloorWidgets::procedureBox(window);
        FloorWidgets::show(window);
    }

    // A declaration line and its procedure block.
    void append(const std::pair<QString, QString>& text) {
        list->addItem(text.first);
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(box->document()->isEmpty() ? text.second : QStringLiteral("\r\n") + text.second);
        QCoreApplication::processEvents();
    }

    QWidget window;
    QListWidget* list = nullptr;
    QPlainTextEdit* box = nullptr;
};
