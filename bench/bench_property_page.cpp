// The property page driven through its widgets in the real main window, beside the toolkit floor:
// the same list lines and procedure texts appended to a bare list box and text box of the same
// settings, with no page logic. Every timed step ends with the events it caused processed (layout
// and paint included), on the page and on the floor alike.
//
// Reported: the total time to fill 32767 properties through the add command and to fill the floor;
// the median and worst time of one add, select, update, move and delete at 100, 1000, 10000 and
// 32767 properties, with the floor's single append at the same size; then, on the page of 32767
// properties with a full catalog of 32767 types (saved through the data type page, so the type
// combo lists them all), the same actions and the exits of the name field and the type combo. The
// catalog's types the page uses stand at its end, where a look-up by name has the farthest to go.
// (No add there: the list is at its limit, marked properties counting.) Last on that page, 全消去
// and its undo and redo by Ctrl+Z and Ctrl+Y, beside the floor of a batch: the page's own list
// lines and procedure text put into a bare list view and text box in one call each, then drawn.
// Each figure gives the CPU time of the program beside the wall time.

#include "common/clsVersion.h"
#include "controls/CommandButton.h"
#include "controls/ListBox.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "data/clsConsoleData.h"
#include "model/clsProperty.h"
#include "pages/datatype/DataTypePage.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"

#include "BenchProperties.h"
#include "FloorWindow.h"
#include "OneStepFloor.h"
#include "PageWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The wall time of each sample, and the program's CPU time beside it.
struct Samples {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    double median() const { return medianOf(ms); }
    double cpuMedian() const { return medianOf(cpuMs); }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Times one sample of an action into the samples.
class Timed {
public:
    explicit Timed(Samples& samples) : m_samples(samples), m_start(Clock::now()), m_cpu(cpuMilliseconds()) {}
    ~Timed() {
        m_samples.ms.push_back(millisecondsSince(m_start));
        m_samples.cpuMs.push_back(cpuMilliseconds() - m_cpu);
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    Samples& m_samples;
    Clock::time_point m_start;
    double m_cpu;
};

// Figures gathered for the summary printed at the end.
struct Figure {
    int size;
    std::string action;
    double median;
    double worst;
    double cpuMedian;
};
std::vector<Figure>& figures() {
    static std::vector<Figure> all;
    return all;
}
double& pageFillMs() {
    static double value = 0;
    return value;
}
double& floorFillMs() {
    static double value = 0;
    return value;
}
double& pageFillCpuMs() {
    static double value = 0;
    return value;
}
double& floorFillCpuMs() {
    static double value = 0;
    return value;
}

using BenchProperties::definition;

void processEvents() {
    QCoreApplication::processEvents();
}

// The main window on a data root in a temporary directory, and the page's commands.
class PageHarness : public PageWindow {
public:
    // Fills the editor as typing would leave it, then presses the entry button.
    void add(int i) {
        fill(i);
        clickEntry();
    }
    void fill(int i) const { BenchProperties::fillEditor(*page, i); }
    void clickEntry() const {
        QTest::mouseClick(page->cmdEntryProperty, Qt::LeftButton);
        processEvents();
    }

    void showLine(int line) const {
        page->lstMember->scrollTo(page->lstMember->lines().index(line));
        processEvents();
    }
    void clickLine(int line) const {
        QTest::mouseClick(page->lstMember->viewport(), Qt::LeftButton, {},
                          page->lstMember->lineRect(line).center());
        processEvents();
    }
    int lines() const { return page->lstMember->count(); }

