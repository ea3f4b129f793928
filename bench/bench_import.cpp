// The import of declarations driven through its dialog in the real main window, beside the floor
// it is measured against in the same run: the same list lines and procedure text put into a bare
// list view and text box of the page's settings in one call each, then drawn.
// - import: a module file of 32767 declarations opened in the dialog (read into the box and the
//   preview at once) and added with 追加(&E), until the dialog has closed and the page has drawn;
// - its undo by Ctrl+Z and its redo by Ctrl+Y, each as one step, until the page has drawn.
// Then the preview of a 200-line paste: one key typed into the declaration box until the table has
// taken and drawn the new reading (the dialog's pause after typing set to none: the pause is the
// user's).
// Every timed step ends with the events it caused processed, layout and paint included.

#include "common/clsVersion.h"
#include "controls/CommandButton.h"
#include "controls/DesktopHooks.h"
#include "controls/ListBox.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "data/clsConsoleData.h"
#include "pages/property/PropertyPage.h"
#include "pages/property/frmImport.h"
#include "shell/frmMain.h"

#include "OneStepFloor.h"
#include "PageWindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int FullList = 32767;

struct Figures {
    double importRead = 0;
    double importAdd = 0;
    double importUndo = 0;
    double importRedo = 0;
    double floor = 0;
    std::vector<double> previews;
};
Figures& figures() {
    static Figures all;
    return all;
}

void processEvents() {
    QCoreApplication::processEvents();
}

// The i-th property: three kinds, so that blocks differ in length and shape.
struct Definition {
    QString name;
    QString type;
    QString member;
    bool object;
};
Definition definition(int i) {
    const QString name = QStringLiteral("Property%1").arg(i);
    switch (i % 3) {
    case 0:
        return {name, QStringLiteral("String"), QStringLiteral("m_str") + name, false};
    case 1:
        return {name, QStringLiteral("Long"), QStringLiteral("m_lng") + name, false};
    default:
        return {name, QStringLiteral("Collection"), QStringLiteral("m_col") + name, true};
    }
}

// The main window on a data root in a temporary directory, and the import dialog.
class PageHarness : public PageWindow {
public:
    // Opens the dialog from its menu item and waits until it is shown.
    frmImport* openImport() const {
        window->mnuImport->trigger();
        frmImport* dialog = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            dialog = window->findChild<frmImport*>();
            return dialog && dialog->isVisible();
        }));
        processEvents();
        return dialog;
    }
};

void BM_Import(benchmark::State& state) {
    for (auto _ : state) {
        PageHarness harness;
        QString module =
            QStringLiteral("VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1\r\nEND\r\nOption Explicit\r\n");
        for (int i = 0; i < FullList; ++i) {
            const Definition d = definition(i);
            module += QStringLiteral("Private ") + d.member + QStringLiteral(" As ") + d.type +
                      QStringLiteral("\r\n");
        }
        const QString fileName = harness.dir.filePath(QStringLiteral("clsBig.cls"));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(module.toLatin1()) < 0) {
            state.SkipWithError("cannot write the module");
            break;
        }
        file.close();
        const auto previous =
            DesktopHooks::installOpenFile([&](QWidget*, const QString&, const QString&) { return fileName; });
        frmImport* dialog = harness.openImport();
        if (!dialog) {
            state.SkipWithError("the dialog did not open");
            break;
        }
        const auto start = Clock::now();
        QTest::mouseClick(dialog->cmdOpenFile, Qt::LeftButton);
        processEvents();
        const double read = millisecondsSince(start);
        if (!dialog->cmdAdd->isEnabled() || dialog->grdPreview->model()->rowCount() != FullList)
            state.SkipWithError("the preview did not take every declaration");
        const auto adding = Clock::now();
        QTest::mouseClick(dialog->cmdAdd, Qt::LeftButton);
        processEvents();
        const double add = millisecondsSince(adding);
        DesktopHooks::installOpenFile(previous);
        if (harness.page->lstMember->model()->rowCount() != FullList)
            state.SkipWithError("the page did not take every property");

        // Ctrl+Z and Ctrl+Y on the read-only procedure box, which has no undo of its own.
        harness.window->activateWindow();
        if (!QTest::qWaitForWindowActive(harness.window.get()))
            state.SkipWithError("the window is not active");
        QTest::mouseClick(harness.page->txtProcedure->viewport(), Qt::LeftButton);
        processEvents();
        const auto undoing = Clock::now();
        QTest::keyClick(harness.page->txtProcedure, Qt::Key_Z, Qt::ControlModifier);
        processEvents();
        const double undo = millisecondsSince(undoing);
        if (harness.page->lstMember->model()->rowCount() != 0)
            state.SkipWithError("the undo did not take the import back");
        const auto redoing = Clock::now();
        QTest::keyClick(harness.page->txtProcedure, Qt::Key_Y, Qt::ControlModifier);
        processEvents();
        const double redo = millisecondsSince(redoing);
        if (harness.page->lstMember->model()->rowCount() != FullList)
            state.SkipWithError("the redo did not bring the import again");

        // The floor: the page's own texts into the bare widgets, in one step.
        const auto texts = OneStepFloor::textsOf(*harness.page);
        OneStepFloor floor;
        const auto putting = Clock::now();
        floor.put(texts);
        const double floorMs = millisecondsSince(putting);

        figures().importRead = read;
        figures().importAdd = add;
        figures().importUndo = undo;
        figures().importRedo = redo;
        figures().floor = floorMs;
        state.SetIterationTime((read + add) / 1000);
        state.counters["read_ms"] = read;
        state.counters["add_ms"] = add;
        state.counters["undo_ms"] = undo;
        state.counters["redo_ms"] = redo;
        state.counters["floor_ms"] = floorMs;
    }
}

