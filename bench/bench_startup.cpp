// Start-up to the idle main window, beside a floor: a separate small program that shows a bare Qt
// window of the same size with a label in each of the main window's two Japanese faces, since every
// Japanese window pays for setting those fonts up, and that loads no more libraries than a Qt
// Widgets window needs.
//
// Each iteration starts a child process afresh: bench_startup_program, which runs the real
// start-up (single-instance lock, data root over the starter catalog, version probe, main window)
// and links what the tolvane executable links, or bench_startup_floor. Once its window is exposed
// and the event loop is about to wait with nothing left to do, the child reports the moment on its
// standard output and closes the window. The time counted runs from the start of the child to that
// moment, so each is charged its own libraries, the application object, the platform plugin and
// the font configuration. The children run on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
//
// The figure that matters is the ratio printed last, of the medians, which a busy machine disturbs
// less than the means; the target is 1.25 at most with the starter catalog and 1.5 with a full one
// of 32767 types. The lines also give the moment the window was first exposed (its first frame
// follows at once), the whole runs, closing and ending the process included, and the CPU time of
// the children. Where a display exists the children run on it (xcb).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

enum class Child { Program, Floor };

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A catalog at its limit, as a save writes it.
QByteArray fullCatalog() {
    QByteArray bytes = QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n");
    for (int i = 0; i < 32767; ++i) {
        const QByteArray number = QByteArray::number(i);
        bytes += "[" + number + "]\r\nType=Type" + number + "\r\nPrefix=p" + number +
                 "\r\nIsObject=" + QByteArray::number(i % 2) + "\r\n";
    }
    return bytes;
}

// The program directory with the starter catalog beside it, one with a full catalog, and a runtime
// directory for the lock.
struct Places {
    QTemporaryDir program;
    QTemporaryDir fullProgram;
    QTemporaryDir runtime;
    bool ready = false;

    Places() {
        const std::filesystem::path catalog =
            std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "datatype.dat";
        QFile full(fullProgram.filePath(QStringLiteral("datatype.dat")));
        const QByteArray fullBytes = fullCatalog();
        ready = program.isValid() && fullProgram.isValid() && runtime.isValid() &&
                QFile::copy(QString::fromStdString(catalog.string()),
                            program.filePath(QStringLiteral("datatype.dat"))) &&
                full.open(QIODevice::WriteOnly) && full.write(fullBytes) == fullBytes.size();
    }
};

Places* places = nullptr;

struct Start {
    double toIdle = 0; // milliseconds
    double toExpose = 0;
    double whole = 0;
    double cpu = 0; // user and system time of the whole child
};

