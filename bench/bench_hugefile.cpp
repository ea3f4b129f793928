// The catalog's load on files just under the 64 MiB limit, beside the floor of the same run: the
// same bytes read once with QFile and split into lines once. Each file is of one hard kind: many
// small keys in one record section, many long lines of double-byte text, many tiny sections, 32767
// valid records of long texts; the full catalog of 32767 types is the everyday case.
//
// Memory is counted by the program's own malloc, which sees every allocation of Qt and of the
// standard library: "peak_MiB" is the most the load held at once beyond what was held before it,
// "peak_per_byte" that peak over the file's size (the target is 3 at most). The summary printed
// last gives the medians of the load and of the floor, CPU time beside wall time, and their ratio.
#include "catalog/CatalogStore.h"
#include "catalog/ProfileFile.h"
#include "catalog/clsDataTypes.h"
#include "common/ErrorReport.h"
#include "common/FileIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

extern "C" {
// glibc's own entry points to its allocator. The replacements below forward to these, since
// calling malloc by name from inside them would recurse.
void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Both counters are constant-initialized, so they are already valid for allocations made by static
// constructors before main.
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Counts the block's usable size, not the size asked for, because that figure can be read again
// when free has only the pointer. On 64-bit glibc, malloc(5) counts as 24 bytes.
void added(void* pointer) {
    if (!pointer)
        return;
    const long long now = liveBytes += static_cast<long long>(malloc_usable_size(pointer));
    long long peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

void removed(void* pointer) {
    if (pointer)
        liveBytes -= static_cast<long long>(malloc_usable_size(pointer));
}

} // namespace

extern "C" {
void* malloc(std::size_t size) noexcept {
    void* pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}
void free(void* pointer) noexcept {
    // Counted off first: the size can be read only while the block is still allocated.
    removed(pointer);
    __libc_free(pointer);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    void* pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}
void* realloc(void* pointer, std::size_t size) noexcept {
    // Taken before the call, which may free the old block.
    const long long before = pointer ? static_cast<long long>(malloc_usable_size(pointer)) : 0;
    void* moved = __libc_realloc(pointer, size);
    // If growing fails, the old block stays allocated and its count must stand. A null result for
    // size 0 means the block was freed, so its bytes come off and added(nullptr) does nothing.
    if (moved || size == 0) {
        liveBytes -= before;
        added(moved);
    }
    return moved;
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* pointer = __libc_memalign(alignment, size);
    added(pointer);
    return pointer;
}
// This and posix_memalign go through memalign above, which does the counting, so a block is
// counted once.
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    void* pointer = memalign(alignment, size);
    // The error is reported as the return value, and *result stays untouched.
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}
}