// A 200-line paste as a module's declaration part tends to be: comments, declarations of several
// kinds, a constant, a continued line, a short procedure.
QString paste200() {
    QString text = QStringLiteral("Option Explicit\r\n' members\r\n");
    int line = 2;
    for (int i = 0; line < 190; ++i) {
        const Definition d = definition(i);
        switch (i % 5) {
        case 0:
            text += QStringLiteral("Private ") + d.member + QStringLiteral(" As ") + d.type +
                    QStringLiteral(" ' note: kept\r\n");
            break;
        case 1:
            text += QStringLiteral("Private Const mcstrC%1 As String = \"a:b\"\r\n").arg(i);
            break;
        case 2:
            text += QStringLiteral("Dim ") + d.member + QStringLiteral(" As ") + d.type +
                    QStringLiteral(", _\r\n") + QStringLiteral("    mlngExtra%1 As Long\r\n").arg(i);
            ++line;
            break;
        default:
            text += QStringLiteral("Public ") + d.member + QStringLiteral(" As ") + d.type +
                    QStringLiteral("\r\n");
            break;
        }
        ++line;
    }
    text += QStringLiteral("Public Sub Reset()\r\n    Dim i As Long\r\n    i = 0\r\nEnd Sub\r\n");
    while (text.count(u'\n') < 200)
        text += QStringLiteral("' end\r\n");
    return text;
}

void BM_Preview200(benchmark::State& state) {
    for (auto _ : state) {
        PageHarness harness;
        frmImport* dialog = harness.openImport();
        if (!dialog) {
            state.SkipWithError("the dialog did not open");
            break;
        }
        // The pause after typing is the user's: the bench times what follows it.
        for (QTimer* timer : dialog->findChildren<QTimer*>())
            timer->setInterval(0);
        dialog->txtDeclarations->setPlainText(paste200());
        static_cast<void>(QTest::qWaitFor([&] { return dialog->cmdAdd->isEnabled(); }));
        dialog->activateWindow();
        static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
        dialog->txtDeclarations->setFocus();
        dialog->txtDeclarations->moveCursor(QTextCursor::End);
        // One key a sample, at the end of a declaration: its name grows by a letter or loses it.
        QTest::keyClick(dialog->txtDeclarations, Qt::Key_Return);
        QTest::keyClicks(dialog->txtDeclarations, QStringLiteral("Dim mstrNew"));
        static_cast<void>(QTest::qWaitFor([&] { return dialog->cmdAdd->isEnabled(); }));
        int resets = 0;
        QObject::connect(dialog->grdPreview->model(), &QAbstractItemModel::modelReset, dialog,
                         [&] { ++resets; });
        std::vector<double> samples;
        for (int sample = 0; sample < 40; ++sample) {
            const int before = resets;
            const auto start = Clock::now();
            if (sample % 2 == 0)
                QTest::keyClick(dialog->txtDeclarations, Qt::Key_X);
            else
                QTest::keyClick(dialog->txtDeclarations, Qt::Key_Backspace);
            // Spun without sleeping, so the figure holds no wait of the test's own.
            while (resets == before && millisecondsSince(start) < 1000)
                processEvents();
            processEvents();
            samples.push_back(millisecondsSince(start));
        }
        std::sort(samples.begin(), samples.end());
        figures().previews = samples;
        state.SetIterationTime(samples[samples.size() / 2] / 1000);
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["worst_ms"] = samples.back();
        harness.window->close();
    }
}

void printSummary() {
    const Figures& f = figures();
    const double import = f.importRead + f.importAdd;
    std::printf("\nimport of %d declarations: read %.0f ms + add %.0f ms = %.0f ms\n", FullList, f.importRead,
                f.importAdd, import);
    if (f.floor > 0) {
        std::printf("floor, the same texts put into a bare list and text box in one step: %.0f ms\n",
                    f.floor);
        std::printf("add / floor %.2f; undo %.0f ms, undo / floor %.2f; redo %.0f ms, redo / floor %.2f "
                    "(target <= 1.5)\n",
                    f.importAdd / f.floor, f.importUndo, f.importUndo / f.floor, f.importRedo,
                    f.importRedo / f.floor);
    }
    if (!f.previews.empty())
        std::printf("preview of a 200-line paste: median %.2f ms, worst %.2f ms (target <= 16)\n",
                    f.previews[f.previews.size() / 2], f.previews.back());
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark("Import", BM_Import));
    once(benchmark::RegisterBenchmark("Preview200", BM_Preview200));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
