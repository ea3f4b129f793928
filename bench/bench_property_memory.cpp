// The memory of the property page at the list's limit, beside the floor: the same texts held by a
// bare list view and a bare text box. Each side runs in a child process of its own, so that one
// side's freed memory never counts for the other; each measures itself empty, then with 32767
// properties (the page through its add command, the floor given the same list lines and procedure
// text in one call each), and the page once more after 全消去, whose undo keeps what it cleared.
// Reported per side: resident set (RSS) and heap in use (glibc's mallinfo2, after malloc_trim), and
// what the full state costs above the empty one; then the page's cost over the floor's.

#include "BenchProperties.h"
#include "OneStepFloor.h"
#include "PageWindow.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int FullList = 32767;
constexpr double MiB = 1024.0 * 1024.0;

struct Memory {
    double rss = 0;
    double heap = 0;
};

Memory measure() {
    QCoreApplication::processEvents();
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    Memory memory;
    memory.heap = double(info.uordblks + info.hblkhd) / MiB;
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    memory.rss = double(resident) * double(sysconf(_SC_PAGESIZE)) / MiB;
    return memory;
}

void print(const char* state, const Memory& memory) {
    std::printf("%s %.3f %.3f\n", state, memory.rss, memory.heap);
}

// The child processes: each prints one line per state, "state rss heap" in MiB.
int measurePage() {
    PageWindow harness;
    if (!harness.active || !harness.page)
        return 1;
    print("empty", measure());
    for (int i = 0; i < FullList; ++i) {
        BenchProperties::fillEditor(*harness.page, i);
        QTest::mouseClick(harness.page->cmdEntryProperty, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    if (harness.page->lstMember->count() != FullList)
        return 1;
    print("full", measure());
    const auto texts = OneStepFloor::textsOf(*harness.page);
    std::printf("text %.3f\n", double(texts.second.size() + texts.first.join(QString()).size()) * 2 / MiB);
    QTest::mouseClick(harness.page->cmdClearAll, Qt::LeftButton);
    print("cleared", measure());
    return 0;
}

int measureFloor() {
    std::pair<QStringList, QString> texts;
    {
        OneStepFloor floor;
        print("empty", measure());
    }
    for (int i = 0; i < FullList; ++i) {
        const auto [line, block] = BenchProperties::texts(i);
        texts.first << line;
        if (i > 0)
            texts.second += QStringLiteral("\r\n");
        texts.second += block;
    }
    OneStepFloor floor;
    floor.put(texts);
    // The texts the floor was given are its own from here on.
    texts = {};
    print("full", measure());
    return 0;
}

struct Side {
    Memory empty;
    Memory full;
    Memory cleared;
    double text = 0;
    bool ran = false;
};

Side run(const char* program, const QString& side) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {QStringLiteral("--measure=") + side});
    Side result;
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return result;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "text")
            result.text = words[1].toDouble();
        if (words.size() != 3)
            continue;
        const Memory memory{words[1].toDouble(), words[2].toDouble()};
        if (words[0] == "empty")
            result.empty = memory;
        else if (words[0] == "full")
            result.full = memory;
        else if (words[0] == "cleared")
            result.cleared = memory;
    }
    result.ran = true;
    return result;
}

Side& page() {
    static Side value;
    return value;
}
Side& floorSide() {
    static Side value;
    return value;
}

void report(benchmark::State& state, const Side& side) {
    state.counters["rss_empty_MiB"] = side.empty.rss;
    state.counters["rss_full_MiB"] = side.full.rss;
    state.counters["heap_empty_MiB"] = side.empty.heap;
    state.counters["heap_full_MiB"] = side.full.heap;
    state.SetIterationTime(1e-3);
}

void printSummary() {
    const Side& p = page();
    const Side& f = floorSide();
    if (!p.ran || !f.ran) {
        std::printf("\na side did not run\n");
        return;
    }
    std::printf("\nmemory at %d properties, MiB (text of the two views %.1f MiB as UTF-16)\n", FullList,
                p.text);
    std::printf("%-8s %10s %10s %10s %10s %10s %10s\n", "side", "RSS empty", "RSS full", "RSS cost",
                "heap empty", "heap full", "heap cost");
    const auto line = [](const char* name, const Side& side) {
        std::printf("%-8s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", name, side.empty.rss, side.full.rss,
                    side.full.rss - side.empty.rss, side.empty.heap, side.full.heap,
                    side.full.heap - side.empty.heap);
    };
    line("page", p);
    line("floor", f);
    std::printf("page after 全消去 (its undo keeps what it cleared): RSS %.1f, heap %.1f\n", p.cleared.rss,
                p.cleared.heap);
    std::printf(
        "page cost / floor cost: RSS %.2f, heap %.2f; full / full: RSS %.2f, heap %.2f (target <= 1.25)\n",
        (p.full.rss - p.empty.rss) / (f.full.rss - f.empty.rss),
        (p.full.heap - p.empty.heap) / (f.full.heap - f.empty.heap), p.full.rss / f.full.rss,
        p.full.heap / f.full.heap);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--measure=page" || argument == "--measure=floor") {
            QApplication application(argc, argv);
            return argument == "--measure=page" ? measurePage() : measureFloor();
        }
    }
    QCoreApplication application(argc, argv);
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark("PageMemory", [&](benchmark::State& state) {
        for (auto _ : state) {
            page() = run(argv[0], QStringLiteral("page"));
            if (!page().ran)
                state.SkipWithError("the page's process failed");
            report(state, page());
        }
    }));
    once(benchmark::RegisterBenchmark("FloorMemory", [&](benchmark::State& state) {
        for (auto _ : state) {
            floorSide() = run(argv[0], QStringLiteral("floor"));
            if (!floorSide().ran)
                state.SkipWithError("the floor's process failed");
            report(state, floorSide());
        }
    }));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
