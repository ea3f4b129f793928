// The load's one-pass reader on arbitrary bytes, held equal to the general reader: every value a load
// reads (the three keys of the record sections, the parameter) and whether a load takes the file
// whole must be what ProfileFile gives, whatever shortcuts the one pass takes over the bytes.
#include "FuzzSupport.h"
#include "catalog/CatalogReader.h"
#include "catalog/ProfileFile.h"

#include <cstddef>
#include <cstdint>

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    installQuietErrorReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ProfileFile general(bytes);
    const CatalogReader reader(bytes);
    const QString keys[] = {QStringLiteral("Type"), QStringLiteral("Prefix"), QStringLiteral("IsObject")};

    const auto same = [&](std::int32_t section) {
        for (int key = 0; key < 3; ++key) {
            if (reader.value(section, CatalogReader::Key(key)) !=
                general.readValue(QString::number(section), keys[key], QString()))
                fail("a record's value differs from the general reader's");
        }
    };
    std::int32_t records = 0;
    bool complete = true;
    for (std::int32_t section = 0; section < 64; ++section) {
        same(section);
        complete = complete && !reader.value(section, CatalogReader::Type).isEmpty() &&
                   !reader.value(section, CatalogReader::Prefix).isEmpty() &&
                   !reader.value(section, CatalogReader::IsObject).isEmpty();
        if (complete)
            ++records;
    }
    same(CatalogReader::RecordSections - 1);
    check(reader.parameter() ==
              general.readValue(QStringLiteral("Parameter"), QStringLiteral("Parameter"), QString()),
          "the parameter differs from the general reader's");
    const bool parameter = general.hasSection(QStringLiteral("Parameter"));
    check(reader.hasParameterSection() == parameter, "the parameter's section is seen differently");
    if (records < 64)
        check(reader.onlySectionsBelow(records) == (general.sectionCount() <= records + (parameter ? 1 : 0)),
              "whether a load takes the file whole differs from the general reader's count");
    return 0;
}
