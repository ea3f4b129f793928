// Opens the program as its start-up does, on a copy of the starter catalog, and writes the import
// dialog as the screen shows it to import-dialog.png in the directory given: opened with Ctrl+I, a
// module's declaration part pasted with Ctrl+V, the ignored lines shown.
#include "ScreenshotSupport.h"

#include "app/basMain.h"
#include "pages/property/frmImport.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using ScreenshotSupport::mainWindow;

namespace {

// Mixes declaration forms: a comment, a type suffix, two variables on one line, a continued line,
// an array and a constant. The comment is not ASCII, so the text must be read as UTF-8.
const char* const Declarations = "Option Explicit\n"
                                 "\n"
                                 "' 顧客の情報\n"
                                 "Private mstrName As String\n"
                                 "Private mlngCount&, m_blnDone As Boolean\n"
                                 "Private m_colOrders As Collection\n"
                                 "Public Total As Currency\n"
                                 "Private mdtmBirth As Date, _\n"
                                 "    mvarTag\n"
                                 "Private mlngItems(1 To 10) As Long\n"
                                 "Private Const mcstrApp As String = \"x\"\n";

} // namespace

// Queues the picture taking first and then hands control to the program's own start-up, whose
// event loop runs it.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QTextStream err(stderr);
    QTemporaryDir program;
    QTemporaryDir runtime;
    // The copy comes last in the chain because it needs a valid program directory to land in.
    if (!QDir().mkpath(output) || !program.isValid() || !runtime.isValid() ||
        !QFile::copy(QStringLiteral(TOLVANE_STARTER_CATALOG),
                     program.filePath(QStringLiteral("datatype.dat")))) {
        err << "cannot prepare " << output << Qt::endl;
        return 1;
    }

    bool written = false;
    // Must be queued before basMain::Main, which returns only after the program ends. The captured
    // references stay valid because main's locals outlive that call.
    QTimer::singleShot(0, [&] {
        frmMain* window = mainWindow();
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            err << "the main window did not open" << Qt::endl;
            // written is still false here, so the tool returns 1 whatever code basMain::Main gives
            // back.
            QApplication::exit(1);
            return;
        }
        window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(window, 1000));
        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        frmImport* dialog = nullptr;
        // Looks the dialog up again at each poll, since it may not exist until the shortcut has
        // been handled; if none turns up, the pointer stays null and the picture is skipped.
        static_cast<void>(QTest::qWaitFor([&] {
            dialog = window->findChild<frmImport*>();
            return dialog && dialog->isVisible();
        }));
        if (dialog) {
            // The clipboard has to be filled before Ctrl+V is sent below.
            QApplication::clipboard()->setText(QString::fromUtf8(Declarations));
            dialog->activateWindow();
            static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 1000));
            QTest::mouseClick(dialog->txtDeclarations->viewport(), Qt::LeftButton);
            QTest::keyClick(dialog->txtDeclarations, Qt::Key_V, Qt::ControlModifier);
            // Clicks near the left edge, at (7, 10) for a height of 20, instead of the widget's
            // centre, which may lie beyond the label where a check box does not react.
            QTest::mouseClick(dialog->chkShowIgnored, Qt::LeftButton, {},
                              QPoint(7, dialog->chkShowIgnored->height() / 2));
            // The preview follows after its pause; let every paint reach the screen.
            QTest::qWait(frmImport::ReadDelayMs + 300);
            // The frame geometry includes the title bar and borders, which a grab of the widget
            // itself would lack.
            const QRect frame = dialog->frameGeometry();
            const QPixmap shot =
                dialog->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            const QString path = QDir(output).filePath(QStringLiteral("import-dialog.png"));
            written = !shot.isNull() && shot.save(path, "PNG");
            err << (written ? "wrote " + path : QStringLiteral("could not write the screenshot")) << Qt::endl;
            dialog->reject();
        }
        // Stands outside the dialog's branch, so the program also ends when no dialog appeared.
        window->close();
    });
    const int code = basMain::Main(program.path(), runtime.path());
    // Success needs both a clean exit of the program and a saved picture.
    return code == 0 && written ? 0 : 1;
}
