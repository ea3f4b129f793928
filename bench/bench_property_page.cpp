// The property page driven through its widgets in the real main window, beside the toolkit floor:
// the same list lines and procedure texts appended to a bare list box and text box of the same
// settings, with no page logic. Every timed step ends with the events it caused processed (layout
// and paint included), on the page and on the floor alike.
//
// Reported: the total time to fill 32767 properties through the add command and to fill the floor;
// the median and worst time of one add, select, update, move and delete at 100, 1000, 10000 and
// 32767 properties, with the floor's single append at the same size.

#include "common/clsVersion.h"
#include "controls/CommandButton.h"
#include "controls/ListBox.h"
#include "controls/Twips.h"
#include "controls/UiFonts.h"
#include "data/clsConsoleData.h"
#include "model/clsProperty.h"
#include "pages/property/PropertyPage.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Samples {
    std::vector<double> ms;
    double median() const {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Figures gathered for the summary printed at the end.
struct Figure {
    int size;
    const char* action;
    double median;
    double worst;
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

// The i-th property of every run: three kinds, so that blocks differ in length and shape.
struct Definition {
    QString name;
    QString type;
    QString member;
    bool let;
    bool set;
};
Definition definition(int i) {
    const QString name = QStringLiteral("Property%1").arg(i);
    switch (i % 3) {
    case 0:
        return {name, QStringLiteral("String"), QStringLiteral("m_str") + name, true, false};
    case 1:
        return {name, QStringLiteral("Long"), QStringLiteral("m_lng") + name, true, false};
    default:
        return {name, QStringLiteral("Collection"), QStringLiteral("m_col") + name, false, true};
    }
}

void processEvents() {
    QCoreApplication::processEvents();
}

// The main window on a data root in a temporary directory.
class PageHarness {
public:
    PageHarness() : version(6, 0, 0, 0) {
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
        processEvents();
    }

    // Fills the editor as typing would leave it, then presses the entry button.
    void add(int i) {
        fill(i);
        clickEntry();
    }
    void fill(int i) const {
        const Definition d = definition(i);
        page->txtPropertyName->setText(d.name);
        page->cmbDataType->setEditText(d.type);
        page->txtMemberName->setText(d.member);
        page->chkLet->setChecked(d.let);
        page->chkSet->setChecked(d.set);
        page->chkGet->setChecked(true);
    }
    void clickEntry() const {
        QTest::mouseClick(page->cmdEntryProperty, Qt::LeftButton);
        processEvents();
    }

    void showLine(int line) const {
        page->lstMember->scrollToItem(page->lstMember->item(line));
        processEvents();
    }
    void clickLine(int line) const {
        QListWidgetItem* item = page->lstMember->item(line);
        QTest::mouseClick(page->lstMember->viewport(), Qt::LeftButton, {},
                          page->lstMember->visualItemRect(item).center());
        processEvents();
    }
    int lines() const { return page->lstMember->count(); }

    QTemporaryDir dir;
    clsVersion version;
    std::shared_ptr<clsConsoleData> data;
    std::unique_ptr<frmMain> window;
    PropertyPage* page = nullptr;
    bool active = false;
    int added = 0;
};

// A bare list box and text box with the page's settings, and the texts the page would append.
class FloorHarness {
public:
    FloorHarness() {
        window.resize(Twips::rect(0, 0, 8625, 6045).size());
        window.setFont(UiFonts::gothic(9));
        list = new QListWidget(&window);
        list->setGeometry(Twips::rect(2565, 585, 5145, 1860));
        list->setUniformItemSizes(true);
        box = new QPlainTextEdit(&window);
        box->setGeometry(Twips::rect(2580, 3015, 5130, 1935));
        box->setReadOnly(true);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->document()->setUndoRedoEnabled(false);
        window.show();
        processEvents();
    }

    static std::pair<QString, QString> texts(int i) {
        const Definition d = definition(i);
        clsProperty property;
        property.setParameter(QStringLiteral("vNewValue"));
        property.setPropertyName(d.name);
        property.setDataType(d.type);
        property.setMemberName(d.member);
        property.setIsObject(d.set ? 1 : 0);
        property.setLetProcedureFlg(d.let ? 1 : 0);
        property.setSetProcedureFlg(d.set ? 1 : 0);
        property.setGetProcedureFlg(1);
        return {property.DeclarationMember(), property.Procedures()};
    }

    void append(const std::pair<QString, QString>& text) {
        list->addItem(text.first);
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(box->document()->isEmpty() ? text.second : QStringLiteral("\r\n") + text.second);
        processEvents();
    }

    QWidget window;
    QListWidget* list = nullptr;
    QPlainTextEdit* box = nullptr;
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
        for (; harness->added < FullList; ++harness->added) {
            const auto one = Clock::now();
            harness->add(harness->added);
            if (harness->added >= FullList - SampleCount)
                last.ms.push_back(millisecondsSince(one));
        }
        const double ms = millisecondsSince(start);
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
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto one = Clock::now();
            floor->append(texts[i]);
            if (i >= texts.size() - SampleCount)
                last.ms.push_back(millisecondsSince(one));
        }
        const double ms = millisecondsSince(start);
        floorFillMs() = ms;
        state.SetIterationTime(ms / 1000);
        state.counters["per_append_us"] = ms * 1000 / FullList;
        filled()[FullList].floor = std::move(floor);
        filled()[FullList].lastAppends = last;
    }
}

void report(benchmark::State& state, int size, const char* action, const Samples& samples) {
    state.SetIterationTime(samples.median() / 1000);
    state.counters["median_ms"] = samples.median();
    state.counters["worst_ms"] = samples.worst();
    figures().push_back({size, action, samples.median(), samples.worst()});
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
            const auto start = Clock::now();
            harness.clickEntry();
            samples.ms.push_back(millisecondsSince(start));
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
            const auto start = Clock::now();
            harness.clickLine(line);
            samples.ms.push_back(millisecondsSince(start));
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
            const auto start = Clock::now();
            harness.clickEntry();
            samples.ms.push_back(millisecondsSince(start));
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
            const auto start = Clock::now();
            QTest::mouseClick(harness.page->cmdMoveProperty[0], Qt::LeftButton);
            processEvents();
            samples.ms.push_back(millisecondsSince(start));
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
            const auto start = Clock::now();
            QTest::mouseClick(harness.page->cmdDelProperty, Qt::LeftButton);
            processEvents();
            samples.ms.push_back(millisecondsSince(start));
            if (harness.lines() != before - 1)
                state.SkipWithError("the line was not deleted");
        }
        report(state, size, "delete", samples);
    }
    // The last action on this page.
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
                const auto start = Clock::now();
                at.floor->append(texts[static_cast<std::size_t>(i)]);
                samples.ms.push_back(millisecondsSince(start));
            }
        }
        report(state, size, "floor append", samples);
        at.floor.reset();
    }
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
    }
}

void printSummary() {
    if (pageFillMs() > 0 && floorFillMs() > 0)
        std::printf("\nfill of %d: page %.0f ms, floor %.0f ms, ratio %.2f (target <= 3)\n", FullList,
                    pageFillMs(), floorFillMs(), pageFillMs() / floorFillMs());
    std::printf("\n%-8s %-14s %10s %10s\n", "size", "action", "median ms", "worst ms");
    for (const Figure& figure : figures())
        std::printf("%-8d %-14s %10.3f %10.3f\n", figure.size, figure.action, figure.median, figure.worst);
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
