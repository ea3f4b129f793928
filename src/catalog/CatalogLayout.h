#pragma once

#include "clsDataType.h"
#include "common/DecimalDigits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>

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
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\v'; };
    const auto first = static_cast<char16_t>(text[0]);
    return !blank(first) && first != u'"' && first != u'\'' &&
           !blank(static_cast<char16_t>(text[length - 1]));
}
// The whole rule for a text: every character a value byte, and its ends as above.
bool readsBackAsItsBytes(QStringView text);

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
SavedLine savedLine(const char* data, qint32 begin, qint32 size, bool inRecord);

} // namespace CatalogLayout
