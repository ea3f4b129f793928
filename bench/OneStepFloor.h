#pragma once

#include "FloorWindow.h"

#include "controls/ListBox.h"
#include "pages/property/PropertyPage.h"

#include <QCoreApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <utility>

// The floor a batch of the property page (an import, 全消去 and their undo and redo) is measured
// against: a bare list view and text box of the page's settings, given the same declaration lines
// and the same procedure text in one call each, then drawn once.
class OneStepFloor {
public:
    OneStepFloor() {
        FloorWidgets::frame(window);
        list = new QListView(&window);
        FloorWidgets::placeList(list);
        list->setModel(&lines);
        box = FloorWidgets::procedureBox(window);
        FloorWidgets::show(window);
    }

    // The page's texts as they are: its list lines, and its procedure text with CR LF breaks.
    static std::pair<QStringList, QString> textsOf(PropertyPage& page) {
        QString procedures = page.txtProcedure->document()->toRawText();
        procedures.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        return {page.lstMember->lines().texts(), procedures};
    }

    void put(const std::pair<QStringList, QString>& texts) {
        lines.setStringList(texts.first);
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(texts.second);
        QCoreApplication::processEvents();
    }

    void clear() {
        lines.setStringList({});
        box->clear();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QStringListModel lines;
    QListView* list = nullptr;
    QPlainTextEdit* box = nullptr;
};
