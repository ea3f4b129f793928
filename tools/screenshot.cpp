// Opens the program as its start-up does, on a copy of the starter catalog, and writes the main
// window as the screen shows it, once per page: property-page.png and datatype-page.png in the
// directory given. The pages are switched by clicking their tabs.
#include "app/basMain.h"
#include "shell/frmMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

namespace {

frmMain* mainWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<frmMain*>(top); window && window->isVisible())
            return window;
    }
    return nullptr;
}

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
        bool ok = shoot(*window, first);
        if (ok && tabs) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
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
