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
    for (std::int32_t section = 0; section < 64; ++section)
        same(section);
    same(CatalogReader::RecordSections - 1);
    check(reader.parameter() ==
              general.readValue(QStringLiteral("Parameter"), QStringLiteral("Parameter"), QString()),
          "the parameter differs from the general reader's");
    check(reader.hasParameterSection() == general.hasSection(QStringLiteral("Parameter")),
          "the parameter's section is seen differently");
    return 0;
}
