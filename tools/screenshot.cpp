// Opens the program as its start-up does, on a copy of the starter catalog, and writes the main
// window as the screen shows it, once per page: property-page.png and datatype-page.png in the
// directory given. The property page is shown at work, holding a few properties entered through
// its fields and buttons; the data type page with a type selected. The pages are switched by
// clicking their tabs.
#include "ScreenshotSupport.h"

#include "app/basMain.h"
#include "controls/CommandButton.h"
#include "controls/ListBox.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

using ScreenshotSupport::mainWindow;

namespace {

// The window with its frame, from the screen itself.
bool shoot(frmMain& window, const QString& path) {
    window.activateWindow();
    // Without a window manager activation may not arrive; the picture does not need it.
    static_cast<void>(QTest::qWaitForWindowActive(&window, 1000));
    // Let every pending paint reach the screen.
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return !shot.isNull() && shot.save(path, "PNG");
}

struct Entry {
    const char* name;
    const char* type;
    bool let;
    bool set;
    bool get;
};

// Types each property into the editor and adds it with its button, as a user does.
void enterProperties(PropertyPage& page) {
    const Entry entries[] = {
        {"UserName", "String", true, false, true},
        {"Count", "Long", true, false, true},
        {"Items", "Collection", false, true, true},
    };
    for (const Entry& entry : entries)
        ScreenshotSupport::enterProperty(page, QString::fromLatin1(entry.name),
                                         QString::fromLatin1(entry.type), entry.let, entry.set, entry.get);
    page.txtPropertyName->setFocus();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QTextStream err(stderr);
    QTemporaryDir program;
    QTemporaryDir runtime;
    if (!QDir().mkpath(output) || !program.isValid() || !runtime.isValid() ||
        !QFile::copy(QStringLiteral(TOLVANE_STARTER_CATALOG),
                     program.filePath(QStringLiteral("datatype.dat")))) {
        err << "cannot prepare " << output << Qt::endl;
        return 1;
    }

    bool written = false;
    QTimer::singleShot(0, [&] {
        frmMain* window = mainWindow();
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            err << "the main window did not open" << Qt::endl;
            QApplication::exit(1);
            return;
        }
        const QString first = QDir(output).filePath(QStringLiteral("property-page.png"));
        const QString second = QDir(output).filePath(QStringLiteral("datatype-page.png"));
        auto* tabs = window->findChild<QTabBar*>();
        // The fields' leaving steps run only in the active window.
        window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(window, 1000));
        enterProperties(*window->pctMain);
        bool ok = shoot(*window, first);
        if (ok && tabs) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            // A type selected, as a click on its line shows it in the editor.
            ListBox* list = window->pctDataType->lstDataType;
            if (list->count() > 1)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->lineRect(1).center());
            ok = shoot(*window, second);
        }
        written = ok && tabs;
        err << (written ? "wrote " + first + " and " + second
                        : QStringLiteral("could not write the screenshots"))
            << Qt::endl;
        window->close();
    });
    const int code = basMain::Main(program.path(), runtime.path());
    return code == 0 && written ? 0 : 1;
}