namespace {

constexpr qsizetype FileSize = CatalogStore::MaxFileSize - 1024;

// Lines are added while they fit.
QByteArray fillTo(QByteArray bytes, const auto& line) {
    bytes.reserve(FileSize);
    for (long long i = 0;; ++i) {
        const QByteArray next = line(i);
        // A line that would pass FileSize is dropped whole and ends the filling, so a file never
        // stops in the middle of a line.
        if (bytes.size() + next.size() > FileSize)
            break;
        bytes += next;
    }
    return bytes;
}

// Base 36 keeps the keys short and distinct: i = 35 gives kz=1, i = 36 gives k10=1. They all
// follow [0], so they belong to that one section.
QByteArray manySmallKeys() {
    return fillTo(
        QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n[0]\r\nType=String\r\nPrefix=str\r\n"),
        [](long long i) { return "k" + QByteArray::number(i, 36) + "=1\r\n"; });
}

QByteArray manyLongLines() {
    // Japanese text in code page 932: デ is 83 66.
    QByteArray text;
    // 2000 characters of two bytes make a value of 4000 bytes; with Note0= and CR LF the first
    // such line has 4008.
    for (int i = 0; i < 2000; ++i)
        text += "\x83\x66";
    return fillTo(QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n[0]\r\n"),
                  [&](long long i) { return "Note" + QByteArray::number(i) + "=" + text + "\r\n"; });
}

// Sections without a single key, numbered in base 36 from [0]: i = 10 gives [a], i = 36 gives
// [10].
QByteArray tinySections() {
    return fillTo(QByteArrayLiteral("[Parameter]\r\nParameter=vValue\r\n"),
                  [](long long i) { return "[" + QByteArray::number(i, 36) + "]\r\n"; });
}

// Not filled up to FileSize: a record takes at most 52 bytes, so the whole file stays below 2 MiB.
QByteArray fullCatalog() {
    QByteArray bytes = QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n");
    for (int i = 0; i < clsDataTypes::MaxCount; ++i) {
        const QByteArray number = QByteArray::number(i);
        bytes += "[" + number + "]\r\nType=Type" + number + "\r\nPrefix=p" + number +
                 "\r\nIsObject=" + QByteArray::number(i % 2) + "\r\n";
    }
    return bytes;
}

// Every section a valid record up to the catalog's limit of 32767, each name and prefix long enough
// (about 1000 bytes, cut to 254 by the load) that the records fill the file.
QByteArray validRecords() {
    QByteArray bytes = QByteArrayLiteral("[Parameter]\r\nParameter=vNewValue\r\n");
    bytes.reserve(FileSize);
    const qsizetype perRecord = (FileSize - bytes.size()) / clsDataTypes::MaxCount;
    for (int i = 0; i < clsDataTypes::MaxCount; ++i) {
        const QByteArray number = QByteArray::number(i);
        const QByteArray head = "[" + number + "]\r\nType=Type" + number;
        const QByteArray tail = "\r\nIsObject=" + QByteArray::number(i % 2) + "\r\n";
        // What is left of the record's share goes to the name and the prefix, half each.
        const qsizetype room = perRecord - head.size() - tail.size() - 10;
        bytes +=
            head + QByteArray(room / 2, 'n') + "\r\nPrefix=p" + QByteArray(room - room / 2 - 1, 'p') + tail;
    }
    return bytes;
}

struct Case {
    const char* name;
    QByteArray (*make)();
};
const Case Cases[] = {{"many_small_keys", manySmallKeys},
                      {"many_long_lines", manyLongLines},
                      {"tiny_sections", tinySections},
                      {"full_catalog", fullCatalog},
                      {"valid_records", validRecords}};

// Borrowed from main, which sets it before the first call of fileOf.
QTemporaryDir* scratch = nullptr;

QString fileOf(int index) {
    return scratch->filePath(QStringLiteral("case%1/").arg(index));
}

// Process time sums all threads, so it can exceed wall time when work runs in parallel.
double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double wallMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One entry in each vector per successful iteration: wall and cpu in milliseconds, peak in bytes.
struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> peak;
};
std::map<std::string, Times> measured;

// Takes a copy, so sorting leaves the samples in their measured order. An even count averages the
// middle two: 1, 3, 5, 9 gives 4.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Body>
void measure(benchmark::State& state, const std::string& key, qint64 bytes, Body&& body) {
    // Map references stay valid when other keys are added, and a repeated run of the same key
    // extends its samples.
    Times& times = measured[key];
    for (auto _ : state) {
        // The peak restarts from what is held now, so only this step's growth counts: with 10 MiB
        // held before and 70 at the highest, the sample is 60.
        peakBytes = liveBytes.load();
        const long long before = liveBytes.load();
        const double wall = wallMilliseconds();
        const double cpu = cpuMilliseconds();
        if (!body()) {
            state.SkipWithError("the step failed");
            return;
        }
        times.wall.push_back(wallMilliseconds() - wall);
        times.cpu.push_back(cpuMilliseconds() - cpu);
        times.peak.push_back(double(peakBytes.load() - before));
    }
    state.counters["peak_MiB"] = median(times.peak) / (1 << 20);
    state.counters["peak_per_byte"] = median(times.peak) / double(bytes);
    state.counters["cpu_ms"] = median(times.cpu);
}

