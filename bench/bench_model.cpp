// The code model at its limit: 32767 properties added and filled as the property page fills them,
// each one's procedure text and declaration line read once. Beside it, the floor: the same texts
// made by string concatenation alone, with no model; the program refuses to run if the two differ.
//
// The model keeps its 32767 definitions (about 7 MB) until the list ends, the floor keeps nothing.
// Each iteration therefore grows the heap again after the last one gave it back, and on a virtual
// machine those page faults are a large part of the model's time. To see the model's own work
// alone, keep the heap: MALLOC_TRIM_THRESHOLD_=4000000000 bench_model. For steadier figures on a
// busy machine: --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true.
#include "model/clsProperties.h"

#include <QString>
#include <QStringBuilder>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Count = clsProperties::MaxCount;

// What the page would write for one property: an ordinary type gets Let and Get, an object type
// Set and Get.
struct Input {
    QString propertyName;
    QString dataType;
    QString memberName;
    std::int16_t isObject;
};

const std::vector<Input>& inputs() {
    static const std::vector<Input> made = [] {
        struct Type {
            QString name;
            QString prefix;
            std::int16_t isObject;
        };
        const Type types[] = {{u"String"_s, u"m_str"_s, 0},
                              {u"Long"_s, u"m_lng"_s, 0},
                              {u"Collection"_s, u"m_col"_s, 1},
                              {u"Variant"_s, u"m_vnt"_s, 0}};
        std::vector<Input> result;
        result.reserve(Count);
        for (int i = 0; i < Count; ++i) {
            const Type& type = types[i % 4];
            const QString name = u"Property"_s + QString::number(i);
            result.push_back({name, type.name, type.prefix + name, type.isObject});
        }
        return result;
    }();
    return made;
}

const QString Parameter = u"vNew"_s;

// The property page's order of writes for a new property.
void fill(clsProperty& property, const Input& input) {
    property.setPropertyName(input.propertyName);
    property.setDataType(input.dataType);
    property.setMemberName(input.memberName);
    property.setIsObject(input.isObject);
    property.setLetProcedureFlg(input.isObject == 1 ? 0 : 1);
    property.setSetProcedureFlg(input.isObject == 1 ? 1 : 0);
    property.setGetProcedureFlg(1);
}

void BM_Model(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state) {
        clsProperties list;
        list.setParameter(Parameter);
        qsizetype characters = 0;
        for (const Input& input : in) {
            list.AddProperty();
            const auto property = list.Property(static_cast<std::int16_t>(list.PropertyCount() - 1));
            fill(*property, input);
            const QString procedures = property->Procedures();
            const QString declaration = property->DeclarationMember();
            benchmark::DoNotOptimize(procedures.constData());
            benchmark::DoNotOptimize(declaration.constData());
            characters += procedures.size() + declaration.size();
        }
        benchmark::DoNotOptimize(characters);
        state.counters["characters"] = static_cast<double>(characters);
    }
    state.counters["per_property"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Floor: the same procedure text and declaration line, each made by concatenation alone.
struct Texts {
    QString procedures;
    QString declaration;
};

Texts floorTexts(const Input& input) {
    const QString first =
        input.isObject == 1
            ? u"Public Property Set "_s % input.propertyName % u'(' % Parameter % u" As "_s % input.dataType %
                  u")\r\n\tSet "_s % input.memberName % u" = "_s % Parameter % u"\r\nEnd Property\r\n"_s
            : u"Public Property Let "_s % input.propertyName % u'(' % Parameter % u" As "_s % input.dataType %
                  u")\r\n\t"_s % input.memberName % u" = "_s % Parameter % u"\r\nEnd Property\r\n"_s;
    return {first % u"\r\nPublic Property Get "_s % input.propertyName % u"() As "_s % input.dataType %
                (input.isObject == 1 ? u"\r\n\tSet "_s : u"\r\n\t"_s) % input.propertyName % u" = "_s %
                input.memberName % u"\r\nEnd Property\r\n"_s,
            u"Private "_s % input.memberName % u" As "_s % input.dataType};
}

void BM_Floor(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const Input& input : in) {
            const Texts texts = floorTexts(input);
            benchmark::DoNotOptimize(texts.procedures.constData());
            benchmark::DoNotOptimize(texts.declaration.constData());
            characters += texts.procedures.size() + texts.declaration.size();
        }
        benchmark::DoNotOptimize(characters);
        state.counters["characters"] = static_cast<double>(characters);
    }
    state.counters["per_property"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The comparison means something only if both make the same texts.
bool floorMatchesModel() {
    clsProperties list;
    list.setParameter(Parameter);
    for (const Input& input : inputs()) {
        list.AddProperty();
        const auto property = list.Property(static_cast<std::int16_t>(list.PropertyCount() - 1));
        fill(*property, input);
        const Texts texts = floorTexts(input);
        if (property->Procedures() != texts.procedures || property->DeclarationMember() != texts.declaration)
            return false;
    }
    return true;
}

} // namespace

BENCHMARK(BM_Model)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!floorMatchesModel()) {
        std::fputs("the floor does not make the model's texts\n", stderr);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
