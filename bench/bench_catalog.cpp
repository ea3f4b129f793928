// The catalog's save and reload at its limit of 32767 types, through clsDataTypes and real files,
// beside the floor of the same run: the same bytes written once with QSaveFile and read back once.

#include "catalog/ProfileFile.h"
#include "catalog/clsDataTypes.h"
#include "common/ErrorReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int16_t TypeCount = clsDataTypes::MaxCount;

// A full catalog as the data type page leaves it before a save: names of the page's length.
void fill(clsDataTypes& types) {
    for (std::int32_t i = 0; i < TypeCount; ++i) {
        types.AddDataType();
        const auto record = types.DataType(i);
        record->setTypeName(QStringLiteral("Type%1").arg(i, 5, 10, QChar(u'0')));
        record->setPrefix(QStringLiteral("t%1").arg(i % 1000));
        record->setIsObject(static_cast<std::int16_t>(i % 2));
    }
    types.setParameter(QStringLiteral("vNewValue"));
}

// The page's save: KillDataFile, the parameter, every type by position into "0", "1", ..., the
// commit, then the reload.
bool saveAndReload(clsDataTypes& types) {
    if (!types.KillDataFile() || !types.WriteParameter())
        return false;
    const std::int16_t count = types.DataTypeCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!types.WriteDataType(i, QString::number(i)))
            return false;
    }
    return types.commitDataFile() && types.LoadDataType() && types.DataTypeCount() == count;
}

struct Fixture {
    QTemporaryDir directory;
    clsDataTypes types;
    Fixture() {
        types.setDataFilePath(directory.path() + u'/');
        fill(types);
    }
};

void BM_SaveAndReload(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        if (!saveAndReload(fixture.types)) {
            state.SkipWithError("save or reload failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFile(fixture.types.DataFileName()).size());
    state.counters["per_type_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * TypeCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveAndReload)->Unit(benchmark::kMillisecond);

// Only the writes and the commit, and only the reload, to see where the time goes.
void BM_SaveOnly(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        fixture.types.KillDataFile();
        fixture.types.WriteParameter();
        for (std::int32_t i = 0; i < TypeCount; ++i)
            fixture.types.WriteDataType(i, QString::number(i));
        if (!fixture.types.commitDataFile()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMillisecond);

void BM_ReloadOnly(benchmark::State& state) {
    Fixture fixture;
    saveAndReload(fixture.types);
    for (auto _ : state) {
        if (!fixture.types.LoadDataType()) {
            state.SkipWithError("reload failed");
            break;
        }
    }
}
BENCHMARK(BM_ReloadOnly)->Unit(benchmark::kMillisecond);

// A load of bytes the catalog has not read before (a fresh catalog each time, as at start-up): every
// record made from the bytes, none taken from an earlier reading.
void BM_FirstLoad(benchmark::State& state) {
    Fixture fixture;
    saveAndReload(fixture.types);
    for (auto _ : state) {
        clsDataTypes fresh;
        fresh.setDataFileName(fixture.types.DataFileName());
        if (!fresh.LoadDataType() || fresh.DataTypeCount() != TypeCount) {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

// The floor: the bytes of that same file, written once through QSaveFile and read once with QFile.
void BM_Floor(benchmark::State& state) {
    Fixture fixture;
    saveAndReload(fixture.types);
    QFile saved(fixture.types.DataFileName());
    saved.open(QIODevice::ReadOnly);
    const QByteArray bytes = saved.readAll();
    saved.close();
    const QString fileName = fixture.directory.filePath(QStringLiteral("floor.dat"));
    for (auto _ : state) {
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            state.SkipWithError("floor write failed");
            break;
        }
        QFile in(fileName);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("floor read failed");
            break;
        }
        benchmark::DoNotOptimize(in.readAll());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // A failure must show in the output, not in a dialog.
    ErrorReport::install([](const VbError& error, const QString& place) {
        std::fprintf(stderr, "%s: %d\n", qPrintable(place), error.number());
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