    int added = 0;
};

// The floor window, and the texts the page would append for the i-th property.
class FloorHarness : public FloorWindow {
public:
    static std::pair<QString, QString> texts(int i) { return BenchProperties::texts(i); }
};

constexpr int FullList = 32767;
constexpr int SampleCount = 20;

// One page and one floor per size, filled to the size less the samples to be timed, and shared by
// the actions at that size in their order of registration. The fills of 32767 leave theirs here,
// with their last appends as the samples at that size.
struct Filled {
    std::unique_ptr<PageHarness> page;
    std::unique_ptr<FloorHarness> floor;
    Samples lastAdds;
    Samples lastAppends;
};
std::map<int, Filled>& filled() {
    static std::map<int, Filled> all;
    return all;
}

PageHarness& pageAt(int size) {
    auto& harness = filled()[size].page;
    if (!harness) {
        harness = std::make_unique<PageHarness>();
        for (; harness->added < size - SampleCount; ++harness->added)
            harness->add(harness->added);
    }
    return *harness;
}

std::vector<std::pair<QString, QString>> floorTexts(int size) {
    std::vector<std::pair<QString, QString>> texts;
    texts.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        texts.push_back(FloorHarness::texts(i));
    return texts;
}

void BM_FillPage(benchmark::State& state) {
    for (auto _ : state) {
        auto harness = std::make_unique<PageHarness>();
        if (!harness->active || !harness->page)
            state.SkipWithError("the window did not open");
        Samples last;
        const auto start = Clock::now();
        const double cpu = cpuMilliseconds();
        for (; harness->added < FullList; ++harness->added) {
            if (harness->added >= FullList - SampleCount) {
                const Timed timed(last);
                harness->add(harness->added);
            } else {
                harness->add(harness->added);
            }
        }
        const double ms = millisecondsSince(start);
        pageFillCpuMs() = cpuMilliseconds() - cpu;
        if (harness->lines() != FullList)
            state.SkipWithError("the page did not take every property");
        pageFillMs() = ms;
        state.SetIterationTime(ms / 1000);
        state.counters["per_add_us"] = ms * 1000 / FullList;
        filled()[FullList].page = std::move(harness);
        filled()[FullList].lastAdds = last;
    }
}

void BM_FillFloor(benchmark::State& state) {
    const auto texts = floorTexts(FullList);
    for (auto _ : state) {
        auto floor = std::make_unique<FloorHarness>();
        Samples last;
        const auto start = Clock::now();
        const double cpu = cpuMilliseconds();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i >= texts.size() - SampleCount) {
                const Timed timed(last);
                floor->append(texts[i]);
            } else {
                floor->append(texts[i]);
            }
        }
        const double ms = millisecondsSince(start);
        floorFillCpuMs() = cpuMilliseconds() - cpu;
        floorFillMs() = ms;
        state.SetIterationTime(ms / 1000);
        state.counters["per_append_us"] = ms * 1000 / FullList;
        filled()[FullList].floor = std::move(floor);
        filled()[FullList].lastAppends = last;
    }
}

// Set once the page at the largest size has the full catalog: its actions are named for it.
bool& withFullCatalog() {
    static bool value = false;
    return value;
}

void report(benchmark::State& state, int size, const char* action, const Samples& samples) {
    state.SetIterationTime(samples.median() / 1000);
    state.counters["median_ms"] = samples.median();
    state.counters["worst_ms"] = samples.worst();
    state.counters["cpu_median_ms"] = samples.cpuMedian();
    const std::string name = (withFullCatalog() && size == FullList ? "catalog " : "") + std::string(action);
    figures().push_back({size, name, samples.median(), samples.worst(), samples.cpuMedian()});
}

// Lines spread over the list, the last one included.
int spreadLine(int sample, int lines) {
    return sample == 0 ? lines - 1 : static_cast<int>((static_cast<long long>(sample) * 7919) % lines);
}

void BM_Add(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    PageHarness& harness = pageAt(size);
    for (auto _ : state) {
        Samples samples = filled()[size].lastAdds;
        // The last adds up to the size; the list holds at most 32767 properties.
        for (; harness.added < size; ++harness.added) {
            harness.fill(harness.added);
            const Timed timed(samples);
            harness.clickEntry();
        }
        if (harness.lines() != size)
            state.SkipWithError("the page did not take every property");
        report(state, size, "add", samples);
    }
}

void BM_Select(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    PageHarness& harness = pageAt(size);
    for (auto _ : state) {
        Samples samples;
        for (int sample = 0; sample < SampleCount; ++sample) {
            const int line = spreadLine(sample, harness.lines());
            harness.showLine(line);
            {
                const Timed timed(samples);
                harness.clickLine(line);
            }
            if (harness.page->lstMember->ListIndex() != line)
                state.SkipWithError("the click selected no line");
        }
        report(state, size, "select", samples);
    }
}