// Starts a child, reads the moment it went idle, and waits for its end.
bool spawnChild(Child kind, Start* start, bool fullCatalog = false) {
    const std::string self = kind == Child::Program ? TOLVANE_STARTUP_PROGRAM : TOLVANE_STARTUP_FLOOR;
    const std::string program = (fullCatalog ? places->fullProgram : places->program).path().toStdString();
    const std::string runtime = places->runtime.path().toStdString();
    std::vector<char*> arguments{const_cast<char*>(self.c_str()), const_cast<char*>(program.c_str()),
                                 const_cast<char*>(runtime.c_str()), nullptr};
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    pid_t child = 0;
    const std::int64_t begin = monotonicNanoseconds();
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    std::string said;
    char buffer[64];
    for (ssize_t got; spawned == 0 && (got = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            said.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    const std::int64_t end = monotonicNanoseconds();
    char* rest = nullptr;
    const std::int64_t idle = std::strtoll(said.c_str(), &rest, 10);
    const std::int64_t exposed = std::strtoll(rest, nullptr, 10);
    if (idle <= begin || exposed <= begin)
        return false;
    if (start) {
        start->toIdle = double(idle - begin) / 1e6;
        start->toExpose = double(exposed - begin) / 1e6;
        start->whole = double(end - begin) / 1e6;
        const auto ms = [](const timeval& time) {
            return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
        };
        start->cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    }
    return true;
}

std::vector<Start> tolvaneStarts;
std::vector<Start> fullCatalogStarts;
std::vector<Start> bareStarts;

double median(const std::vector<Start>& starts, double Start::*field) {
    std::vector<double> values;
    for (const Start& start : starts)
        values.push_back(start.*field);
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void run(benchmark::State& state, Child kind, std::vector<Start>& starts, bool fullCatalog = false) {
    starts.clear();
    for (auto _ : state) {
        Start start;
        if (!spawnChild(kind, &start, fullCatalog)) {
            state.SkipWithError("the child did not start and end cleanly");
            return;
        }
        state.SetIterationTime(start.toIdle / 1000);
        starts.push_back(start);
        state.counters["child_cpu_ms"] = median(starts, &Start::cpu);
        state.counters["expose_ms"] = median(starts, &Start::toExpose);
    }
}

void BM_StartupToIdleMainWindow(benchmark::State& state) {
    run(state, Child::Program, tolvaneStarts);
}

void BM_StartupToIdleBareWindow(benchmark::State& state) {
    run(state, Child::Floor, bareStarts);
}

void BM_StartupToIdleMainWindowFullCatalog(benchmark::State& state) {
    run(state, Child::Program, fullCatalogStarts, true);
}

} // namespace

BENCHMARK(BM_StartupToIdleBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_StartupToIdleMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_StartupToIdleMainWindowFullCatalog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", getenv("DISPLAY") ? "xcb" : "offscreen", 0);
    Places made;
    if (!made.ready) {
        std::fprintf(stderr, "cannot prepare the program directory\n");
        return 1;
    }
    places = &made;
    // Both children find the same private runtime directory.
    setenv("XDG_RUNTIME_DIR", made.runtime.path().toLocal8Bit().constData(), 1);
    // One start of each first, so that neither pays for a cold file cache alone.
    if (!spawnChild(Child::Floor, nullptr) || !spawnChild(Child::Program, nullptr)) {
        std::fprintf(stderr, "the child program failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double tolvane = median(tolvaneStarts, &Start::toIdle);
    const double bare = median(bareStarts, &Start::toIdle);
    if (tolvane > 0 && bare > 0) {
        std::printf(
            "start-up to the idle window, median of %zu starts each: main window %.1f ms, floor window "
            "%.1f ms, ratio %.2f (target 1.25 at most)\n",
            tolvaneStarts.size(), tolvane, bare, tolvane / bare);
        std::printf("first expose: main window %.1f ms, floor window %.1f ms, ratio %.2f\n",
                    median(tolvaneStarts, &Start::toExpose), median(bareStarts, &Start::toExpose),
                    median(tolvaneStarts, &Start::toExpose) / median(bareStarts, &Start::toExpose));
        std::printf("whole runs, closing and ending included: main window %.1f ms, floor window %.1f ms\n",
                    median(tolvaneStarts, &Start::whole), median(bareStarts, &Start::whole));
        std::printf("CPU time of the whole runs: main window %.1f ms, floor window %.1f ms, ratio %.2f\n",
                    median(tolvaneStarts, &Start::cpu), median(bareStarts, &Start::cpu),
                    median(tolvaneStarts, &Start::cpu) / median(bareStarts, &Start::cpu));
    }
    const double full = median(fullCatalogStarts, &Start::toIdle);
    if (full > 0 && bare > 0) {
        std::printf("with a full catalog of 32767 types: main window %.1f ms to idle (ratio %.2f, target 1.5 "
                    "at most), first expose %.1f ms (ratio %.2f), CPU %.1f ms (ratio %.2f)\n",
                    full, full / bare, median(fullCatalogStarts, &Start::toExpose),
                    median(fullCatalogStarts, &Start::toExpose) / median(bareStarts, &Start::toExpose),
                    median(fullCatalogStarts, &Start::cpu),
                    median(fullCatalogStarts, &Start::cpu) / median(bareStarts, &Start::cpu));
    }
    return 0;
}
