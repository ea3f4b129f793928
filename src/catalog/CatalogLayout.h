#pragma once

#include "ProfileSyntax.h"
#include "clsDataType.h"
#include "common/DecimalDigits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

// The bytes a save of the whole catalog writes, in one place for the three that need them: the
// writer, the recogniser (are these bytes what a save of this catalog writes?) and the loader's fast
// reading of the lines a save writes.
//
//   [Parameter] CR LF  Parameter=<parameter> CR LF
//   [0] CR LF  Type=<name> CR LF  Prefix=<prefix> CR LF  IsObject=<flag in decimal> CR LF
//   [1] CR LF  ...
//
// Each text is its code page 932 bytes, written exactly; a text holding CR, LF or NUL, or a character
// without a code page 932 form, is refused (VbError 5), as the general writer refuses it.
namespace CatalogLayout {

enum RecordKey : std::uint8_t { Type, Prefix, IsObject };
inline constexpr QByteArrayView ParameterLine = "[Parameter]\r\nParameter=";
// The keys with their "=", in the order a save writes them.
inline constexpr QByteArrayView KeyLines[3] = {"Type=", "Prefix=", "IsObject="};
// A value is read through a buffer of 255 bytes: at most 254 arrive.
inline constexpr qsizetype MaxValueBytes = 254;

// Whether a value put down as these characters reads back as exactly them: short enough, with no
// blank at either end and no quote in front that a reading would take off. The characters' own rule
// (each a byte that stands for itself) is ProfileSyntax::ValueBytes.
template <typename Char> bool endsReadBack(const Char* text, qsizetype length) {
    if (length > MaxValueBytes)
        return false;
    if (length == 0)
        return true;
    const auto first = static_cast<char16_t>(text[0]);
    return !ProfileSyntax::isBlank(first) && first != u'"' && first != u'\'' &&
           !ProfileSyntax::isBlank(static_cast<char16_t>(text[length - 1]));
}

// Appends the layout's pieces to bytes. Each gives whether what it wrote reads back exactly as the
// texts given (every text its own bytes, reading back unchanged). Throws VbError 5 for a refused text
// and 7 when the bytes would pass the size a document may reach; bytes are then as they were.
bool putParameter(QByteArray& bytes, QStringView parameter);
bool putRecordKey(QByteArray& bytes, const DecimalDigits& section, RecordKey key, QStringView value);
// A whole record: the same bytes as its three keys put one after the other.
bool putRecord(QByteArray& bytes, const DecimalDigits& section, QStringView typeName, QStringView prefix,
               QStringView flag);

// Whether the bytes are exactly what a save of this parameter and these records, in their order
// under "0", "1", ..., writes. Compared piece by piece, nothing built.
bool isSavedLayout(QByteArrayView bytes, QStringView parameter, std::span<clsDataType* const> records);

// A line as a save writes it, read without the general rules: a record header "[digits]" (its name
// the digits), or, inside a record section, a record key spelt as a save spells it with a value that
// reads back as its own bytes. end is where the line ends, -1 for a line of any other shape, which
// the general rules read.
struct SavedLine {
    qint32 end = -1;
    int key = -1;         // the RecordKey of a key line; -1 for a header
    qint32 textBegin = 0; // the header's name, or the key's value
    qint32 textEnd = 0;
};
// Inline: the loader asks it of every line of a file, up to millions of them.
inline SavedLine savedLine(const char* data, qint32 begin, qint32 size, bool inRecord) {
    const auto lineEnd = [&](qint32 at) { return at == size || data[at] == '\r' || data[at] == '\n'; };
    SavedLine line;
    if (data[begin] == '[') {
        qint32 at = begin + 1;
        while (at < size && data[at] >= '0' && data[at] <= '9')
            ++at;
        if (at == begin + 1 || at == size || data[at] != ']' || !lineEnd(at + 1))
            return line;
        line.textBegin = begin + 1;
        line.textEnd = at;
        line.end = at + 1;
        return line;
    }
    if (!inRecord)
        return line;
    // Told apart by the first letter; each spelling then compared whole, at a length known here.
    const auto spelt = [&](auto key) {
        constexpr QByteArrayView spelling = KeyLines[decltype(key)::value];
        return size - begin >= spelling.size() &&
               std::memcmp(data + begin, spelling.data(), std::size_t(spelling.size())) == 0;
    };
    int key = -1;
    switch (data[begin]) {
    case 'T':
        key = spelt(std::integral_constant<int, Type>()) ? Type : -1;
        break;
    case 'P':
        key = spelt(std::integral_constant<int, Prefix>()) ? Prefix : -1;
        break;
    case 'I':
        key = spelt(std::integral_constant<int, IsObject>()) ? IsObject : -1;
        break;
    default:
        break;
    }
    if (key < 0)
        return line;
    const qint32 valueBegin = begin + static_cast<qint32>(KeyLines[key].size());
    // No further than a value that reads back as its bytes can reach.
    const qint32 last = std::min(size, valueBegin + static_cast<qint32>(MaxValueBytes) + 1);
    qint32 at = valueBegin;
    while (at < last && ProfileSyntax::ValueBytes[static_cast<unsigned char>(data[at])])
        ++at;
    if (!lineEnd(at) || !endsReadBack(data + valueBegin, at - valueBegin))
        return line;
    line.key = key;
    line.textBegin = valueBegin;
    line.textEnd = at;
    line.end = at;
    return line;
}

} // namespace CatalogLayout