void BM_HugeLoad(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    state.SetLabel(Cases[index].name);
    // One object serves all iterations, so whatever an earlier load left in it is part of the
    // starting level and not of the next peak.
    clsDataTypes types;
    types.setDataFilePath(fileOf(index));
    const qint64 bytes = QFile(types.DataFileName()).size();
    measure(state, std::string("load ") + Cases[index].name, bytes, [&] { return types.LoadDataType(); });
    state.counters["records"] = types.DataTypeCount();
}

// The floor: the file read once and split into lines once, each line end found as the reader
// finds it (CR LF, a lone LF, a lone CR).
void BM_HugeFloor(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    state.SetLabel(Cases[index].name);
    const QString fileName = fileOf(index) + QStringLiteral("datatype.dat");
    const qint64 bytes = QFile(fileName).size();
    measure(state, std::string("floor ") + Cases[index].name, bytes, [&] {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Holds the whole file until the step returns, so the floor's peak is at least the file's
        // size.
        const QByteArray read = file.readAll();
        const char* data = read.constData();
        const char* const end = data + read.size();
        qsizetype lines = 0;
        qsizetype characters = 0;
        while (data < end) {
            const char* lineEnd = data;
            while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
                ++lineEnd;
            characters += lineEnd - data;
            ++lines;
            // A last line without a line end is counted, then the loop stops here. A file that
            // ends in CR LF gives no extra empty line, since data then equals end.
            if (lineEnd == end)
                break;
            // CR LF is skipped as one end, so "a\r\nb" gives 2 lines and 2 characters. The bound
            // check comes before lineEnd[1], for a CR that is the last byte.
            data = *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? lineEnd + 2 : lineEnd + 1;
        }
        // Keeps the compiler from dropping the scan, whose results are otherwise unused.
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(characters);
        return true;
    });
}

} // namespace

BENCHMARK(BM_HugeFloor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HugeLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ErrorReport::install([](const VbError& error, const QString& place) {
        std::fprintf(stderr, "%s: %d\n", qPrintable(place), error.number());
    });
    QTemporaryDir directory;
    scratch = &directory;
    // Every file is written before any benchmark runs. The QFile closes at the end of each pass,
    // which flushes it before it is read.
    for (int i = 0; i < int(std::size(Cases)); ++i) {
        QDir().mkpath(fileOf(i));
        QFile file(fileOf(i) + QStringLiteral("datatype.dat"));
        const QByteArray bytes = Cases[i].make();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write the file of %s\n", Cases[i].name);
            return EXIT_FAILURE;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Case& each : Cases) {
        const Times& load = measured[std::string("load ") + each.name];
        const Times& floor = measured[std::string("floor ") + each.name];
        // A case left out by a filter, or one that failed at once, has no samples; skipping it
        // also avoids dividing by a floor median of 0.
        if (load.wall.empty() || floor.wall.empty())
            continue;
        // The entry's distance from the start of Cases is its index, and so its directory.
        const qint64 bytes = QFile(fileOf(int(&each - Cases)) + QStringLiteral("datatype.dat")).size();
        std::printf("%-16s %6.1f MiB: load %8.1f ms wall %8.1f ms CPU, floor %6.1f ms wall %6.1f ms CPU, "
                    "ratio %5.2f wall %5.2f CPU; load peak %7.1f MiB = %.2f x the file\n",
                    each.name, double(bytes) / (1 << 20), median(load.wall), median(load.cpu),
                    median(floor.wall), median(floor.cpu), median(load.wall) / median(floor.wall),
                    median(load.cpu) / median(floor.cpu), median(load.peak) / (1 << 20),
                    median(load.peak) / double(bytes));
    }
    return EXIT_SUCCESS;
}
