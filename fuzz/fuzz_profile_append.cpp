// The two ways of writing agree. A save's new content writes the save's layout directly while the
// writes come as a save makes them (the parameter, then each record's keys in turn) and goes the
// general way from the first write of any other kind; a document made from bytes, even none, goes
// the general way from the start. The same writes into both must be refused alike and leave the same
// bytes and the same reads.
#include "FuzzSupport.h"
#include "catalog/ProfileFile.h"
#include "catalog/SaveDocument.h"
#include "common/VbError.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace FuzzSupport;

namespace {

// Mostly a save's shape: numbered sections with the three keys, with names meeting again in other
// letter case, Japanese names and values, and texts the writer refuses.
QString pick(FuzzedDataProvider& input, const std::vector<QString>& pool) {
    QString text = pool[input.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)];
    if (input.ConsumeBool())
        text = text.toUpper();
    if (input.ConsumeIntegralInRange(0, 15) == 0)
        text = QStringLiteral(" ") + text;
    return text;
}

template <typename Document>
int written(Document& file, const QString& section, const QString& key, const QString& value) {
    try {
        file.writeValue(section, key, value);
        return 0;
    } catch (const VbError& error) {
        return error.number();
    }
}

// A whole record at once into the appended document, key by key into the general one.
int writtenAtOnce(SaveDocument& appended, ProfileFile& general, const QString& section,
                  const std::array<QString, 3>& keys, const std::array<QString, 3>& values) {
    int refusedAtOnce = 0;
    try {
        const std::array<QStringView, 3> views{values[0], values[1], values[2]};
        appended.writeValues(section, keys, views);
    } catch (const VbError& error) {
        refusedAtOnce = error.number();
    }
    int refused = 0;
    for (std::size_t i = 0; i < keys.size() && refused == 0; ++i)
        refused = written(general, section, keys[i], values[i]);
    check(refusedAtOnce == refused, "a record at once is refused as its keys one by one");
    return refused;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<QString> sections{
        QStringLiteral("Parameter"), QStringLiteral("0"),    QStringLiteral("1"),  QStringLiteral("2"),
        QStringLiteral("3"),         QStringLiteral("表示"), QStringLiteral("ｶﾅ"), QStringLiteral("a]b"),
        QStringLiteral(""),          QStringLiteral("s\tt"), QStringLiteral("01"), QStringLiteral("1048576"),
        QStringLiteral("99999999"),  QStringLiteral("１")};
    static const std::vector<QString> keys{
        QStringLiteral("Type"),      QStringLiteral("Prefix"), QStringLiteral("IsObject"),
        QStringLiteral("Parameter"), QStringLiteral("ゾ"),     QStringLiteral("k=v"),
        QStringLiteral(";c"),        QStringLiteral("[x"),     QStringLiteral("")};
    static const std::vector<QString> values{
        QStringLiteral("String"), QStringLiteral("str"),        QStringLiteral("0"),     QStringLiteral("1"),
        QStringLiteral("ア"),     QStringLiteral("\"q\""),      QStringLiteral(" b "),   QStringLiteral(""),
        QStringLiteral("a\nb"),   QStringLiteral("\U0001F600"), QStringLiteral("表\\示")};
    FuzzedDataProvider input(data, size);
    SaveDocument appended;
    ProfileFile general{QByteArray()};
    std::vector<std::array<QString, 2>> names;
    // Mostly as a save starts: the parameter, then the records from "0" on.
    if (input.ConsumeIntegralInRange(0, 3) != 0) {
        const QString value = pick(input, values);
        const QString parameter = QStringLiteral("Parameter");
        check(written(appended, parameter, parameter, value) == written(general, parameter, parameter, value),
              "the two ways refuse alike");
        names.push_back({parameter, parameter});
    }
    int record = -1;
    while (input.remaining_bytes() > 0 && names.size() < 400) {
        QString section;
        QString key;
        if (input.ConsumeIntegralInRange(0, 7) == 0) {
            // A record in one call: mostly a save's, now and then with another key or section.
            std::array<QString, 3> recordKeys{QStringLiteral("Type"), QStringLiteral("Prefix"),
                                              QStringLiteral("IsObject")};
            if (input.ConsumeIntegralInRange(0, 3) == 0)
                recordKeys[input.ConsumeIntegralInRange<std::size_t>(0, 2)] = pick(input, keys);
            section =
                input.ConsumeIntegralInRange(0, 3) == 0 ? pick(input, sections) : QString::number(++record);
            const std::array<QString, 3> recordValues{pick(input, values), pick(input, values),
                                                      pick(input, values)};
            writtenAtOnce(appended, general, section, recordKeys, recordValues);
            for (const QString& recordKey : recordKeys)
                names.push_back({section, recordKey});
            continue;
        }
        if (input.ConsumeIntegralInRange(0, 3) != 0) {
            // The next key of a save, or the next record.
            static const QString saveKeys[] = {QStringLiteral("Type"), QStringLiteral("Prefix"),
                                               QStringLiteral("IsObject")};
            const int step = input.ConsumeIntegralInRange(0, 2);
            if (step == 0 || record < 0)
                ++record;
            section = QString::number(record);
            key = saveKeys[step];
        } else {
            section = pick(input, sections);
            key = pick(input, keys);
        }
        const QString value = pick(input, values);
        const int refused = written(appended, section, key, value);
        check(refused == written(general, section, key, value), "the two ways refuse alike");
        names.push_back({section, key});
        if (input.ConsumeIntegralInRange(0, 31) == 0)
            check(appended.toBytes() == general.toBytes(), "the two ways write the same bytes");
    }
    check(appended.toBytes() == general.toBytes(), "the two ways write the same bytes");
    const ProfileFile appendedRead(appended.toBytes());
    for (const auto& [section, key] : names) {
        check(appendedRead.readValue(section, key, QStringLiteral("none")) ==
                  general.readValue(section, key, QStringLiteral("none")),
              "the two ways read the same");
    }
    // Written on, it still writes the same.
    check(written(appended, QStringLiteral("0"), QStringLiteral("Type"), QStringLiteral("again")) ==
              written(general, QStringLiteral("0"), QStringLiteral("Type"), QStringLiteral("again")),
          "the two ways refuse alike written on");
    check(appended.toBytes() == general.toBytes(), "the two ways write the same bytes written on");
    check(ProfileFile(appended.toBytes()).toBytes() == appended.toBytes(),
          "the bytes read back as themselves");
    return 0;
}
