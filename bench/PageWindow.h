/*
 * Writes a small datatype.dat, loads it into a clsConsoleData and opens frmMain on that data, all
 * in the constructor. The order matters: the file is closed before it is loaded, and the data is
 * loaded before the window is built from it. A failed activation or page lookup does not stop
 * construction; it shows as active being false or page being null.
 */
#pragma once

#include "common/clsVersion.h"
#include "data/clsConsoleData.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The main window on a data root in a temporary directory, its catalog the three types the
// benchmarks' properties use; active once it has opened.
class PageWindow {
public:
    PageWindow() : version(6, 0, 0, 0) {
        QFile file(dir.filePath(QStringLiteral("datatype.dat")));
        file.open(QIODevice::WriteOnly);
        file.write("[Parameter]\r\nParameter=vNewValue\r\n"
                   "[0]\r\nType=String\r\nPrefix=str\r\nIsObject=0\r\n"
                   "[1]\r\nType=Long\r\nPrefix=lng\r\nIsObject=0\r\n"
                   "[2]\r\nType=Collection\r\nPrefix=col\r\nIsObject=1\r\n");
        file.close();
        data = std::make_shared<clsConsoleData>();
        data->DataTypes().setDataFilePath(dir.path() + u'/');
        data->DataTypes().LoadDataType();
        window = std::make_unique<frmMain>(data, version);
        window->show();
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window.get());
        page = window->findChild<PropertyPage*>(QStringLiteral("pctMain"));
        QCoreApplication::processEvents();
    }

    // Declared first, so destroyed last: window and data are gone before the directory is removed.
    QTemporaryDir dir;
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    PropertyPage* page = nullptr;
    bool active = false;
};