void BM_Update(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    PageHarness& harness = pageAt(size);
    for (auto _ : state) {
        Samples samples;
        for (int sample = 0; sample < SampleCount; ++sample) {
            const int line = spreadLine(sample, harness.lines());
            harness.showLine(line);
            harness.clickLine(line);
            // Let on or off (Set where Let is disabled): the block changes length.
            QCheckBox* box = harness.page->chkLet->isEnabled() ? harness.page->chkLet : harness.page->chkSet;
            box->setChecked(!box->isChecked());
            const Timed timed(samples);
            harness.clickEntry();
        }
        report(state, size, "update", samples);
    }
}

void BM_Move(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    PageHarness& harness = pageAt(size);
    for (auto _ : state) {
        Samples samples;
        for (int sample = 0; sample < SampleCount; ++sample) {
            const int line = std::max(1, spreadLine(sample, harness.lines()));
            harness.showLine(line);
            harness.clickLine(line);
            {
                const Timed timed(samples);
                QTest::mouseClick(harness.page->cmdMoveProperty[0], Qt::LeftButton);
                processEvents();
            }
            if (harness.page->lstMember->ListIndex() != line - 1)
                state.SkipWithError("the line did not move");
        }
        report(state, size, "move", samples);
    }
}

void BM_Delete(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    PageHarness& harness = pageAt(size);
    for (auto _ : state) {
        Samples samples;
        for (int sample = 0; sample < SampleCount; ++sample) {
            const int line = spreadLine(sample, harness.lines());
            harness.showLine(line);
            harness.clickLine(line);
            const int before = harness.lines();
            {
                const Timed timed(samples);
                QTest::mouseClick(harness.page->cmdDelProperty, Qt::LeftButton);
                processEvents();
            }
            if (harness.lines() != before - 1)
                state.SkipWithError("the line was not deleted");
        }
        report(state, size, "delete", samples);
    }
    // The last action on this page, but for the full catalog's actions at the largest size.
    if (size != FullList)
        filled()[size].page.reset();
}

void BM_FloorAppend(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Filled& at = filled()[size];
        Samples samples = at.lastAppends;
        if (!at.floor) {
            const auto texts = floorTexts(size);
            at.floor = std::make_unique<FloorHarness>();
            for (int i = 0; i < size - SampleCount; ++i)
                at.floor->append(texts[static_cast<std::size_t>(i)]);
            for (int i = size - SampleCount; i < size; ++i) {
                const Timed timed(samples);
                at.floor->append(texts[static_cast<std::size_t>(i)]);
            }
        }
        report(state, size, "floor append", samples);
        at.floor.reset();
    }
}

// A full catalog of 32767 types, the page's three at its end, written to the file and saved through
// the data type page, which refills the property page's combo with them all.
QByteArray fullCatalog() {
    QByteArray bytes = QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n");
    const int other = FullList - 3;
    for (int i = 0; i < other; ++i) {
        const QByteArray number = QByteArray::number(i);
        bytes += "[" + number + "]\r\nType=Type" + number + "\r\nPrefix=t" + number +
                 "\r\nIsObject=" + QByteArray::number(i % 2) + "\r\n";
    }
    const char* const last[3][3] = {{"String", "str", "0"}, {"Long", "lng", "0"}, {"Collection", "col", "1"}};
    for (int i = 0; i < 3; ++i) {
        bytes += "[" + QByteArray::number(other + i) + "]\r\nType=" + last[i][0] +
                 "\r\nPrefix=" + last[i][1] + "\r\nIsObject=" + last[i][2] + "\r\n";
    }
    return bytes;
}

