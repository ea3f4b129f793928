#pragma once

#include "controls/CommandButton.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <utility>

// What every screenshot program does with the real window: find it once start-up has shown it,
// and enter properties through its fields and buttons, as a user does.
namespace ScreenshotSupport {

inline frmMain* mainWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<frmMain*>(top); window && window->isVisible())
            return window;
    }
    return nullptr;
}

inline void enterProperty(PropertyPage& page, const QString& name, const QString& type, bool let, bool set,
                          bool get) {
    page.txtPropertyName->setFocus();
    QTest::keyClicks(page.txtPropertyName, name);
    page.cmbDataType->setFocus();
    QTest::keyClicks(page.cmbDataType, type);
    page.txtMemberName->setFocus();
    for (auto [box, wanted] :
         {std::pair{page.chkLet, let}, std::pair{page.chkSet, set}, std::pair{page.chkGet, get}}) {
        if (box->isEnabled() && box->isChecked() != wanted)
            QTest::mouseClick(box, Qt::LeftButton);
    }
    QTest::mouseClick(page.cmdEntryProperty, Qt::LeftButton);
}

} // namespace ScreenshotSupport
