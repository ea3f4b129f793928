// Save and restore through the data type page with a full catalog (32767 types), beside the file
// floor of the catalog's benchmark (the same bytes written once and read once), the catalog's own
// save and reload and its reload alone, all in the same run, so that what the page adds shows; the
// restore beside its own floor (the file read and split once, the names put into the widgets once). The
// program's own busy pointer is installed, and each press ends with the events it left processed, so
// a save pays for the pointer as the user sees it.
// Where a display exists the pages run on it (xcb), where the pointer is a real cursor.

#include "common/BusyPointer.h"
#include "common/clsVersion.h"
#include "controls/ListBox.h"
#include "controls/basFunction.h"
#include "data/clsConsoleData.h"
#include "pages/datatype/DataTypePage.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int FullCatalog = 32767;

QByteArray fullFile() {
    QByteArray bytes = QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n");
    for (int i = 0; i < FullCatalog; ++i) {
        const QByteArray number = QByteArray::number(i);
        bytes += "[" + number + "]\r\nType=Type" + number + "\r\nPrefix=p" + number +
                 "\r\nIsObject=" + QByteArray::number(i % 2) + "\r\n";
    }
    return bytes;
}

class FullCatalogDir {
public:
    FullCatalogDir() {
        QFile file(dir.filePath(QStringLiteral("datatype.dat")));
        if (!file.open(QIODevice::WriteOnly) || file.write(fullFile()) < 0)
            qFatal("cannot write the benchmark's data file");
    }
    QString root() const { return dir.path() + u'/'; }

private:
    QTemporaryDir dir;
};

// The floor, as in the catalog's own benchmark: the bytes of the saved file written once through
// QSaveFile and read back once with QFile.
void BM_FileFloor(benchmark::State& state) {
    FullCatalogDir dir;
    const QByteArray bytes = fullFile();
    const QString fileName = dir.root() + QStringLiteral("floor.dat");
    for (auto _ : state) {
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            state.SkipWithError("the floor's write failed");
            break;
        }
        QFile in(fileName);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the floor's read failed");
            break;
        }
        benchmark::DoNotOptimize(in.readAll());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The catalog alone: the page's save sequence by position and the reload, without the page.
void BM_CatalogSaveAndReload(benchmark::State& state) {
    FullCatalogDir dir;
    clsConsoleData data;
    clsDataTypes& types = data.DataTypes();
    types.setDataFilePath(dir.root());
    types.LoadDataType();
    for (auto _ : state) {
        bool ok = types.KillDataFile();
        types.setParameter(QStringLiteral("vNewValue"));
        ok = ok && types.WriteParameter();
        for (std::int32_t position = 0; ok && position < types.DataTypeCount(); ++position)
            ok = types.WriteDataType(position, QString::number(position));
        ok = ok && types.commitDataFile() && types.LoadDataType() && types.DataTypeCount() == FullCatalog;
        if (!ok) {
            state.SkipWithError("the catalog's save failed");
            break;
        }
    }
}

// The catalog's reload alone, the part of the page's restore that is not the page's.
void BM_CatalogReload(benchmark::State& state) {
    FullCatalogDir dir;
    clsConsoleData data;
    clsDataTypes& types = data.DataTypes();
    types.setDataFilePath(dir.root());
    for (auto _ : state) {
        if (!types.LoadDataType() || types.DataTypeCount() != FullCatalog) {
            state.SkipWithError("the catalog's reload failed");
            break;
        }
    }
}

class PageWindow {
public:
    PageWindow() : version(6, 0, 0, 0) {
        data = std::make_shared<clsConsoleData>();
        data->DataTypes().setDataFilePath(dir.root());
        data->DataTypes().LoadDataType();
        window = std::make_unique<frmMain>(data, version);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the main window did not become active");
        auto* tabs = window->findChild<QTabBar*>();
        if (!tabs)
            qFatal("the main window has no tab strip");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        page = window->findChild<DataTypePage*>(QStringLiteral("pctDataType"));
    }
    // Clicks the button and tells whether the command announced its completion.
    bool press(const char* name, const QString& done) {
        auto* button = page->findChild<QPushButton*>(QString::fromLatin1(name));
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* bar = window->findChild<QStatusBar*>();
        return bar && bar->currentMessage() == u"確認 : "_qs + done;
    }

    FullCatalogDir dir;
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    DataTypePage* page = nullptr;
};

// A save through the page: the entry checks, the file written in the list's order, the reload and
// the property page's combo refilled.
void BM_PageSave(benchmark::State& state) {
    PageWindow page;
    for (auto _ : state) {
        if (!page.press("cmdSaveType", u"保存処理が終了しました。"_qs))
            state.SkipWithError("the save failed");
    }
    state.counters["types"] = page.data->DataTypes().DataTypeCount();
}

// A restore through the page: the reload and the list rebuilt.
void BM_PageRestore(benchmark::State& state) {
    PageWindow page;
    for (auto _ : state) {
        if (!page.press("cmdUndoType", u"復元処理が終了しました。"_qs))
            state.SkipWithError("the restore failed");
    }
    state.counters["types"] = page.data->DataTypes().DataTypeCount();
}

// The restore's floor: the file read once and split into lines once, and the same names and
// parameter put into the same widgets in one call each; nothing is written.
void BM_RestoreFloor(benchmark::State& state) {
    PageWindow page;
    const QString fileName = page.data->DataTypes().DataFileName();
    for (auto _ : state) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the floor's read failed");
            break;
        }
        const QByteArray bytes = file.readAll();
        QStringList names;
        QString parameter;
        names.reserve(FullCatalog);
        for (qsizetype at = 0; at < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', at);
            if (end < 0)
                end = bytes.size();
            QByteArrayView line = QByteArrayView(bytes).sliced(at, end - at);
            if (line.endsWith('\r'))
                line.chop(1);
            at = end + 1;
            if (line.startsWith("Type="))
                names.append(QString::fromLatin1(line.sliced(5)));
            else if (line.startsWith("Parameter="))
                parameter = QString::fromLatin1(line.sliced(10));
        }
        page.page->lstDataType->lines().fill(names);
        page.page->txtParameter->setText(parameter);
        QCoreApplication::processEvents();
    }
    state.counters["types"] = static_cast<double>(page.page->lstDataType->count());
}

} // namespace

BENCHMARK(BM_FileFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CatalogSaveAndReload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CatalogReload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageRestore)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RestoreFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    BusyPointer::install(basFunction::showBusyPointer);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
