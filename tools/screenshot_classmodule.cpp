// Opens the program as its start-up does, on a copy of the starter catalog, enters a few properties,
// writes them out with ファイル(F) → クラスモジュールとして保存(M)... (the save dialog answered through
// its hook) and writes class-module.png to the directory given: the main window and, beside it, the
// written file opened in a plain text view.
#include "ScreenshotSupport.h"

#include "app/basMain.h"
#include "common/CodePage.h"
#include "controls/CommandButton.h"
#include "controls/DesktopHooks.h"
#include "controls/UiFonts.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using ScreenshotSupport::enterProperty;
using ScreenshotSupport::mainWindow;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QTextStream err(stderr);
    QTemporaryDir program;
    QTemporaryDir runtime;
    QTemporaryDir modules;
    if (!QDir().mkpath(output) || !program.isValid() || !runtime.isValid() || !modules.isValid() ||
        !QFile::copy(QStringLiteral(TOLVANE_STARTER_CATALOG),
                     program.filePath(QStringLiteral("datatype.dat")))) {
        err << "cannot prepare " << output << Qt::endl;
        return 1;
    }
    const QString module = modules.filePath(QStringLiteral("clsCustomer.cls"));
    DesktopHooks::installSaveFile(
        [&](QWidget*, const QString&, const QString&, const QString&, const QString&) { return module; });

    bool written = false;
    QTimer::singleShot(0, [&] {
        frmMain* window = mainWindow();
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            err << "the main window did not open" << Qt::endl;
            QApplication::exit(1);
            return;
        }
        window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(window, 1000));
        PropertyPage& page = *window->pctMain;
        enterProperty(page, QStringLiteral("UserName"), QStringLiteral("String"), true, false, true);
        enterProperty(page, QStringLiteral("Count"), QStringLiteral("Long"), false, false, true);
        enterProperty(page, QStringLiteral("Orders"), QStringLiteral("Collection"), false, true, true);
        page.txtPropertyName->setFocus();

        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(window->mnuFile->menuAction()).center());
        static_cast<void>(QTest::qWaitFor([&] { return window->mnuFile->isVisible(); }, 1000));
        QTest::mouseClick(window->mnuFile, Qt::LeftButton, {},
                          window->mnuFile->actionGeometry(window->mnuSaveClass).center());

        // The file as a text editor opens it, beside the window.
        QFile file(module);
        const bool read = file.open(QIODevice::ReadOnly);
        QPlainTextEdit viewer;
        viewer.setWindowTitle(QStringLiteral("clsCustomer.cls"));
        viewer.setReadOnly(true);
        viewer.setLineWrapMode(QPlainTextEdit::NoWrap);
        viewer.setFont(UiFonts::gothic(10));
        viewer.setTabStopDistance(viewer.fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
        viewer.setPlainText(CodePage::decode(file.readAll()));
        const QRect available = window->screen()->availableGeometry();
        window->move(available.left() + 20, available.top() + 20);
        const QRect main = window->frameGeometry();
        viewer.setGeometry(main.right() + 20, main.top(), 470, main.height());
        viewer.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&viewer));
        window->activateWindow();
        QTest::qWait(300);

        const QRect both = main.united(viewer.frameGeometry()).adjusted(-10, -10, 10, 10);
        QPixmap shot = window->screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height());
        const QString path = QDir(output).filePath(QStringLiteral("class-module.png"));
        written = read && !shot.isNull() && shot.save(path, "PNG");
        err << (written ? "wrote " + path : QStringLiteral("could not write the screenshot")) << Qt::endl;
        viewer.close();
        window->close();
    });
    const int code = basMain::Main(program.path(), runtime.path());
    return code == 0 && written ? 0 : 1;
}
