/*
 * Opens the program's main window over files in a temporary directory and plays mouse and keyboard
 * input into it. openWindow comes first: it writes the data file, loads the data types and only
 * then builds the window, which the tab, status and activation helpers look into. The input
 * helpers are static and work on any widget handed to them.
 */
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

MainWindowFixture::MainWindowFixture(std::int16_t major) : version(major, 0, 0, 0) {}

bool MainWindowFixture::openWindow(const QByteArray& file) {
    if (!dir.isValid())
        return false;
    // Null and empty differ here: a null array leaves the data file missing, while an empty one
    // that is not null creates a file of zero bytes.
    if (!file.isNull() && !writeFile(file))
        return false;
    data = newDataRoot();
    data->DataTypes().LoadDataType();
    window = std::make_unique<frmMain>(data, version);
    return showWindow();
}

std::shared_ptr<clsConsoleData> MainWindowFixture::newDataRoot() const {
    auto root = std::make_shared<clsConsoleData>();
    root->DataTypes().setDataFilePath(dir.path() + u'/');
    return root;
}

bool MainWindowFixture::showWindow() {
    window->show();
    return activate();
}

bool MainWindowFixture::activate() {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
}

QTabBar* MainWindowFixture::tabs() const {
    return window->findChild<QTabBar*>();
}

void MainWindowFixture::clickTab(int index) const {
    QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(index).center());
}

QStatusBar* MainWindowFixture::statusBar() const {
    return window->findChild<QStatusBar*>();
}

QString MainWindowFixture::status() const {
    QStatusBar* bar = statusBar();
    return bar ? bar->currentMessage() : QStringLiteral("<no status bar>");
}

QString MainWindowFixture::filePath() const {
    return dir.filePath(QStringLiteral("datatype.dat"));
}

bool MainWindowFixture::writeFile(const QByteArray& bytes) const {
    QFile file(filePath());
    // QFile::write returns the number of bytes taken, or -1 on error, so a short write counts as a
    // failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray MainWindowFixture::fileBytes() const {
    QFile file(filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MainWindowFixture::click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

void MainWindowFixture::typeText(QWidget* widget, const QString& text) {
    // A key may move the focus, so the focused widget is asked again for every key.
    const auto target = [widget] { return widget ? widget : QApplication::focusWidget(); };
    // Ctrl+A and Delete empty the widget before the first character, so an empty text simply
    // clears it.
    QTest::keyClick(target(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target(), Qt::Key_Delete);
    for (const QChar character : text) {
        // 'A' (0x41) goes out as a key click with its own key code; 'é' (0xE9) is past 0x7F and
        // goes out as text under Key_unknown.
        if (character.unicode() < 0x80)
            QTest::keyClick(target(), character.toLatin1());
        else // keyClicks aborts on characters outside Latin-1
            QTest::sendKeyEvent(QTest::Click, target(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

void MainWindowFixture::clickListLine(ListBox* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(row).center());
}

QStringList MainWindowFixture::listLines(const ListBox* list) {
    return list->lines().texts();
}
