// The INI reader on arbitrary bytes. A file that is only read comes back byte for byte, and every
// value answers as the plain line-by-line reading of the same rules gives it: the reader's indexes,
// hints and byte-level shortcuts must never change a result.
#include "FuzzSupport.h"
#include "catalog/ProfileFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace FuzzSupport;

namespace {

void compare(const ProfileFile& file, const PlainReader& plain, const QString& section, const QString& key) {
    const QString defaultValue = QStringLiteral("  default  ");
    for (const qsizetype bufferSize :
         {qsizetype(ProfileFile::DefaultBufferSize), qsizetype(4), qsizetype(1) << 20}) {
        const QString read = file.readValue(section, key, defaultValue, bufferSize);
        if (read != plain.value(section, key, defaultValue, std::max<qsizetype>(0, bufferSize - 1)))
            fail("a value differs from the plain reading");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    installQuietErrorReport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ProfileFile file(bytes);
    check(file.toBytes() == bytes, "a file only read does not come back byte for byte");

    const PlainReader plain(bytes);
    const QString missing = QStringLiteral("\x01missing");
    int asked = 0;
    for (const PlainReader::Section& section : plain.sections) {
        if (++asked > 64)
            break;
        const QString spaced = QStringLiteral("  ") + section.name + QStringLiteral(" ");
        compare(file, plain, section.name, missing);
        int keys = 0;
        for (const PlainReader::Key& key : section.keys) {
            if (++keys > 64)
                break;
            compare(file, plain, section.name, key.name);
            compare(file, plain, spaced.toUpper(), QStringLiteral(" ") + key.name.toLower());
        }
    }
    compare(file, plain, missing, missing);
    return 0;
}
