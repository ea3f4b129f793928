// The start-up benchmark's floor: a bare Qt Widgets window of the main window's size showing a
// label in each of the main window's two Japanese faces (the proportional one of menus and boxes,
// the fixed one of the fields), since every Japanese window pays for setting those fonts up. Its
// own small program: it loads what a Qt Widgets window needs and nothing of Tolvane's.
#include "IdleReport.h"
#include "controls/UiFonts.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setFont(UiFonts::proportionalGothic(9));
    QWidget window;
    window.resize(575, 421);
    auto* proportional = new QLabel(QStringLiteral("プロパティ名"), &window);
    proportional->move(12, 12);
    auto* fixed = new QLabel(QStringLiteral("データ型名"), &window);
    fixed->setFont(UiFonts::gothic(9));
    fixed->move(12, 36);
    window.show();
    IdleReport::closeWhenIdle<QWidget>();
    return QApplication::exec();
}
