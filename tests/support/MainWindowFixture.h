#pragma once

#include "common/clsVersion.h"
#include "data/clsConsoleData.h"
#include "shell/frmMain.h"

#include "controls/ListBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

class QStatusBar;
class QTabBar;
class QWidget;

// The main window on a data root whose data file lies in a temporary directory, and the mouse and
// keyboard work every window test does on it.
class MainWindowFixture {
public:
    explicit MainWindowFixture(std::int16_t major = 6);

    // Writes the data file (none when the bytes are null), loads the data root and shows the window,
    // active.
    bool openWindow(const QByteArray& file);
    // A data root on the directory, its data file not yet read.
    std::shared_ptr<clsConsoleData> newDataRoot() const;
    bool showWindow();
    // After a modal box the offscreen platform leaves no window active.
    bool activate();

    QTabBar* tabs() const;
    void clickTab(int index) const;
    QStatusBar* statusBar() const;
    QString status() const;

    QString filePath() const;
    bool writeFile(const QByteArray& bytes) const;
    QByteArray fileBytes() const;

    static void click(QWidget* widget);
    // Replaces the whole text by typing into the widget, or with none into whichever widget has the
    // focus at each key.
    static void typeText(QWidget* widget, const QString& text);
    static void clickListLine(ListBox* list, int row);
    static QStringList listLines(const ListBox* list);

    QTemporaryDir dir;
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
};