void BM_LoadFullCatalog(benchmark::State& state) {
    PageHarness& harness = pageAt(FullList);
    for (auto _ : state) {
        QFile file(harness.dir.filePath(QStringLiteral("datatype.dat")));
        if (!file.open(QIODevice::WriteOnly) || file.write(fullCatalog()) < 0) {
            state.SkipWithError("cannot write the full catalog");
            break;
        }
        file.close();
        // Restore, then save, on the data type page, and back to the property page.
        auto* tabs = harness.window->findChild<QTabBar*>();
        auto* typePage = harness.window->findChild<DataTypePage*>(QStringLiteral("pctDataType"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QTest::mouseClick(typePage->findChild<QPushButton*>(QStringLiteral("cmdUndoType")), Qt::LeftButton);
        processEvents();
        Samples samples;
        {
            const Timed timed(samples);
            QTest::mouseClick(typePage->findChild<QPushButton*>(QStringLiteral("cmdSaveType")),
                              Qt::LeftButton);
            processEvents();
        }
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        processEvents();
        // Focus moves below need the window active again.
        harness.window->activateWindow();
        if (!QTest::qWaitForWindowActive(harness.window.get()))
            state.SkipWithError("the window is not active");
        if (harness.data->DataTypes().DataTypeCount() != FullList ||
            harness.page->cmbDataType->count() != FullList)
            state.SkipWithError("the full catalog did not load");
        withFullCatalog() = true;
        report(state, FullList, "save", samples);
    }
}

// Leaving the type combo after typing a type of the catalog: the settling and the member name.
void BM_CatalogComboExit(benchmark::State& state) {
    PageHarness& harness = pageAt(FullList);
    const QString types[3] = {QStringLiteral("collection"), QStringLiteral("String"), QStringLiteral("LONG")};
    for (auto _ : state) {
        Samples samples;
        for (int sample = 0; sample < SampleCount; ++sample) {
            harness.page->txtPropertyName->setFocus(Qt::TabFocusReason);
            harness.page->txtPropertyName->setText(QStringLiteral("NewName%1").arg(sample));
            harness.page->cmbDataType->setFocus(Qt::TabFocusReason);
            harness.page->cmbDataType->setEditText(types[sample % 3]);
            processEvents();
            {
                const Timed timed(samples);
                harness.page->txtMemberName->setFocus(Qt::TabFocusReason);
                processEvents();
            }
            const QString prefix = sample % 3 == 0 ? u"col"_qs : sample % 3 == 1 ? u"str"_qs : u"lng"_qs;
            if (harness.page->txtMemberName->text() != prefix + QStringLiteral("NewName%1").arg(sample))
                state.SkipWithError("the combo's exit did not suggest the member name");
        }
        report(state, FullList, "combo exit", samples);
    }
}

// Leaving the name field with the name of a stored property (shown, its line selected) or a new one.
void BM_CatalogNameExit(benchmark::State& state) {
    PageHarness& harness = pageAt(FullList);
    for (auto _ : state) {
        Samples samples;
        for (int sample = 0; sample < SampleCount; ++sample) {
            const bool stored = sample % 2 == 0;
            harness.page->txtPropertyName->setFocus(Qt::TabFocusReason);
            harness.page->txtPropertyName->setText(
                stored ? definition(spreadLine(sample, harness.lines())).name.toLower()
                       : QStringLiteral("Unknown%1").arg(sample));
            processEvents();
            {
                const Timed timed(samples);
                harness.page->cmbDataType->setFocus(Qt::TabFocusReason);
                processEvents();
            }
        }
        report(state, FullList, "name exit", samples);
    }
}

// 全消去 on the page at the list's limit, then Ctrl+Z, which puts every entry back, and Ctrl+Y; the
// worst of each beside the best of the floor.
struct BatchFigures {
    double clear = 0;
    double undo = 0;
    double redo = 0;
    double floor = 0;
};
BatchFigures& batchFigures() {
    static BatchFigures value;
    return value;
}

void BM_ClearAllUndo(benchmark::State& state) {
    PageHarness& harness = pageAt(FullList);
    for (auto _ : state) {
        const int lines = harness.lines();
        const std::int16_t entries = harness.data->Properties().PropertyCount();
        Samples clear;
        Samples undo;
        Samples redo;
        for (int sample = 0; sample < 3; ++sample) {
            {
                const Timed timed(clear);
                QTest::mouseClick(harness.page->cmdClearAll, Qt::LeftButton);
                processEvents();
            }
            if (harness.lines() != 0)
                state.SkipWithError("the page was not cleared");
            // The keys go to the read-only procedure box, which has no undo of its own.
            QTest::mouseClick(harness.page->txtProcedure->viewport(), Qt::LeftButton);
            processEvents();
            {
                const Timed timed(undo);
                QTest::keyClick(harness.page->txtProcedure, Qt::Key_Z, Qt::ControlModifier);
                processEvents();
            }
            if (harness.lines() != lines || harness.data->Properties().PropertyCount() != entries)
                state.SkipWithError("the undo did not bring every property back");
            {
                const Timed timed(redo);
                QTest::keyClick(harness.page->txtProcedure, Qt::Key_Y, Qt::ControlModifier);
                processEvents();
            }
            QTest::keyClick(harness.page->txtProcedure, Qt::Key_Z, Qt::ControlModifier);
            processEvents();
        }
        Samples floor;
        {
            const auto texts = OneStepFloor::textsOf(*harness.page);
            OneStepFloor bare;
            for (int sample = 0; sample < 3; ++sample) {
                {
                    const Timed timed(floor);
                    bare.put(texts);
                }
                bare.clear();
            }
        }
        batchFigures() = {clear.worst(), undo.worst(), redo.worst(),
                          *std::min_element(floor.ms.begin(), floor.ms.end())};
        report(state, FullList, "clear all", clear);
        report(state, FullList, "clear all undo", undo);
        report(state, FullList, "clear all redo", redo);
        report(state, FullList, "batch floor", floor);
    }
}

// The last action on the page of the largest size.
void BM_CatalogDone(benchmark::State& state) {
    for (auto _ : state)
        filled()[FullList].page.reset();
}

void registerAll() {
    auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark("FillPage", BM_FillPage));
    once(benchmark::RegisterBenchmark("FillFloor", BM_FillFloor));
    for (const int size : {FullList, 100, 1000, 10000}) {
        once(benchmark::RegisterBenchmark("Add", BM_Add)->Arg(size));
        once(benchmark::RegisterBenchmark("Select", BM_Select)->Arg(size));
        once(benchmark::RegisterBenchmark("Update", BM_Update)->Arg(size));
        once(benchmark::RegisterBenchmark("Move", BM_Move)->Arg(size));
        once(benchmark::RegisterBenchmark("Delete", BM_Delete)->Arg(size));
        once(benchmark::RegisterBenchmark("FloorAppend", BM_FloorAppend)->Arg(size));
        if (size != FullList)
            continue;
        // The same page, now with a full catalog.
        once(benchmark::RegisterBenchmark("LoadFullCatalog", BM_LoadFullCatalog));
        once(benchmark::RegisterBenchmark("CatalogComboExit", BM_CatalogComboExit));
        once(benchmark::RegisterBenchmark("CatalogNameExit", BM_CatalogNameExit));
        once(benchmark::RegisterBenchmark("CatalogSelect", BM_Select)->Arg(size));
        once(benchmark::RegisterBenchmark("CatalogUpdate", BM_Update)->Arg(size));
        once(benchmark::RegisterBenchmark("CatalogMove", BM_Move)->Arg(size));
        once(benchmark::RegisterBenchmark("CatalogDelete", BM_Delete)->Arg(size));
        once(benchmark::RegisterBenchmark("ClearAllUndo", BM_ClearAllUndo));
        once(benchmark::RegisterBenchmark("CatalogDone", BM_CatalogDone));
    }
}

void printSummary() {
    if (pageFillMs() > 0 && floorFillMs() > 0) {
        std::printf("\nfill of %d: page %.0f ms, floor %.0f ms, ratio %.2f (target <= 3)\n", FullList,
                    pageFillMs(), floorFillMs(), pageFillMs() / floorFillMs());
        std::printf("CPU time of the fill: page %.0f ms, floor %.0f ms, ratio %.2f\n", pageFillCpuMs(),
                    floorFillCpuMs(), pageFillCpuMs() / floorFillCpuMs());
    }
    if (const BatchFigures& batch = batchFigures(); batch.floor > 0) {
        std::printf("clear all at %d, worst of 3: clear %.0f ms, undo %.0f ms, redo %.0f ms; floor (the same "
                    "texts into a bare list and text box in one step) %.0f ms\n",
                    FullList, batch.clear, batch.undo, batch.redo, batch.floor);
        std::printf("undo / floor %.2f, redo / floor %.2f (target <= 1.5)\n", batch.undo / batch.floor,
                    batch.redo / batch.floor);
    }
    std::printf("\n%-8s %-18s %10s %10s %10s\n", "size", "action", "median ms", "worst ms", "cpu ms");
    for (const Figure& figure : figures())
        std::printf("%-8d %-18s %10.3f %10.3f %10.3f\n", figure.size, figure.action.c_str(), figure.median,
                    figure.worst, figure.cpuMedian);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows go before the application.
    filled().clear();
    printSummary();
    return 0;
}
