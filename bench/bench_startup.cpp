// Start-up to the idle main window, beside a floor window started the same way: a plain Qt window of
// the same size showing one label in the main window's Japanese faces, since every Japanese window
// pays for setting those fonts up.
//
// Each iteration starts this program afresh as a child process, which runs either the real
// start-up (single-instance lock, data root over the starter catalog, version probe, main window)
// or an empty QWidget of the same size. Once its window is exposed and the event loop is about to
// wait with nothing left to do, the child reports the moment on its standard output and closes the
// window. The time
// counted runs from the start of the child to that moment, so both include what every start of the
// program pays: loading the libraries, the application object, the platform plugin and the font
// configuration. The children run on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// The figure that matters is the ratio printed last, of the medians, which a busy machine disturbs
// less than the means; the target is 1.25 at most with the starter catalog and 1.5 with a full one
// of 32767 types. The lines also give the moment the window was first exposed (its first frame
// follows at once), the whole runs, closing and ending the process included, and the CPU time of
// the children. Where a display exists the children run on it (xcb).
#include "app/basMain.h"
#include "controls/UiFonts.h"
#include "shell/frmMain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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

const char* const TolvaneMode = "--child-tolvane";
const char* const BareMode = "--child-bare";

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The first time the event loop is about to wait with a visible, exposed window of the given kind,
// everything the start-up queued has run: reports that moment and closes the window, which ends
// the event loop.
// The first expose event of any window: its first frame is painted while it is handled.
class FirstExpose : public QObject {
public:
    std::int64_t at = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at == 0 && event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched))
            at = monotonicNanoseconds();
        return false;
    }
};

template <typename Window> void closeWhenIdle() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto reported = std::make_shared<bool>(false);
    auto* exposed = new FirstExpose;
    exposed->setParent(dispatcher);
    QCoreApplication::instance()->installEventFilter(exposed);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [reported, exposed] {
        if (*reported)
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<Window*>(top);
            if (window && window->isVisible() && window->windowHandle() &&
                window->windowHandle()->isExposed()) {
                *reported = true;
                std::printf("%lld %lld\n", static_cast<long long>(monotonicNanoseconds()),
                            static_cast<long long>(exposed->at));
                std::fflush(stdout);
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
                return;
            }
        }
    });
}

int runTolvane(int argc, char** argv) {
    QApplication application(argc, argv);
    closeWhenIdle<frmMain>();
    return basMain::Main(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
}

int runBare(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setFont(UiFonts::proportionalGothic(9));
    QWidget window;
    window.setFont(UiFonts::gothic(9));
    window.resize(575, 421);
    auto* label = new QLabel(QStringLiteral("プロパティ名"), &window);
    label->move(12, 12);
    window.show();
    closeWhenIdle<QWidget>();
    return QApplication::exec();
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
bool spawnChild(const char* mode, Start* start, bool fullCatalog = false) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string program = (fullCatalog ? places->fullProgram : places->program).path().toStdString();
    const std::string runtime = places->runtime.path().toStdString();
    std::vector<char*> arguments{const_cast<char*>(self.c_str()), const_cast<char*>(mode),
                                 const_cast<char*>(program.c_str()), const_cast<char*>(runtime.c_str()),
                                 nullptr};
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

void run(benchmark::State& state, const char* mode, std::vector<Start>& starts, bool fullCatalog = false) {
    starts.clear();
    for (auto _ : state) {
        Start start;
        if (!spawnChild(mode, &start, fullCatalog)) {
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
    run(state, TolvaneMode, tolvaneStarts);
}

void BM_StartupToIdleBareWindow(benchmark::State& state) {
    run(state, BareMode, bareStarts);
}

void BM_StartupToIdleMainWindowFullCatalog(benchmark::State& state) {
    run(state, TolvaneMode, fullCatalogStarts, true);
}

} // namespace

BENCHMARK(BM_StartupToIdleBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_StartupToIdleMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_StartupToIdleMainWindowFullCatalog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], TolvaneMode) == 0)
        return runTolvane(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], BareMode) == 0)
        return runBare(argc, argv);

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
    if (!spawnChild(BareMode, nullptr) || !spawnChild(TolvaneMode, nullptr)) {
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
